// The assembler into console memory. `LoadAsmSource` reads an .asm file into
// `AsmLineList` (upper case); the compiler fills the same list itself. Then
// `AssembleSource` cleans the lines (comments and blanks out), walks them
// twice from $0000 — labels and equates are collected in pass 1, bytes are
// written in both passes — and places code in the 4 KB ROM blocks by the
// rule of blocks.h. `EvalOperand` reads one operand for the assembler and the
// compiler. Every error is reported (first one per run, see toolchain.h);
// nothing is written outside a 16 KB ROM image's addresses.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace toolchain {

enum class Rel : uint8_t { No, Yes, PageZero };

struct MnemonicRow {
  const char* Name;
  uint8_t Base;
  uint8_t Length;
  Rel Kind;
};

extern const std::array<MnemonicRow, 75> MnemonicTable;

// The row whose name begins the cleaned line, or nullptr.
const MnemonicRow* FindMnemonic(std::string_view cleaned);
// The line without its comment, blanks and TABs.
std::string CleanAsmLine(std::string_view line);
// For a cleaned line that is an equate: the position of its last "EQU";
// std::string::npos otherwise. An equate holds "EQU" after a plain name.
size_t EquatePosition(std::string_view cleaned);
// Bytes the assembler places for the line (0 for labels, equates, comments
// and unknown lines); `data` tells a DB line from an instruction.
int AsmItemLength(std::string_view line, bool& data);

}  // namespace toolchain

void LoadAsmSource(const std::string& path);
void AssembleSource();
int EvalOperand(const std::string& text);
