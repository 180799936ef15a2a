/*
 * Compiles BASIC text into assembly lines and lets AssembleSource turn them into bytes. Pass0Line
 * cuts the source into statements whose leading signs carry the structure, and LoopPass rewrites
 * loops as labels, jumps and ifs. CodePass then walks this list three times, since a forward jump
 * or the end of an if body is known only after the code before it has been counted. Label values
 * and block ends pass from one walk to the next, and only the lines of the third are assembled.
 * The address counter, variables and symbols are shared through Toolchain, so CompileBasicFile has
 * to reset them first.
 */
#include "toolchain/compiler.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "cpu/cpu.h"
#include "shell/state.h"
#include "toolchain/assembler.h"
#include "toolchain/blocks.h"
#include "toolchain/macros.h"
#include "toolchain/text.h"
#include "toolchain/toolchain.h"

using namespace toolchain;

namespace {

constexpr int kMaxSourceLines = 65535;

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsIdentifier(std::string_view s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  return std::all_of(s.begin(), s.end(), IsNameChar);
}

void Unsupported(const std::string& entry) {
  ToolchainMessage("Syntax Error - Unsupported construct!  " + entry);
}

void UnknownCommand(const std::string& entry) {
  ToolchainMessage("Syntax Error - Unknown command!  " + entry);
}

// ---- Pass 0 and the loop pass: the statement list ----

struct StatementList {
  std::vector<std::string> entries;
  int level = 0;          // open block ifs
  // Set once the limit is met, so that the message comes once for a list and not for each dropped
  // statement.
  bool full = false;

  void Add(const std::string& entry) {
    if (static_cast<int>(entries.size()) >= kMaxStatements) {
      if (!full)
        ToolchainMessage("Code Error - Source too long!  more than " +
                         std::to_string(kMaxStatements) + " statements");
      full = true;
      return;
    }
    entries.push_back(entry);
  }
};

// Writes a level as that many plus signs, which CodePass counts again. A negative number would ask
// for a huge string, so Pass0Line refuses an endif at level 0.
std::string Plus(int n) { return std::string(static_cast<size_t>(n), '+'); }

// Keyword of an if-line that starts a new piece at `i`, or "".
std::string_view PieceKeyword(std::string_view s, size_t i) {
  for (std::string_view k : {"then", "and", "not", "or"})
    if (s.substr(i, k.size()) == k) return k;
  return {};
}

// Cuts an if-line into pieces. Pieces before the first "then" are the
// condition and carry ">"; body pieces get one more "+" per "then" before
// them; a piece that ends where a keyword begins carries ">". A line with no
// "then" opens a block.
void CutIfLine(StatementList& list, std::string_view s, const std::string& line) {
  // "ifa=1thenb=2" at level 0 becomes ">ifa=1", ">then" and "+b=2". The extra plus on the body is
  // how CodePass finds where the body ends.
  const int level = list.level;
  int thens = 0;
  std::string piece;
  bool in_quotes = false;
  auto flush = [&](bool marked) {
    if (piece.empty()) return;
    list.Add(Plus(level + thens) + (marked ? ">" : "") + piece);
    piece.clear();
  };
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '"') in_quotes = !in_quotes;
    if (c == ':' && !in_quotes) {
      flush(thens == 0);
      ++i;
      continue;
    }
    const std::string_view k = PieceKeyword(s, i);
    if (!k.empty()) {
      flush(true);
      i += k.size();
      if (k == "then") {
        list.Add(Plus(level + thens) + ">then");
        // CodePass strips at most kMaxBlockLevel plus signs, so a deeper statement would be read
        // with signs left in its text.
        if (level + ++thens > kMaxBlockLevel) {
          Unsupported(line + "  (more than 17 nested ifs)");
          return;
        }
      } else {
        // The keyword starts the next piece, so "ifnota=1thenb=2" gives ">if", ">nota=1", ">then"
        // and "+b=2". CodePass expects this bare ">if" before a ">not".
        piece = std::string(k);
      }
      continue;
    }
    piece.push_back(c);
    ++i;
  }
  flush(thens == 0);
  if (thens == 0) {
    list.Add(Plus(level) + ">then");
    if (level + 1 > kMaxBlockLevel) {
      Unsupported(line + "  (more than 17 nested ifs)");
      return;
    }
    // Only the block form raises the level for the lines that follow; its endif lowers it again.
    // The thens of a one-line if end with their line.
    ++list.level;
  }
}

