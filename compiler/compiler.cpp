// The compiler's tables, its three code passes and the whole compile from a
// source file to a ROM image file.
//
// Every pass walks the statement list from address 0. Labels and if-block
// ends found in one pass are used by the next, and code lengths never depend
// on them, so pass 3 writes the final bytes. The level data is placed behind
// the code of the previous pass, afresh in every pass.
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "compiler/compiler.h"
#include "common/atomic_file.h"

// The single state that all parts of the compiler share, so one compile can run at a time.
// ResetCompiler replaces it as a whole, which ends the life of pointers got from FindVariable or
// FindLabel.
CompilerState Compiler;

namespace {

namespace fs = std::filesystem;

// Maps a name to its position in Compiler.Labels. It lies outside CompilerState, so ResetCompiler
// has to clear it separately or old positions would point into the new, empty list.
std::unordered_map<std::string, size_t> LabelIndex;

// substr cuts at the end of s, so a text shorter than the prefix gives false and does not throw.
bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The nesting level is the number of leading plus signs, so "++>then" gives 2. Counting stops at
// kMaxLevel, and further signs stay in the body.
int CountLevel(std::string_view entry) {
  int level = 0;
  while (level < kMaxLevel && level < static_cast<int>(entry.size()) && entry[static_cast<size_t>(level)] == '+')
    ++level;
  return level;
}

// The compare of an if or not piece: left operand, operator, right operand.
void CompileCondition(std::string_view condition) {
  auto& c = Compiler;
  size_t at = std::string_view::npos;
  size_t length = 0;
  c.CompareOperator = 0;
  // The first operator character decides. For "a<>b" at is 1, length 2 and the operator 'N', so
  // the right operand starts at index 3.
  for (size_t i = 0; i < condition.size(); ++i) {
    const char ch = condition[i];
    if (ch == '=' || ch == '<' || ch == '>') {
      at = i;
      length = 1;
      c.CompareOperator = ch;
      if (ch == '<' && i + 1 < condition.size() && condition[i + 1] == '>') {
        length = 2;
        c.CompareOperator = 'N';
      }
      break;
    }
  }
  // Without an operator the value is compared with 0, and CompareOperator stays 0, which
  // CompileThen treats like '='.
  if (at == std::string_view::npos) {
    if (EmitOperand(condition, kModeLoad) == 0) return;
    EmitByte(0xE7);  // COMI,R3 0
    EmitByte(0x00);
    return;
  }
  if (EmitOperand(condition.substr(0, at), kModeLoad) == 0) return;
  EmitOperand(condition.substr(at + length), kModeCompare);
}

// The branch over an if's body: taken when the condition fails, or, after
// "not", when it holds.
void CompileThen(int block_end) {
  auto& c = Compiler;
  int opcode;
  // No condition code means "not equal", so 'N' swaps the two branch kinds on EQ: the body is
  // skipped when the operands are equal.
  if (c.CompareOperator == 'N') {
    opcode = c.Negate ? 0x9C : 0x1C;  // BCFA,EQ / BCTA,EQ
  } else {
    // The condition code is added to the base opcode. For '>' that gives 0x9D, a branch when not
    // greater, or 0x1D after "not".
    const int cc = c.CompareOperator == '>' ? 1 : c.CompareOperator == '<' ? 2 : 0;
    opcode = (c.Negate ? 0x1C : 0x9C) + cc;  // BCTA / BCFA + condition
  }
  EmitAddressed(opcode, block_end);
  // Cleared here so that the next if starts without the "not" of this one.
  c.Negate = false;
}

// A then whose body is still running. entry is its index in the statement list and also its slot
// in BlockEnds.
struct OpenBlock {
  int level;
  size_t entry;
};

void RunPass(int pass, int level_data_start) {
  auto& c = Compiler;
  c.Pass = pass;
  c.Counter = 0;
  // Pass 3 makes the final image, so it starts from zeroes and keeps nothing that was in the
  // buffer before.
  if (pass == 3) std::fill(c.OutputBuffer.begin(), c.OutputBuffer.begin() + 0x8000, 0);
  c.LevelTable.clear();
  c.LevelDataAddress = level_data_start;
  c.LevelDataEnd = level_data_start;
  c.ForStack.clear();
  c.CompareOperator = 0;
  c.Negate = false;
  std::vector<OpenBlock> open;
  const auto& list = c.Statements;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string& entry = list[i];
    c.CurrentEntry = entry;
    const int level = CountLevel(entry);
    std::string_view body = std::string_view(entry).substr(static_cast<size_t>(level));
    // An entry at the same or a lower level ends a block. After a then at level 1, entries at
    // level 2 belong to the body, and the next one at level 1 closes it at the current address,
    // before its own code is emitted.
    while (!open.empty() && open.back().level >= level) {
      c.BlockEnds[open.back().entry] = c.Counter;
      open.pop_back();
    }
    if (!body.empty() && body[0] == '>') {
      const std::string_view piece = body.substr(1);
      c.CurrentStatement = std::string(piece);
      if (StartsWith(piece, "if")) {
        // When a "not" piece follows, the if emits nothing and leaves the compare to that piece.
        // Compiling both would emit a compare twice.
        if (i + 1 < list.size()) {
          std::string_view next = list[i + 1];
          // For an entry made of plus signs alone the search returns npos; min turns that into the
          // full length, so next becomes empty.
          next.remove_prefix(std::min(next.find_first_not_of('+'), next.size()));
          if (StartsWith(next, ">not")) continue;
        }
        CompileCondition(piece.substr(2));
      } else if (StartsWith(piece, "not")) {
        c.Negate = true;
        CompileCondition(piece.substr(3));
      } else if (piece == "then") {
        // Uses the block end found by the previous pass, 0 in pass 1. The branch takes three bytes
        // either way, so addresses do not shift. The block is opened after it, to be closed by a
        // later entry.
        CompileThen(c.BlockEnds[i]);
        open.push_back({level, i});
      } else if (!StartsWith(piece, "and") && !StartsWith(piece, "or") && piece != "endif") {
        // A piece cut out of a body by a keyword inside a name.
        if (pass == 1) ReportError("Code Error - Unknown command! ");
      }
      continue;
    }
    // Both prefixes are optional and taken off in this order, so "$let" disappears as a whole
    // before the statement is compiled.
    if (!body.empty() && body[0] == '$') body.remove_prefix(1);
    if (StartsWith(body, "let")) body.remove_prefix(3);
    CompileStatement(body);
  }
  // Blocks that run to the end of the program have no later entry to close them, so they end at
  // the last code address.
  while (!open.empty()) {
    c.BlockEnds[open.back().entry] = c.Counter;
    open.pop_back();
  }
  if (!c.ForStack.empty()) ReportErrorWith("Code Error - For without next! ", c.ForStack.back().Entry);
  // The data follows the code (from pass 2 on, exactly at its end).
  const int size = c.Counter + (c.LevelDataEnd - level_data_start);
  // The sum uses the length of the level data, not its address, so it also holds in pass 1, where
  // the data starts at 0.
  if (size > kMaxImageSize)
    ReportErrorWith("Code Error - Program too large! ", std::to_string(size) + " bytes");
}

}  // namespace

