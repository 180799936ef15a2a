// varnoss's ROM export (F11): the loaded ROM as assembler source in its own
// dialect, one line per instruction from the ROM's first byte up to the ROM
// size, walked in file order with the processor's IAR. Numbers are written as
// "$" hexadecimal, the form the assembler reads, with index modes, indirect
// bits and branch targets spelled out, so the source assembles back to the
// same bytes. A byte that is no instruction, or whose operands would run past
// the end of the ROM, becomes a one-byte DB line.
#pragma once

#include <string>

// Where the loaded program's bytes lie in console memory: as the ROM loader
// places an image (4 KB blocks at $0000, $2000, $4000 on), or one after
// another from $0000 as the assembler puts them.
enum class RomPlacement { Blocks, Linear };
extern RomPlacement LoadedRomPlacement;

// The console address that holds byte `offset` of the loaded program.
int RomByteAddress(int offset);

// The instruction at IAR: its text (left as it is, one blank, when the byte is
// no instruction) and its length.
void DisassembleOpcode(std::string& text, int& length);

// The whole file's text (CR LF line ends); walks IAR from 0 and raises a ROM
// size below 1 to 1.
std::string RomAsmText();

// Save dialog, the file (a failed write is shown), then the early console reset.
void ExportRomAsm();
