// varnoss's ROM export (F11): the loaded ROM as assembler source in its own
// dialect, every number decimal, one line per instruction from $0000 up to
// the ROM size, walked linearly with the processor's IAR. A byte that is no
// instruction becomes a one-byte DB line.
#pragma once

#include <string>

// The instruction at IAR: its text (left as it is, one blank, when the byte is
// no instruction) and its length.
void DisassembleOpcode(std::string& text, int& length);

// The whole file's text (CR LF line ends); walks IAR from 0 and raises a ROM
// size below 1 to 1.
std::string RomAsmText();

// Save dialog, the file, then the early console reset.
void ExportRomAsm();
