// The one-instruction disassembler and the ROM-to-source writer. F11 runs
// `DisassembleRomToAsm`: it asks for a file name, walks the loaded ROM twice
// with the processor's IAR (labels first, then lines) and writes upper-case
// source that the assembler reads back to the same bytes: both use the ROM
// block rule of blocks.h, and an instruction that would break it (cross a
// block's end or run past the ROM's end) is written as a data byte. Relative targets are shown inside the
// instruction's 8 KB page, as the processor reaches them.
#pragma once

#include <string>

// Sets Toolchain.DisText and Toolchain.DisLength for the instruction at IAR.
// The caller puts the "DB" line of the byte there into DisText first; it
// stays for a byte that is no instruction.
void DisassembleAtIar();
// Operand text of the branch to Toolchain.BranchTarget; records the target
// as a label unless the branch is indirect.
std::string BranchOperandText(bool indirect, bool relative, const std::string& relative_text);
void DisassembleRomToAsm();
// The header's file name: the text after the last "/" or backslash ("" without one).
std::string SourceFileName(const std::string& path);
// The writer's text for the loaded ROM, without the dialog and the file
// (CR LF line ends); `file_name` goes into the header.
std::string WriteRomSource(const std::string& file_name);
