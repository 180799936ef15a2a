// The ROM block rule shared by the assembler, the compiler's address count
// and the ROM-to-source writer, so that what one places the others agree on.
// A cartridge fills 4 KB blocks at $0000, $2000 and $4000 (the last runs on
// to $5FFF for a 16 KB image). An item moves on to the next block only when
// its block is full or when it is an instruction that would cross the block's
// end, so instructions and data alike can fill a block to its last byte and
// no instruction ever crosses a block end.
#pragma once

namespace toolchain {

constexpr int kRomEndAddress = 0x6000;   // end of a 16 KB image ($4000 bytes)
constexpr int kMaxRomBytes = 0x4000;

// End (exclusive) of the block that holds `address`.
int BlockEnd(int address);
// The address after an item whose bytes end at `end` (exclusive): the next
// block's start when the block is full.
int AfterItem(int end);
// Where an item of `length` bytes that would start at `address` goes: an
// instruction that would cross its block's end starts the next block.
int ItemStart(int address, int length, bool data);
// True when an instruction at `address` of `length` bytes stays inside its
// block, so the assembler places it there.
bool InstructionFitsBlock(int address, int length);
// ROM image offset of a console address, and back.
int RomOffset(int address);
int RomAddress(int offset);

}  // namespace toolchain