void FillSyncTable() {
  auto& t = Compiler.SyncTable;
  t.fill(0);
  // Indexes not set here stay 0. The two ranges share values: index 1 and index 14 both give 240,
  // so a value does not lead back to one index.
  t[0] = 255;
  for (int i = 1; i <= 13; ++i) t[static_cast<size_t>(i)] = 239 + i;   // 240-252
  for (int i = 14; i <= 25; ++i) t[static_cast<size_t>(i)] = 226 + i;  // 240-251
}

void ResetCompiler() {
  Compiler = CompilerState{};
  LabelIndex.clear();
  // Must come after the assignment above, which replaces the table along with the rest of the
  // state.
  FillSyncTable();
}

void ReportErrorWith(std::string_view text, std::string_view appended) {
  auto& c = Compiler;
  // The first error wins, and later ones, often its consequences, are dropped. ErrorShown also
  // keeps RunCodePasses from starting another pass.
  if (c.ErrorShown) return;
  c.ErrorShown = true;
  c.Message = std::string(text) + std::string(appended);
}

// The entry as it is shown: printable characters only, and not beyond what
// a message box can hold.
void ReportError(std::string_view text) {
  constexpr size_t kShown = 200;
  std::string entry;
  for (char ch : std::string_view(Compiler.CurrentEntry).substr(0, kShown))
    entry += (ch >= 0x20 && ch < 0x7F) ? ch : '?';
  if (Compiler.CurrentEntry.size() > kShown) entry += "...";
  ReportErrorWith(text, entry);
}

void EmitByte(int value) {
  auto& c = Compiler;
  // Bytes beyond the image are dropped, but the counter goes on, so RunPass can still measure the
  // full size and report it.
  if (c.Counter >= 0 && c.Counter < kCodeImageSize)
    c.CodeImage[static_cast<size_t>(c.Counter)] = static_cast<uint8_t>(value & 0xFF);
  ++c.Counter;
}

// Emits exactly three bytes with the high byte of the address first: 0x1234 becomes 0x12, 0x34.
void EmitAddressed(int opcode, int address) {
  EmitByte(opcode);
  EmitByte((address >> 8) & 0xFF);
  EmitByte(address & 0xFF);
}

Variable* FindVariable(std::string_view name) {
  for (Variable& v : Compiler.Variables)
    if (v.Name == name) return &v;
  return nullptr;
}

