// Statement handlers of the code passes. Each statement arrives lower-case,
// without marks or blanks; the first handler whose keyword begins it writes
// its 2650 code at the counter. Register numbers in the comments are the
// 2650's: R3 carries values, R0/R1 serve the copy and clear loops.
#include <cctype>
#include <fstream>
#include <string>

#include "compiler/compiler.h"

namespace {

namespace fs = std::filesystem;

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

void EmitBytes(const std::vector<int>& bytes) {
  for (int b : bytes) EmitByte(b);
}

std::vector<std::string_view> SplitList(std::string_view s) {
  std::vector<std::string_view> fields;
  while (true) {
    size_t comma = s.find(',');
    fields.push_back(s.substr(0, comma));
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return fields;
}

// Names a variable can have: not empty, not starting like a number, no
// colour word (it would read as its number), and without the characters that
// end or quote an operand.
bool IsVariableName(std::string_view name) {
  if (name.empty() || IsColourWord(name)) return false;
  const char first = name[0];
  if ((first >= '0' && first <= '9') || first == '$' || first == '#' || first == '%') return false;
  return name.find_first_of("+ -*/,=()<>\":'") == std::string_view::npos;
}

size_t FindOutsideQuotes(std::string_view s, char wanted) {
  bool quoted = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') quoted = !quoted;
    if (s[i] == wanted && !quoted) return i;
  }
  return std::string_view::npos;
}

// The variable an assignment, dim or for names; created in pass 1.
Variable* TargetVariable(std::string_view name) {
  if (!IsVariableName(name)) {
    ReportError("Syntax Error - Bad variable name! ");
    return nullptr;
  }
  Variable* v = FindVariable(name);
  if (!v && Compiler.Pass == 1) v = NewVariable(name);
  return v;
}

// An immediate number within 0..limit (sprite numbers).
bool ReadSmallNumber(std::string_view text, int limit, int& out) {
  if (!ReadOperandValue(text)) return false;
  if (Compiler.OperandKind != kKindImmediate) {
    ReportError("Syntax Error - Bad operand! ");
    return false;
  }
  if (Compiler.OperandValue > limit) {
    ReportError("Code Error - Value out of range! ");
    return false;
  }
  out = Compiler.OperandValue;
  return true;
}

// Checks the number of operands of a list.
bool ListHas(const std::vector<std::string_view>& fields, size_t wanted) {
  if (fields.size() < wanted) {
    ReportError("Syntax Error - Missing operand! ");
    return false;
  }
  if (fields.size() > wanted) {
    ReportError("Syntax Error - Bad operand! ");
    return false;
  }
  return true;
}

void CompileLabel(std::string_view name) {
  auto& c = Compiler;
  if (name.empty()) {
    ReportError("Syntax Error - Missing label name! ");
    return;
  }
  Label* label = FindLabel(name);
  if (c.Pass == 1) {
    if (label) {
      ReportError("Code Error - Duplicate label! ");
      return;
    }
    label = AddLabel(name);
  }
  if (label) label->Address = c.Counter;
}

void CompileAssignment(std::string_view statement, size_t equals) {
  Variable* target = TargetVariable(statement.substr(0, equals));
  if (!target) return;
  const std::string_view expression = statement.substr(equals + 1);
  size_t start = 0;
  char op = 0;  // 0 for the first operand, then '+' or '-'
  while (true) {
    const size_t next = expression.find_first_of("+-", start);
    const std::string_view text = expression.substr(start, next == std::string_view::npos ? next : next - start);
    if (!ReadOperandValue(text)) return;
    if (op == 0) {
      EmitWithOperand(0x0F, 0x07);  // LODA,R3 / LODI,R3
    } else if (op == '+') {
      EmitWithOperand(0x8F, 0x87);  // ADDA,R3 / ADDI,R3
    } else {
      EmitWithOperand(0xAF, 0xA7);  // SUBA,R3 / SUBI,R3
    }
    if (next == std::string_view::npos) break;
    op = expression[next];
    start = next + 1;
  }
  EmitAddressed(0xCF, target->Address);  // STRA,R3
}

void CompileBranch(int opcode, std::string_view name) {
  const Label* label = FindLabel(name);
  if (!label && Compiler.Pass >= 2) ReportError("Code Error - Cannot find label for branch! ");
  EmitAddressed(opcode, label ? label->Address : 0);
}

void CompileDim(std::string_view rest) {
  std::string_view name = rest;
  std::string_view type = "byte";
  for (std::string_view t : {"byte", "word", "float", "string"}) {
    const size_t tail = t.size() + 2;
    if (rest.size() > tail && rest.substr(rest.size() - tail, 2) == "as" && rest.substr(rest.size() - t.size()) == t) {
      name = rest.substr(0, rest.size() - tail);
      type = t;
      break;
    }
  }
  if (type != "byte") {
    ReportError("Code Error - Variables are bytes only! ");
    return;
  }
  TargetVariable(name);
}

// The level file beside the source; a name in another case is found too,
// since the source reaches us lower-cased.
fs::path FindLevelFile(std::string_view name) {
  fs::path path = Compiler.SourceFolder / fs::path(std::string(name));
  std::error_code ec;
  if (fs::exists(path, ec)) return path;
  std::string wanted = path.filename().string();
  // Stepped with an error code: a folder that fails mid-walk ends the search, never throws.
  for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    std::string candidate = entry.path().filename().string();
    if (candidate.size() != wanted.size()) continue;
    bool same = true;
    for (size_t i = 0; i < wanted.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(candidate[i])) == static_cast<unsigned char>(wanted[i]);
    if (same) return entry.path();
  }
  return path;
}

