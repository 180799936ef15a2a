// State of morva's console toolchain: the assembler's line list and symbol
// table, the compiler's flags and variables, the command macro table and the
// disassembler's working state, gathered in one record (`Toolchain`) so a
// test can reset it in one call. Tables have fixed capacities; every append
// checks them. Messages go through one routine that shows only the first
// message of a compile or an assembly (in a platform message box).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace toolchain {

// AsmLineList: room for the written source of a 16 KB ROM (a line per byte,
// a label line per target, the header); a compile emits at most
// kMaxGeneratedLines of them.
constexpr int kMaxAsmLines = 32767;
constexpr int kMaxGeneratedLines = 8191;
constexpr int kMaxSymbols = 8191;       // AsmSymbolTable
constexpr int kMaxStatements = 8191;    // compiler statement list
constexpr int kMaxVariables = 4095;     // BasicVariables (free RAM holds fewer)
constexpr int kMaxBlockLevel = 17;      // nested if blocks
constexpr int kMaxMacroCommands = 255;
constexpr int kMaxMacroBodyLines = 255;
constexpr int kMaxDisLabels = 8191;     // writer's label list
constexpr int kMaxOperandLength = 31;   // EvalOperand's digit list
constexpr int kMaxLineLength = 4096;    // characters kept per source line

}  // namespace toolchain

// The assembler's text lines (upper case), each with its EQU flag.
struct AsmLines {
  std::vector<std::string> Lines;
  std::vector<uint8_t> EquFlags;
  int Count = 0;

  void Clear();
  // False (nothing added) when the list is full.
  bool Append(const std::string& line);
};

// Names and values; looked up by exact name.
class AsmSymbols {
 public:
  void Clear();
  int Count() const { return static_cast<int>(names_.size()); }
  // Index of the name, or -1.
  int Find(const std::string& name) const;
  // Adds a new name; -1 when the table is full. The caller checks Find first.
  int Add(const std::string& name, int value);
  const std::string& Name(int index) const { return names_[index]; }
  int Value(int index) const { return values_[index]; }
  void SetValue(int index, int value) { values_[index] = value; }

 private:
  std::vector<std::string> names_;
  std::vector<int> values_;
  std::unordered_map<std::string, int> index_;
};

struct BasicVariable {
  std::string Name;   // upper case
  int Type = 1;       // always a byte
  int Address = 0;
};

struct MacroCommand {
  std::string Name;
  std::vector<std::string> Body;  // non-empty lines in file order
};

struct ToolchainState {
  // Assembler (shared with the compiler).
  AsmLines AsmLineList;
  AsmSymbols AsmSymbolTable;
  int CompileMode = 0;
  int ImmediateFlag = 0;
  int AsmPass = 0;              // 1 or 2 while AssembleSource runs, else 0

  // Compiler.
  std::vector<BasicVariable> BasicVariables;
  int NextVariableAddress = 0x18D0;
  int CodePass = 0;             // 1-3 during the code passes, else 0
  int AddressCounter = 0;
  std::string CurrentEntry;     // the statement being compiled, for messages
  bool TooLargeShown = false;

  // Command macro table.
  std::vector<MacroCommand> Macros;

  // Disassembler.
  std::string DisText;
  int DisLength = 1;
  int BranchTarget = 0;
  std::vector<int> DisLabels;
  std::vector<uint8_t> DisLabelMark;   // by address, $0000-$7FFF

  // First message of the current compile or assembly has been shown.
  bool MessageShown = false;
  // Receives the compiler's debug lines when set.
  void (*DebugOutput)(const std::string& line) = nullptr;
};

extern ToolchainState Toolchain;

// Empties every table and clears every flag (the debug receiver stays).
void ResetToolchainState();

// Shows `text` in a message box unless a message was shown already in this
// compile or assembly.
void ToolchainMessage(const std::string& text);
// Starts a new compile or assembly: the next message will be shown.
void BeginToolchainRun();
void ToolchainDebug(const std::string& line);