// Expects lower-case text, or "REM" would not be found. A line of blanks counts as a comment too,
// and one slash is enough to start one.
bool IsCommentLine(std::string_view t) {
  const size_t first = t.find_first_not_of(" \t");
  if (first == std::string_view::npos) return true;
  t = t.substr(first);
  return t[0] == '\'' || t[0] == ';' || t[0] == '/' || t.starts_with("rem");
}

// ";" ends the line; blanks go except between double quotes; "{" goes and
// "}" becomes "endif" outside quotes.
std::string CleanBasicLine(std::string_view t) {
  std::string out;
  bool in_quotes = false;
  for (char c : t) {
    // Comes before the test for quotes, so a semicolon ends the line inside a quoted text as well.
    if (c == ';') break;
    if (c == '"') in_quotes = !in_quotes;
    if (in_quotes) {
      out.push_back(c);
      continue;
    }
    if (c == ' ' || c == '\t') continue;
    if (c == '{') continue;
    if (c == '}') {
      out += "endif";
      continue;
    }
    out.push_back(c);
  }
  return out;
}

void Pass0Line(StatementList& list, const std::string& raw) {
  // Lowers quoted text too. The keyword tests of this pass and of LoopPass are written in lower
  // case; CodePass changes to capitals later.
  const std::string lower = ToLower(raw);
  if (IsCommentLine(lower)) return;
  std::string s = CleanBasicLine(lower);
  if (s.empty()) return;
  // A label may be written with a dot or a number sign; from here on there is only "#".
  if (s[0] == '.') s[0] = '#';
  if (s == "endif") {
    if (list.level == 0) {
      UnknownCommand(s);
      return;
    }
    // Lowered before the entry is added, so ">endif" stands at the level of its if and thereby
    // closes the body.
    --list.level;
    list.Add(Plus(list.level) + ">endif");
    return;
  }
  if (s.starts_with("if")) {
    CutIfLine(list, s, s);
    return;
  }
  std::vector<std::string> pieces;
  std::string piece;
  bool in_quotes = false;
  for (char c : s) {
    if (c == '"') in_quotes = !in_quotes;
    if (c == ':' && !in_quotes) {
      pieces.push_back(std::move(piece));
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  pieces.push_back(std::move(piece));
  for (size_t i = 0; i < pieces.size(); ++i) {
    // Doubled or trailing colons leave empty pieces, which carry no statement.
    if (pieces[i].empty()) continue;
    // "until a=3" arrives in LoopPass as "$untila=3", which is why that pass looks past the sign.
    // CompileStatement drops it before it compiles the statement.
    const bool mark = i + 1 == pieces.size() && pieces[i].find('=') != std::string::npos;
    list.Add(Plus(list.level) + (mark ? "$" : "") + pieces[i]);
  }
}

// Loops at level 0: repeat/until/forever and while/wend become labels,
// jumps and a one-line if. Each "until"/"forever" closes the innermost open
// "repeat", each "wend" the innermost open "while".
std::vector<std::string> LoopPass(const std::vector<std::string>& in) {
  // The result gets its own list at level 0. The lines given to CutIfLine here contain a "then",
  // so they never open a block in it.
  StatementList out;
  std::vector<int> repeats, whiles;
  int k = 0, w = 0;
  auto close = [](std::vector<int>& open) {
    // Loops are numbered from 1, so 0 names a label that is never made. An until, forever or wend
    // without its opening is then reported by CompileJump as a missing label.
    if (open.empty()) return 0;
    const int n = open.back();
    open.pop_back();
    return n;
  };
  for (const std::string& entry : in) {
    const std::string body = !entry.empty() && entry[0] == '$' ? entry.substr(1) : entry;
    if (entry == "repeat") {
      repeats.push_back(++k);
      out.Add("#_compiler_created_label" + std::to_string(k));
    } else if (entry == "forever") {
      out.Add("goto_compiler_created_label" + std::to_string(close(repeats)));
    } else if (body.starts_with("until")) {
      const std::string n = std::to_string(close(repeats));
      // For repeat 1 and "until a=3" this reads "ifa=3thengoto_compiler_created_exit_until1". When
      // the condition holds, that jump leaves the loop; otherwise the goto added next leads back
      // to the start.
      const std::string line = "if" + body.substr(5) + "thengoto_compiler_created_exit_until" + n;
      CutIfLine(out, line, entry);
      out.Add("goto_compiler_created_label" + n);
      out.Add("#_compiler_created_exit_until" + n);
    } else if (body.starts_with("while")) {
      whiles.push_back(++w);
      // The loop is left only by a jump: a condition would not be tested.
      if (body.size() > 5) Unsupported(entry);
      out.Add("#_compiler_created_label_while" + std::to_string(w));
    } else if (body.starts_with("wend")) {
      out.Add("goto_compiler_created_label_while" + std::to_string(close(whiles)));
    } else {
      out.Add(entry);
    }
  }
  for (const std::string& e : out.entries) ToolchainDebug(e);
  // A member of a local object is not moved on return by itself; without std::move the whole list
  // would be copied.
  return std::move(out.entries);
}

// ---- Code passes ----

struct CodePassState {
  // Set by ">NOT" and cleared by the ">THEN" that uses it, so it cannot reach the next if.
  bool negate = false;
  std::string condition = "EQ";
  std::string if_entry;        // the last condition, for messages
};

void EmitOperandLine(const char* immediate, const char* absolute, const std::string& operand,
                     const std::string& entry) {
  // EvalOperand would take an empty operand as 0 without a word, so it is caught here.
  if (operand.empty()) {
    ToolchainMessage("Syntax Error - Bad operand!  " + entry);
    return;
  }
  const int value = EvalOperand(operand);
  // EvalOperand has just set the flag, so it must be read before another operand is evaluated.
  // Numbers, colours and labels take the two-byte immediate form, variables the three-byte
  // absolute one.
  if (Toolchain.ImmediateFlag == 1)
    EmitCode(std::string(immediate) + " $" + Hex(value, 2));
  else
    EmitCode(std::string(absolute) + " $" + Hex(value, 4));
}

void CompileCondition(CodePassState& st, const std::string& cond, const std::string& entry) {
  st.if_entry = entry;
  // The search starts at the second character, so the left side is never empty. Only one character
  // is the operator: "a<=3" leaves "=3" on the right, which EvalOperand refuses.
  const size_t op = cond.find_first_of("=<>", 1);
  if (op == std::string::npos) {
    st.condition = "EQ";
    EmitOperandLine("LODI,R3", "LODA,R3", cond, entry);
    EmitCode("COMI,R3 $00");
    return;
  }
  st.condition = cond[op] == '=' ? "EQ" : (cond[op] == '<' ? "LT" : "GT");
  EmitOperandLine("LODI,R3", "LODA,R3", cond.substr(0, op), entry);
  EmitOperandLine("COMI,R3", "COMA,R3", cond.substr(op + 1), entry);
}

void CompileJump(const char* instruction, const std::string& name) {
  int address = 0;
  // Pass 1 has not met the labels further down, so it emits $0000. The instruction is three bytes
  // long either way, and the address count stays right.
  if (Toolchain.CodePass >= 2) {
    const int symbol = Toolchain.AsmSymbolTable.Find(name);
    if (symbol < 0)
      ToolchainMessage("Code Error - Branch label Missing!  " + name);
    else
      address = Toolchain.AsmSymbolTable.Value(symbol);
  }
  EmitCode(std::string(instruction) + " $" + Hex(address, 4));
}

// "B=A+1" with A a variable gives LODA,R3 from A, ADDI,R3 $01 and STRA from R3 to B. A new name on
// the left gets its address before new names on the right.
void CompileAssignment(const std::string& e) {
  const size_t eq = e.find('=');
  const std::string name = e.substr(0, eq);
  if (!IsIdentifier(name)) {
    ToolchainMessage("Syntax Error - Bad operand!  " + name);
    return;
  }
  const BasicVariable* v = FindVariable(name);
  if (v == nullptr) v = NewVariable(name);
  // Copied out now because CompileExpression may add variables, after which the pointer need not
  // hold. Without a variable the address is 0, and the code is still emitted.
  const int address = v == nullptr ? 0 : v->Address;
  CompileExpression(e.substr(eq));
  EmitCode("STRA R3,$" + Hex(address, 4));
}

bool StartsWithAny(std::string_view e, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return e.starts_with(w); });
}