bool ReadLevelFile(std::string_view name, std::vector<uint8_t>& data) {
  const fs::path path = FindLevelFile(name);
  std::error_code ec;
  std::ifstream in;
  if (fs::is_regular_file(path, ec)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    ReportErrorWith("File Error - Cannot open level file! ", path.string());
    return false;
  }
  data.assign(kLevelFileSize + 1, 0);
  in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (in.gcount() != kLevelFileSize) {
    ReportErrorWith("File Error - Level file is not 546 bytes long! ", path.string());
    return false;
  }
  data.resize(kLevelFileSize);
  return true;
}

// R1 counts down from `count`; R0 := data[D-1+R1]; stored at dest+R1.
void EmitCopyLoop(int count, int data_address, int destination) {
  const int source = (data_address - 1) & 0xFFFF;
  EmitBytes({0x05, count});                                             // LODI,R1 count
  EmitBytes({0x0D, ((source >> 8) | 0x60) & 0xFF, source & 0xFF});      // LODA,R0 source,R1
  EmitBytes({0xCD, ((destination >> 8) | 0x60) & 0xFF, destination & 0xFF});  // STRA,R0 dest,R1
  EmitBytes({0xF9, 0x78});                                              // BDRR,R1 back to the load
}

void CompileLoadLevel(std::string_view rest) {
  auto& c = Compiler;
  std::string name;
  for (char ch : rest)
    if (ch != '"') name += ch;
  if (name.empty()) {
    ReportError("Syntax Error - Missing operand! ");
    return;
  }
  std::vector<uint8_t> data;
  if (!ReadLevelFile(name, data)) return;
  const LevelEntry* level = nullptr;
  for (const LevelEntry& e : c.LevelTable)
    if (e.Name == name) level = &e;
  if (!level) {
    if (static_cast<int>(c.LevelTable.size()) >= kMaxLevelFiles) {
      ReportError("Code Error - Too many level files! ");
      return;
    }
    c.LevelTable.push_back({name, c.LevelDataAddress});
    level = &c.LevelTable.back();
    for (int i = 0; i < kLevelDataSize; ++i) {
      const int address = c.LevelDataAddress + i;
      if (address < kCodeImageSize) c.OutputBuffer[static_cast<size_t>(address)] = data[static_cast<size_t>(i) + 2];
    }
    c.LevelDataAddress += kLevelDataSize;
    c.LevelDataEnd = c.LevelDataAddress;
  }
  const int d = level->Address;
  EmitBytes({0x04, data[0]});       // LODI,R0 mode
  EmitAddressed(0xCC, 0x19F8);      // STRA,R0
  EmitBytes({0x04, data[1]});       // LODI,R0 colours
  EmitAddressed(0xCC, 0x19F9);
  EmitCopyLoop(127, d, 0x197F);     // patterns to $1980-$19FE
  EmitCopyLoop(208, d + 128, 0x17FF);   // rows to $1800-$18CF
  EmitCopyLoop(208, d + 336, 0x19FF);   // rows to $1A00-$1ACF
}