// Does not look for an existing variable of that name; the caller has to do so first. An empty
// name gives null without an error, a full table gives null with one.
Variable* NewVariable(std::string_view name) {
  auto& c = Compiler;
  if (name.empty()) return nullptr;
  // Free console RAM: $18D0-$18EF, $18F8-$18FB, $1AD0-$1AFF.
  if (c.NextVariableAddress > 0x1AFF || static_cast<int>(c.Variables.size()) >= kMaxVariables) {
    ReportError("Code Error - Too many variables! ");
    return nullptr;
  }
  c.Variables.push_back({std::string(name), 1, c.NextVariableAddress});
  // Steps over the gaps between the free ranges, which hold 32 + 4 + 48 = 84 bytes. After $1AFF
  // the address becomes $1B00, which the test above refuses.
  if (c.NextVariableAddress == 0x18EF) {
    c.NextVariableAddress = 0x18F8;
  } else if (c.NextVariableAddress == 0x18FB) {
    c.NextVariableAddress = 0x1AD0;
  } else {
    ++c.NextVariableAddress;
  }
  return &c.Variables.back();
}

Label* FindLabel(std::string_view name) {
  auto it = LabelIndex.find(std::string(name));
  return it == LabelIndex.end() ? nullptr : &Compiler.Labels[it->second];
}

Label* AddLabel(std::string_view name) {
  auto& c = Compiler;
  if (static_cast<int>(c.Labels.size()) >= kMaxLabels) {
    ReportError("Code Error - Too many labels! ");
    return nullptr;
  }
  // The size is taken before the push, so it is the position of the new label. emplace keeps an
  // existing entry, so a name added twice would still lead to the first label.
  LabelIndex.emplace(std::string(name), c.Labels.size());
  c.Labels.push_back({std::string(name), 0});
  return &c.Labels.back();
}

bool RunCodePasses() {
  auto& c = Compiler;
  c.BlockEnds.assign(c.Statements.size(), 0);
  int level_data_start = 0;
  for (int pass = 1; pass <= 3 && !c.ErrorShown; ++pass) {
    RunPass(pass, level_data_start);
    // The data was placed at the end of the code as pass 2 measured it. Should the code of pass 3
    // run longer, it would reach into the data, so this is an error.
    if (pass == 3 && !c.LevelTable.empty() && c.Counter > level_data_start)
      ReportErrorWith("Code Error - Level data overlaps the code! ", std::to_string(c.Counter));
    level_data_start = c.Counter;
  }
  return !c.ErrorShown;
}

CompileResult CompileSource(std::string_view source, const fs::path& folder) {
  ResetCompiler();
  auto& c = Compiler;
  // A bare file name has an empty parent path; "." makes it the working directory.
  c.SourceFolder = folder.empty() ? fs::path(".") : folder;
  CompileResult result;
  // Each step needs the result of the one before, and the first failure skips the rest.
  if (!ReadSource(source) || !RunLoopPass() || !RunCodePasses()) {
    result.message = c.Message;
    return result;
  }
  std::copy(c.CodeImage.begin(), c.CodeImage.begin() + c.Counter, c.OutputBuffer.begin());
  // With code up to 0x300 and level data up to 0x380 the image has 0x380 bytes. Without level data
  // the code length decides.
  const int length = std::max(c.Counter, c.LevelDataEnd);
  result.image.assign(c.OutputBuffer.begin(), c.OutputBuffer.begin() + length);
  result.ok = true;
  return result;
}

std::string OutputPathFor(const std::string& source_path) {
  fs::path path(source_path);
  path.replace_extension(".bin");
  return path.string();
}

FileResult CompileFile(const std::string& source_path) {
  FileResult result;
  result.output_path = OutputPathFor(source_path);
  std::error_code ec;
  const fs::path source(source_path), output(result.output_path);
  // Comparing paths catches a source that already ends in .bin; equivalent also catches links and
  // other spellings. It is asked only when the output exists, since it needs files to compare.
  if (source == output || (fs::exists(output, ec) && fs::equivalent(source, output, ec))) {
    result.message = "File Error - The ROM image would overwrite the source file! " + source_path;
    return result;
  }
  std::ifstream in;
  // Folders, devices and FIFOs are not opened, so they end in the same error as a missing file.
  if (fs::is_regular_file(source, ec)) in.open(source, std::ios::binary);
  if (!in.is_open()) {
    result.message = "File Error - Cannot open the source file! " + source_path;
    return result;
  }
  std::string text;
  // Room for one byte over the limit shows that a file is too large without asking for its size. A
  // shorter file ends the read early, and gcount gives the real length.
  text.resize(static_cast<size_t>(kMaxSourceBytes) + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (static_cast<int>(text.size()) > kMaxSourceBytes) {
    result.message = "File Error - Source file too large! " + source_path;
    return result;
  }
  CompileResult compiled = CompileSource(text, source.parent_path());
  if (!compiled.ok) {
    result.message = compiled.message;
    return result;
  }
  // An old image stays whole until the new one is complete.
  std::string error;
  if (!suite::WriteFileAtomically(result.output_path, compiled.image.data(), compiled.image.size(), &error)) {
    result.message = "File Error - Cannot write the ROM image! " + result.output_path + " (" + error + ")";
    return result;
  }
  result.ok = true;
  return result;
}
