// pellandro: the stand-alone Console BASIC compiler. Reads a source file into
// a statement list (pass 0), rewrites the loops, then walks the list in three
// code passes that write 2650 machine code into a code image; the ROM image is
// that code followed by the data of the level files that `loadlevel` names.
//
// All state lives in the one `Compiler` record, reset by every compile. Nothing
// here opens a window: a compile gives back its first error message and the
// caller decides how to show it. Every table is bounded; running past a bound
// is a compile error, never an out-of-range write.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Capacities.
constexpr int kMaxStatements = 8191;
constexpr int kMaxLevel = 17;                  // open if blocks plus one-line thens
constexpr int kMaxVariables = 4096;
constexpr int kMaxLabels = 4096;
constexpr int kMaxLevelFiles = 31;
constexpr int kMaxForDepth = 16;
constexpr int kMaxSourceBytes = 1 << 20;
constexpr int kCodeImageSize = 0x10000;
// The image runs linearly from address 0, and the emulators lay only its first
// 4 KB at their own addresses, so code and data must end by $1000.
constexpr int kMaxImageSize = 0x1000;
constexpr int kLevelFileSize = 546;
constexpr int kLevelDataSize = kLevelFileSize - 2;
constexpr int kSyncRows = 26;                  // sync table entries 0-25 are the screen rows
constexpr int kFirstVariableAddress = 0x18D0;

// Operand reader results.
constexpr int kStatusRead = 1;
constexpr int kStatusNoDigits = 9;             // "$", "#" or "%" with nothing after it
constexpr int kStatusUnknownName = 10;         // no variable of that name (also the empty operand)
constexpr int kStatusBadNumber = 11;           // a character that is no digit, or too many digits
constexpr int kKindImmediate = 0;
constexpr int kKindAddress = 1;
constexpr int kModeLoad = 3;                   // EmitOperand modes
constexpr int kModeCompare = 4;
constexpr int kUpdateLoad = 0;                 // EmitRegisterUpdate modes
constexpr int kUpdateOr = 1;

struct Variable {
  std::string Name;
  int Type = 1;                                // always a byte
  int Address = 0;
};

struct Label {
  std::string Name;
  int Address = 0;
};

struct LevelEntry {
  std::string Name;
  int Address = 0;                             // where its data lies in the output buffer
};

struct ForLoop {
  std::string Entry;                           // for the "without next" message
  std::string Name;
  int VariableAddress = 0;
  int EndValue = 0;
  int EndKind = kKindImmediate;
  int Top = 0;                                 // address of the loop body
};

struct CompilerState {
  std::vector<std::string> Statements;         // entries with the marks "+", ">", "$" and "#"
  std::vector<uint8_t> CodeImage = std::vector<uint8_t>(kCodeImageSize);
  std::vector<uint8_t> OutputBuffer = std::vector<uint8_t>(kCodeImageSize);
  int Counter = 0;                             // address of the next byte written
  int Pass = 0;                                // 1-3 in the code passes
  std::vector<Variable> Variables;
  int NextVariableAddress = kFirstVariableAddress;
  std::vector<Label> Labels;
  std::vector<int> BlockEnds;                  // per statement: end of a >then block
  std::array<int, 256> SyncTable{};
  std::vector<LevelEntry> LevelTable;
  int LevelDataAddress = 0;
  int LevelDataEnd = 0;
  std::filesystem::path SourceFolder;          // where level files are looked for
  std::vector<ForLoop> ForStack;

  // The condition of the if being compiled.
  char CompareOperator = 0;                    // '=', '<', '>', 'N' (<>) or 0 (none)
  bool Negate = false;

  // Shared results of the operand reader.
  int OperandValue = 0;
  int OperandKind = kKindImmediate;
  std::string OperandRest;
  size_t OperandLength = 0;                    // characters of the text the last read took

  std::string CurrentEntry;                    // the statement-list entry being compiled
  std::string CurrentStatement;                // the same without its marks
  bool ErrorShown = false;
  std::string Message;                         // the first error of the compile
};

extern CompilerState Compiler;

// Empties every table and fills the sync table.
void ResetCompiler();
void FillSyncTable();

// Records `text` + " " + the current entry as the compile's error, unless one
// is recorded already.
void ReportError(std::string_view text);
void ReportErrorWith(std::string_view text, std::string_view appended);

// Pass 0 and the loop pass. ReadSource fills `Compiler.Statements` from source
// text; both give false after an error.
bool ReadSource(std::string_view source);
bool RunLoopPass();

// The code passes over `Compiler.Statements`; false after an error.
bool RunCodePasses();

// Operand reader and writers.
int ParseOperand(std::string_view text);
int EmitOperand(std::string_view text, int mode);
int EmitRegisterUpdate(std::string_view text, int mode, int register_address);
// Reads `text` as one whole operand into the shared value and kind; false
// after a reported error (missing, bad number, extra text, unknown variable
// from pass 2 on, an address past $1FFF).
bool ReadOperandValue(std::string_view text);
// "black" ... "white": operands that always read as their colour number.
bool IsColourWord(std::string_view text);

// Writers of the code image at the counter; bytes past the image are counted
// but not stored (the size check reports them).
void EmitByte(int value);
void EmitAddressed(int opcode, int address);   // opcode, hi, lo
// The absolute form (opcode hi lo) of the shared operand when it is an
// address, else the immediate form (opcode, low byte).
void EmitWithOperand(int absolute_opcode, int immediate_opcode);

// Variables and labels.
Variable* FindVariable(std::string_view name);
// Appends a byte variable at the next free address; null (with an error) when
// console RAM is full.
Variable* NewVariable(std::string_view name);
Label* FindLabel(std::string_view name);
// Appends a label; null (with an error) when the table is full.
Label* AddLabel(std::string_view name);

// One statement of a code pass (the entry without its marks).
void CompileStatement(std::string_view statement);

// A whole compile of source text; level files are read from `folder`.
struct CompileResult {
  bool ok = false;
  std::string message;                         // the first error when not ok
  std::vector<uint8_t> image;
};
CompileResult CompileSource(std::string_view source, const std::filesystem::path& folder);

// The ROM image's path for a source path: the extension becomes ".bin".
std::string OutputPathFor(const std::string& source_path);

// Reads the source file, compiles it and writes the ROM image beside it. After
// an error, or a write that fails, an older image stays as it was.
struct FileResult {
  bool ok = false;
  std::string message;
  std::string output_path;
};
FileResult CompileFile(const std::string& source_path);

// Program title for the dialog and message boxes.
inline constexpr const char* kProgramTitle = "pellandro";