// Sees the same statement in three passes. Mistakes that can be told from the text alone are
// therefore reported in pass 1 only.
void CompileStatement(CodePassState& st, const std::string& raw, std::string e,
                      std::vector<int>& label_symbol, size_t index) {
  const int pass = Toolchain.CodePass;
  if (e[0] == '>') {
    if (e.starts_with(">NOT")) {
      st.negate = true;
      CompileCondition(st, e.substr(4), raw);
    } else if (e.starts_with(">IF")) {
      CompileCondition(st, e.substr(3), raw);
    } else if (e == ">THEN") {
      // Filled in by the caller, which knows the block end.
    } else if (e.starts_with(">AND") || e.starts_with(">OR")) {
      // Only one comparison decides a branch: a combined condition cannot be kept.
      if (pass == 1) Unsupported(raw);
    } else if (e != ">ENDIF") {
      if (pass == 1) UnknownCommand(raw);
    }
    return;
  }
  if (e[0] == '$') e.erase(0, 1);
  if (e.empty()) return;
  if (e[0] == '#') {
    const std::string name = e.substr(1);
    // Remembers which symbol this statement made. A duplicate keeps -1, so the later passes do not
    // move the first label of that name.
    int& symbol = label_symbol[index];
    if (pass == 1) {
      if (Toolchain.AsmSymbolTable.Find(name) >= 0) {
        ToolchainMessage("Code Error - Duplicate label!  " + raw);
      } else {
        symbol = Toolchain.AsmSymbolTable.Add(name, 0);
        if (symbol < 0)
          ToolchainMessage("Code Error - Source too long!  more than " +
                           std::to_string(kMaxSymbols) + " labels");
      }
    }
    // Written in each pass, so that jumps in pass 3 use the addresses counted in pass 2 or, for
    // labels already passed, in pass 3 itself.
    if (symbol >= 0) Toolchain.AsmSymbolTable.SetValue(symbol, Toolchain.AddressCounter);
    return;
  }
  // Loops are rewritten at level 0 only; inside an if they would not loop.
  if (StartsWithAny(e, {"REPEAT", "UNTIL", "FOREVER", "WHILE", "WEND"})) {
    if (pass == 1) Unsupported(raw);
    return;
  }
  if (e.starts_with("IF")) {
    if (pass == 1) UnknownCommand(raw);
    return;
  }
  for (const char* k : {"GOSUB", "CALL", "SUB"})
    if (e.starts_with(k)) return CompileJump("BSTA,UN", e.substr(std::strlen(k)));
  for (const char* k : {"GOTO", "JUMP", "BRANCH"})
    if (e.starts_with(k)) return CompileJump("BCTA,UN", e.substr(std::strlen(k)));
  if (e == "RETURN") return EmitCode("RETC,UN");
  if (e == "NOP") return EmitCode("NOP");
  if (e == "HALT") return EmitCode("HALT");
  // Tried before the assignment, so a command whose text contains "=" is not taken for one.
  if (ExpandCommands(e)) return;
  if (e.find('=') != std::string::npos) return CompileAssignment(e);
  if (pass == 1) UnknownCommand(raw);
}

