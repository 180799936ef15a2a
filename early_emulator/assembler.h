// varnoss's assembler: reads an .asm file (upper case, comments and blanks
// out), assembles it in two passes from $0000 straight into console memory at
// linear addresses, and writes the bytes beside the source as a ROM image.
// Every number is hexadecimal ("$" before or "H" after optional); labels and
// equates resolve by name; DB and DW take lists; the conditions are EQ, GR,
// LS, UN. Unknown lines, duplicate names and out-of-reach branches are not
// reported. Stores stay inside console memory whatever the source holds.
#pragma once

#include <string>
#include <vector>

struct AsmSourceLine {
  std::string Text;   // cleaned: upper case, no comment, no blanks
  int EquFlag = 0;    // "EQU" somewhere in the upper-cased line
};

struct EarlyAssemblerState {
  static constexpr int kMaxLines = 65535;
  static constexpr int kMaxSymbols = 8191;
  std::vector<AsmSourceLine> Lines;
  std::vector<std::pair<std::string, int>> Symbols;
  int Address = 0;    // after an assembly: one past the last byte placed
};

extern EarlyAssemblerState EarlyAsm;

// The value of one operand or list item.
int ParseAsmValue(const std::string& text);

// Cleans raw source text into `EarlyAsm.Lines` (LF ends a line, CR dropped).
void ReadAsmSource(const std::string& source);
// Both passes over `EarlyAsm.Lines` into console memory from $0000; gives the
// number of bytes placed.
int AssembleAsmLines();

// The whole job for a file: assemble, then write GAME.bin beside GAME.asm, or
// show "ERROR - Cannot Assemble file!" when nothing was assembled.
void AssembleAsmFile(const std::string& path);