void CompileSync(std::string_view statement) {
  if (statement == "sync") {
    // Wait while Sense is set, then while it is clear: the start of vertical blank.
    EmitBytes({0xB4, 0x80, 0x18, 0x7C, 0xB4, 0x80, 0x98, 0x7C});  // TPSU / BCTR,EQ / TPSU / BCFR,EQ
    return;
  }
  const int start = Compiler.Counter;
  if (EmitOperand(statement.substr(4), kModeLoad) == 0) return;
  EmitAddressed(0xEF, 0x18FF);  // COMA,R3 character line
  EmitAddressed(0x9C, start);   // BCFA,EQ back to the load
}

void CompileDefSprite(std::string_view rest) {
  const auto fields = SplitList(rest);
  int n = 0;
  if (!ListHas(fields, 9) || !ReadSmallNumber(fields[0], 7, n)) return;
  for (int r = 0; r < 8; ++r) {
    if (!ReadOperandValue(fields[static_cast<size_t>(r) + 1])) return;
    if (Compiler.OperandKind != kKindImmediate) {
      ReportError("Syntax Error - Bad operand! ");
      return;
    }
    EmitBytes({0x07, Compiler.OperandValue & 0xFF});  // LODI,R3
    EmitAddressed(0xCF, 0x1980 + 8 * n + r);          // STRA,R3
  }
}

// locatespritex/y (one coordinate) and locatesprite (both).
void CompileLocate(std::string_view rest, bool x, bool y) {
  const auto fields = SplitList(rest);
  int n = 0;
  if (!ListHas(fields, (x && y) ? 3 : 2) || !ReadSmallNumber(fields[0], 3, n)) return;
  size_t next = 1;
  if (x) {
    if (EmitOperand(fields[next++], kModeLoad) == 0) return;
    EmitAddressed(0xCF, 0x18F1 + 2 * n);
  }
  if (y) {
    if (EmitOperand(fields[next], kModeLoad) == 0) return;
    EmitAddressed(0xCF, 0x18F0 + 2 * n);
  }
}

// "for" name "=" start "to" end. Names may hold "to" too: of the places
// where "to" stands, the one whose two sides read as whole operands wins,
// known ones (numbers, colours, variables) before unknown names; with none,
// the first "to", so that the operand readers report what is wrong.
bool SplitFor(std::string_view statement, std::string_view& name, std::string_view& start, std::string_view& end) {
  if (!StartsWith(statement, "for")) return false;
  const size_t equals = statement.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view range = statement.substr(equals + 1);
  // 2 for a known operand, 1 for an unknown name, 0 for anything else.
  auto score = [](std::string_view text) {
    if (text.empty()) return 0;
    const int status = ParseOperand(text);
    if (Compiler.OperandLength != text.size()) return 0;
    return status == kStatusRead ? 2 : status == kStatusUnknownName ? 1 : 0;
  };
  size_t first = std::string_view::npos;
  size_t best = std::string_view::npos;
  int best_score = 0;
  int tries = 0;  // a few names may contain "to"; a hostile line cannot make this slow
  for (size_t at = range.find("to"); at != std::string_view::npos && tries < 16; at = range.find("to", at + 1), ++tries) {
    if (first == std::string_view::npos) first = at;
    const int left = score(range.substr(0, at));
    const int right = score(range.substr(at + 2));
    const int total = left == 0 ? 0 : right == 0 ? left : 4 + left + right;
    if (total > best_score) {
      best_score = total;
      best = at;
    }
  }
  if (best == std::string_view::npos) best = first;
  if (best == std::string_view::npos) return false;
  name = statement.substr(3, equals - 3);
  start = range.substr(0, best);
  end = range.substr(best + 2);
  return true;
}