// Compiles the list once from address 0. Ends of if bodies are read from block_end_in, as the pass
// before found them, and written anew to block_end_out.
void CodePass(const std::vector<std::string>& entries, const std::vector<int>& block_end_in,
              std::vector<int>& block_end_out, std::vector<int>& label_symbol) {
  CodePassState st;
  struct OpenThen {
    size_t index;
    int level;
  };
  std::vector<OpenThen> open;
  // A body ends at the first entry whose level is not above its ">then". In ">ifa=1", ">then",
  // "+b=2", "c=3" the entry "c=3" closes it, and the counter then stands just past the code of
  // "b=2".
  auto close_to = [&](int level) {
    while (!open.empty() && open.back().level >= level) {
      block_end_out[open.back().index] = Toolchain.AddressCounter;
      open.pop_back();
    }
  };
  auto strip = [](const std::string& s) {
    size_t n = 0;
    while (n < s.size() && n < static_cast<size_t>(kMaxBlockLevel) && s[n] == '+') ++n;
    return n;
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& raw = entries[i];
    const size_t plus = strip(raw);
    const int level = static_cast<int>(plus);
    const std::string e = ToUpper(raw.substr(plus));
    // EmitCode names this entry when the program grows too large.
    Toolchain.CurrentEntry = raw;
    if (e.starts_with(">IF") && i + 1 < entries.size()) {
      const std::string next = ToUpper(entries[i + 1].substr(strip(entries[i + 1])));
      if (next.starts_with(">NOT")) {
        // The condition of a negated if follows in the next entry, so a bare ">IF" is passed over.
        // Anything between "if" and "not" would be lost, hence the message.
        if (e != ">IF" && Toolchain.CodePass == 1) Unsupported(raw);
        continue;
      }
    }
    // Before the entry is compiled, while the counter still shows where the body ended.
    close_to(level);
    if (e.empty()) continue;
    if (e == ">THEN") {
      const int target = block_end_in[i];
      const int at = Toolchain.AddressCounter;
      // The branch jumps over the body, so a plain if branches when the condition is false and a
      // negated one when it is true.
      EmitCode(std::string(st.negate ? "BCTR" : "BCFR") + st.condition + " $" + Hex(target, 4));
      st.negate = false;
      // The distance counts from the instruction after the branch: at $0010 the furthest target is
      // $0012 + 63 = $0051, so a body can hold at most 63 bytes. Earlier passes still work with
      // provisional ends.
      if (Toolchain.CodePass == 3 && (target - (at + 2) < -64 || target - (at + 2) > 63))
        ToolchainMessage("Code Error - Branch out of range!  " + st.if_entry);
      open.push_back({i, level});
      continue;
    }
    CompileStatement(st, raw, e, label_symbol, i);
  }
  // Bodies that run to the last statement end where the program ends.
  close_to(0);
}

}  // namespace

