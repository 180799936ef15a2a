// The ROM block rule shared by the assembler, the compiler's address count
// and the ROM-to-source writer, so that what one places the others agree on.
// A cartridge fills 4 KB blocks at $0000, $2000 and $4000 (the last runs on
// to $5FFF for a 16 KB image). After an instruction an address that leaves
// fewer than three bytes in the block ($0FFE/$2FFE and up) moves to the next
// block, so no instruction ever crosses a block end; a data byte moves on
// only when the block is full, so data can fill a block to its last byte.
#pragma once

namespace toolchain {

constexpr int kRomEndAddress = 0x6000;   // end of a 16 KB image ($4000 bytes)
constexpr int kMaxRomBytes = 0x4000;

// End (exclusive) of the block that holds `address`.
int BlockEnd(int address);
// The address after an instruction whose bytes end at `end` (exclusive).
int AfterInstruction(int end);
// The address after a data byte that ends at `end`.
int AfterData(int end);
// Where an item of `length` bytes that would start at `address` goes: an
// instruction that would cross its block's end starts the next block.
int ItemStart(int address, int length, bool data);
// True when an instruction at `address` of `length` bytes can be written so
// that the assembler places the next item right after it: it neither crosses
// nor ends in the last two bytes of its block.
bool InstructionFitsBlock(int address, int length);
// ROM image offset of a console address, and back.
int RomOffset(int address);
int RomAddress(int offset);

}  // namespace toolchain