void CompileFor(std::string_view name, std::string_view start, std::string_view end) {
  auto& c = Compiler;
  Variable* v = TargetVariable(name);
  if (!v) return;
  if (EmitOperand(start, kModeLoad) == 0) return;
  EmitAddressed(0xCF, v->Address);  // STRA,R3
  if (!ReadOperandValue(end)) return;
  if (static_cast<int>(c.ForStack.size()) >= kMaxForDepth) {
    ReportError("Code Error - Too many nested for loops! ");
    return;
  }
  c.ForStack.push_back({c.CurrentEntry, std::string(name), v->Address, c.OperandValue, c.OperandKind, c.Counter});
}

// Counts the variable up to the end value (inclusive), comparing unsigned.
void CompileNext(std::string_view name) {
  auto& c = Compiler;
  if (c.ForStack.empty() || (!name.empty() && name != c.ForStack.back().Name)) {
    ReportError("Code Error - Next without for! ");
    return;
  }
  const ForLoop loop = c.ForStack.back();
  c.ForStack.pop_back();
  const int length = (loop.EndKind == kKindAddress ? 3 : 2) + 18;
  const int done = c.Counter + length;
  EmitAddressed(0x0F, loop.VariableAddress);  // LODA,R3 variable
  EmitBytes({0x77, 0x02});                    // PPSL COM: logical compare
  if (loop.EndKind == kKindAddress) {
    EmitAddressed(0xEF, loop.EndValue);       // COMA,R3 end
  } else {
    EmitBytes({0xE7, loop.EndValue & 0xFF});  // COMI,R3 end
  }
  EmitBytes({0x75, 0x02});                    // CPSL COM
  EmitAddressed(0x9E, done);                  // BCFA,LT: done when not below the end
  EmitBytes({0x87, 0x01});                    // ADDI,R3 1
  EmitAddressed(0xCF, loop.VariableAddress);  // STRA,R3 variable
  EmitAddressed(0x1F, loop.Top);              // BCTA,UN to the body
}

struct FixedStatement {
  std::string_view keyword;
  std::vector<int> bytes;
};

// Statements that write fixed bytes, in the order they are tried.
const FixedStatement kModeStatements[] = {
    {"sethiresolution", {0x0F, 0x19, 0xF9, 0x67, 0x80, 0xCF, 0x19, 0xF9}},  // $19F9 bit 7 set
    {"setloresolution", {0x0F, 0x19, 0xF8, 0x47, 0xBF, 0xCF, 0x19, 0xF8}},  // $19F8 bit 6 cleared
    {"settextmode", {0x0C, 0x19, 0xF8, 0x44, 0x7F, 0xCC, 0x19, 0xF8}},      // $19F8 bit 7 cleared
    {"setbitmapmode", {0x0C, 0x19, 0xF8, 0x64, 0x80, 0xCC, 0x19, 0xF8}},    // $19F8 bit 7 set
    {"return", {0x17}},                                                     // RETC,UN
    {"endfunction", {0x17}},
    {"exitsub", {0x17}},
};

// Read-modify-write of a console register: fixed bytes on R3, then the
// operand ORed in (or loaded) and stored.
struct RegisterStatement {
  std::string_view keyword;
  std::vector<int> bytes;
  int register_address;
  bool needs_value;
  int mode;
};

const RegisterStatement kRegisterStatements[] = {
    {"setsoundvolume", {0x0F, 0x18, 0xFE, 0x47, 0xF8}, 0x18FE, true, kUpdateOr},
    {"setsoundpitch", {0x0F, 0x18, 0xFD, 0x47, 0x80}, 0x18FD, true, kUpdateOr},
    {"setsoundoff", {0x0F, 0x18, 0xFE, 0x47, 0xF7}, 0x18FE, false, kUpdateOr},
    {"setsoundon", {0x0F, 0x18, 0xFE, 0x67, 0x08}, 0x18FE, false, kUpdateOr},
    {"setnoiseoff", {0x0F, 0x18, 0xFE, 0x47, 0xEF}, 0x18FE, false, kUpdateOr},
    {"setnoiseon", {0x0F, 0x18, 0xFE, 0x67, 0x10}, 0x18FE, false, kUpdateOr},
    {"setscreencolor", {0x0F, 0x19, 0xF9, 0x47, 0xF8}, 0x19F9, true, kUpdateOr},
    {"setextendedcolormodeon", {0x0F, 0x18, 0xFD, 0x47, 0x7F, 0x67, 0x80}, 0x18FD, false, kUpdateOr},
    {"setextendedcolormodeoff", {0x0F, 0x18, 0xFD, 0x47, 0x7F}, 0x18FD, false, kUpdateOr},
    {"setverticalscroll", {}, 0x18FC, true, kUpdateLoad},
    {"sethorizontalscroll", {0x0F, 0x18, 0xFE, 0x47, 0x0F}, 0x18FE, true, kUpdateOr},
};