// Compares exactly, and NewVariable stores capitals, so the name has to be in capitals.
const BasicVariable* FindVariable(const std::string& name) {
  for (const BasicVariable& v : Toolchain.BasicVariables)
    if (v.Name == name) return &v;
  return nullptr;
}

// Does not look for an existing name; callers try FindVariable first. Variables take one byte each
// and last through all passes, so the addresses given out in pass 1 stay.
const BasicVariable* NewVariable(const std::string& name) {
  if (name.empty()) return nullptr;
  int& next = Toolchain.NextVariableAddress;
  // Tested before the address is handed out. The end constants are the last usable addresses, so
  // kFreeRam3End itself may still be given.
  if (next > console::kFreeRam3End ||
      static_cast<int>(Toolchain.BasicVariables.size()) >= kMaxVariables) {
    ToolchainMessage("Code Error - Too many variables!  " + name);
    return nullptr;
  }
  Toolchain.BasicVariables.push_back({ToUpper(name), 1, next});
  ++next;
  // Jumps from one free area to the start of the next as soon as the last byte of an area is used.
  if (next == console::kFreeRam1End + 1) next = console::kFreeRam2;
  if (next == console::kFreeRam2End + 1) next = console::kFreeRam3;
  return &Toolchain.BasicVariables.back();
}

// Expects text that begins with "=" and works strictly from left to right in R3: "=10+A-2" loads
// $0A, adds the byte at A and subtracts $02. Operand characters fall through the first test, so
// the loop may step over them one by one.
void CompileExpression(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '=' && c != '+' && c != '-') continue;
    // The operand runs to the next "+" or "-" from its second character on.
    size_t end = text.find_first_of("+-", i + 2);
    if (end == std::string::npos) end = text.size();
    const std::string operand = text.substr(i + 1, end - (i + 1));
    if (c == '=')
      EmitOperandLine("LODI,R3", "LODA,R3", operand, text);
    else if (c == '+')
      EmitOperandLine("ADDI,R3", "ADDA,R3", operand, text);
    else
      EmitOperandLine("SUBI,R3", "SUBA,R3", operand, text);
  }
}

