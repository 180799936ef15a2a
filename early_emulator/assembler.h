// varnoss's assembler: reads an .asm file (upper case, comments and blanks
// out), assembles it in two passes from $0000 straight into console memory at
// linear addresses, and writes the bytes beside the source as a ROM image.
// Every number is hexadecimal ("$" before or "H" after optional); labels and
// equates resolve by name; DB and DW take lists; the conditions are EQ, GR,
// LS, UN. Unknown lines and names and duplicate names are not reported.
// Its limits are: more than 65,535 lines, 8,191 labels and equates, code past
// $FFFF, a number above $FFFF, an operand longer than 31 characters, and a
// relative or page-zero branch target out of reach. Each stops the assembly
// with a message that names it (and its line); console memory is then left as
// it was and no image is written.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

struct AsmSourceLine {
  std::string Text;   // cleaned: upper case, no comment, no blanks
  int EquFlag = 0;    // "EQU" somewhere in the upper-cased line
  int Number = 0;     // line number in the file, from 1
};

struct EarlyAssemblerState {
  static constexpr int kMaxLines = 65535;
  static constexpr int kMaxSymbols = 8191;
  std::vector<AsmSourceLine> Lines;
  std::vector<std::pair<std::string, int>> Symbols;
  std::unordered_map<std::string, int> SymbolIndex;   // name -> position in Symbols
  int Pass = 1;
  int Address = 0;    // after an assembly: one past the last byte placed
  std::string Error;  // the limit that stopped the last assembly, "" when none
};

extern EarlyAssemblerState EarlyAsm;

// The value of one operand or list item (its low 16 bits).
int ParseAsmValue(const std::string& text);

// Cleans raw source text into `EarlyAsm.Lines` (LF ends a line, CR dropped);
// false, with `EarlyAsm.Error`, when it holds more lines than the list takes.
bool ReadAsmSource(const std::string& source);
// Both passes over `EarlyAsm.Lines` into console memory from $0000; gives the
// number of bytes placed. A limit gives 0 with `EarlyAsm.Error` set and
// console memory as it was.
int AssembleAsmLines();

// The whole job for a file: assemble, then write GAME.bin beside GAME.asm, or
// show "ERROR - Cannot Assemble file!" (with the limit, when one stopped it)
// and write nothing.
void AssembleAsmFile(const std::string& path);