const FixedStatement kScreenStatements[] = {
    // R0 := 0; R1 := 208; store R0 at base+R1 while R1 counts down to 1.
    {"clsupper", {0x20, 0x05, 0xD0, 0xCD, 0x77, 0xFF, 0xF9, 0x7B}},
    {"clslower", {0x20, 0x05, 0xD0, 0xCD, 0x79, 0xFF, 0xF9, 0x7B}},
    {"joyv", {0x0C, 0x19, 0xF9, 0x44, 0xBF, 0xCC, 0x19, 0xF9}},  // $19F9 bit 6 cleared
    {"joyh", {0x0C, 0x19, 0xF9, 0x64, 0x40, 0xCC, 0x19, 0xF9}},  // $19F9 bit 6 set
};

bool TryFixed(std::string_view statement, const FixedStatement* begin, const FixedStatement* end) {
  for (const FixedStatement* f = begin; f != end; ++f) {
    if (StartsWith(statement, f->keyword)) {
      EmitBytes(f->bytes);
      return true;
    }
  }
  return false;
}

}  // namespace

void CompileStatement(std::string_view s) {
  auto& c = Compiler;
  c.CurrentStatement = std::string(s);
  if (s.empty()) return;
  if (s[0] == '#') return CompileLabel(s.substr(1));

  std::string_view for_name, for_start, for_end;
  if (SplitFor(s, for_name, for_start, for_end)) return CompileFor(for_name, for_start, for_end);
  const size_t equals = FindOutsideQuotes(s, '=');
  if (equals != std::string_view::npos && !StartsWith(s, "if")) return CompileAssignment(s, equals);

  if (StartsWith(s, "call")) return CompileBranch(0x3F, s.substr(4));    // BSTA,UN
  if (StartsWith(s, "gosub")) return CompileBranch(0x3F, s.substr(5));
  if (StartsWith(s, "goto")) return CompileBranch(0x1F, s.substr(4));    // BCTA,UN
  if (StartsWith(s, "jump")) return CompileBranch(0x1F, s.substr(4));
  if (StartsWith(s, "dim")) return CompileDim(s.substr(3));
  if (StartsWith(s, "loadlevel")) return CompileLoadLevel(s.substr(9));
  if (s == "cls") {
    EmitBytes({0x20, 0x05, 0xD0, 0xCD, 0x77, 0xFF, 0xF9, 0x7B,    // upper rows
               0x20, 0x05, 0xD0, 0xCD, 0x79, 0xFF, 0xF9, 0x7B});  // lower rows
    return;
  }
  if (TryFixed(s, std::begin(kModeStatements), std::end(kModeStatements))) return;
  for (const RegisterStatement& r : kRegisterStatements) {
    if (!StartsWith(s, r.keyword)) continue;
    const std::string_view value = s.substr(r.keyword.size());
    if (r.needs_value && value.empty()) {
      ReportError("Syntax Error - Missing operand! ");
      return;
    }
    EmitBytes(r.bytes);
    EmitRegisterUpdate(value, r.mode, r.register_address);
    return;
  }
  if (StartsWith(s, "sync")) return CompileSync(s);
  if (StartsWith(s, "defsprite")) return CompileDefSprite(s.substr(9));
  if (StartsWith(s, "player")) return CompileDefSprite(s.substr(6));
  if (StartsWith(s, "locatespritex")) return CompileLocate(s.substr(13), true, false);
  if (StartsWith(s, "locatespritey")) return CompileLocate(s.substr(13), false, true);
  if (StartsWith(s, "locatesprite")) return CompileLocate(s.substr(12), true, true);
  if (TryFixed(s, std::begin(kScreenStatements), std::end(kScreenStatements))) return;
  if (StartsWith(s, "next")) return CompileNext(s.substr(4));
  if (c.Pass == 1) ReportError("Code Error - Unknown command! ");
}