// Adds the line and moves the counter by the assembler's own length and block rules. If the two
// differed, labels and branch targets would miss the assembled code.
void EmitCode(const std::string& line) {
  EmitAsmLine(line);
  bool data = false;
  const int length = AsmItemLength(line, data);
  if (length == 0) return;
  int& counter = Toolchain.AddressCounter;
  counter = ItemStart(counter, length, data);
  // Code in the next block runs in page 1, where the absolute addresses of
  // variables and registers no longer reach $1800-$1AFF.
  if (counter >= 0x1000 && !Toolchain.TooLargeShown) {
    Toolchain.TooLargeShown = true;
    ToolchainMessage("Code Error - Program too large!  " + Toolchain.CurrentEntry);
  }
  // Stops the count at the end of the image, as the assembler does for an item that no longer
  // fits.
  if (counter + length > kRomEndAddress) return;
  counter = AfterItem(counter + length);
}

// Runs the whole compilation, from reading the file to a reset console. The resets come first
// because variables, symbols and lines are only added to afterwards.
void CompileBasicFile(const std::string& path) {
  BeginToolchainRun();
  Toolchain.TooLargeShown = false;
  Toolchain.NextVariableAddress = console::kFreeRam1;
  std::memset(ConsoleMemory, 0, 0x8000);
  Toolchain.BasicVariables.clear();
  Toolchain.AsmSymbolTable.Clear();
  Toolchain.AsmLineList.Clear();
  // Makes EvalOperand read bare numbers as decimal and create variables for unknown names. It
  // stays set through AssembleSource, which is unaffected by the number base because emitted
  // values carry "$".
  Toolchain.CompileMode = 1;

  std::vector<std::string> source;
  const ReadResult r = ReadTextFile(path, kMaxSourceLines, source);
  if (r == ReadResult::TooManyLines)
    ToolchainMessage("Code Error - Source too long!  more than " + std::to_string(kMaxSourceLines) +
                     " lines");
  else if (r == ReadResult::LineTooLong)
    ToolchainMessage("Code Error - Source too long!  line " + std::to_string(source.size() + 1) +
                     " has more than " + std::to_string(kMaxLineLength) + " characters");
  // A source read in part is dropped whole, so that no half program gets compiled.
  if (r != ReadResult::Ok) source.clear();

  StatementList list;
  for (const std::string& line : source) Pass0Line(list, line);
  const std::vector<std::string> entries = LoopPass(list.entries);

  std::vector<int> block_end_in(entries.size(), 0), block_end_out(entries.size(), 0);
  std::vector<int> label_symbol(entries.size(), -1);
  for (int pass = 1; pass <= 3; ++pass) {
    Toolchain.CodePass = pass;
    Toolchain.AddressCounter = 0;
    if (pass == 3) {
      std::memset(ConsoleMemory, 0, 0x8000);
      // Passes 1 and 2 have added their lines too, with provisional addresses. Without this the
      // assembler would get the program three times.
      Toolchain.AsmLineList.Clear();
    }
    CodePass(entries, block_end_in, block_end_out, label_symbol);
    // Hands the ends just found to the next pass; pass 1 had only zeros to work with.
    block_end_in = block_end_out;
  }
  Toolchain.CodePass = 0;

  for (const std::string& line : Toolchain.AsmLineList.Lines) ToolchainDebug(line);
  AssembleSource();
  ToolchainDebug(".");
  ToolchainDebug("total variables = " + std::to_string(Toolchain.BasicVariables.size()));
  ToolchainDebug(".");
  for (const BasicVariable& v : Toolchain.BasicVariables)
    ToolchainDebug(v.Name + " , " + Hex(v.Address, 4));

  // Replaces the size that AssembleSource has set, so a compiled program always counts as 8 KB.
  Shell.RomSize = 0x2000;
  ResetConsole();
  // Back to source file rules, under which EvalOperand reads bare numbers as hexadecimal and
  // creates no variables.
  Toolchain.CompileMode = 0;
}
