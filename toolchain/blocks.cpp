/*
 * Does plain address arithmetic without any state, so an item is placed alike for whoever asks;
 * RomOffset takes out the holes at $1000 and $3000 that RomAddress puts back.
 */
#include "toolchain/blocks.h"

namespace toolchain {

int BlockEnd(int address) {
  if (address < 0x1000) return 0x1000;
  if (address >= 0x2000 && address < 0x3000) return 0x3000;
  if (address >= 0x4000) return kRomEndAddress;
  return address < 0x2000 ? 0x2000 : 0x4000;   // inside a hole: its end
}

int AfterItem(int end) {
  if (end == 0x1000) return 0x2000;
  if (end == 0x3000) return 0x4000;
  return end;
}

int ItemStart(int address, int length, bool data) {
  if (data || address >= 0x4000) return address;
  if (address + length > BlockEnd(address)) return address < 0x1000 ? 0x2000 : 0x4000;
  return address;
}

bool InstructionFitsBlock(int address, int length) { return address + length <= BlockEnd(address); }

// An address inside a hole gives the end of the block before it: $1800 becomes $1000, just as
// $2000 does.
int RomOffset(int address) {
  if (address < 0x1000) return address;
  if (address < 0x2000) return 0x1000;
  if (address < 0x3000) return address - 0x1000;
  if (address < 0x4000) return 0x2000;
  return address - 0x2000;
}

int RomAddress(int offset) {
  if (offset < 0x1000) return offset;
  if (offset < 0x2000) return offset + 0x1000;
  return offset + 0x2000;
}

}  // namespace toolchain
