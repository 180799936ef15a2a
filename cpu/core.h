// Helpers shared by the interpreter's source files (not part of the core's
// interface): the bounded memory read, register selection and CC setting.
#pragma once

#include "cpu/cpu.h"

namespace cpu_core {

// Every read of the core goes through here: masked to 16 bits it stays inside
// the $10001-byte buffer whatever IAR, the stack or an index register hold.
inline int Read(int address) { return ConsoleMemory[address & 0xFFFF]; }

// The `R` slot that register field n (opcode bits 1-0) names in the bank RS selects.
inline int SelectRegister(int opcode) {
  const int n = opcode & 3;
  return (n != 0 && (Cpu.PSL & kPslRS) != 0) ? n + 3 : n;
}

inline int ConditionCode() { return (Cpu.PSL >> 6) & 3; }

// CC from a byte value: 0 zero, 1 positive, 2 negative; other PSL bits kept.
inline void SetCC(int value) {
  const int cc = value == 0 ? kCCZero : ((value & 0x80) != 0 ? kCCNegative : kCCPositive);
  Cpu.PSL = (Cpu.PSL & ~kPslCC) | cc;
}

// Instructions with opcode bit 4 set: branches, returns, status, rotates,
// decimal adjust, input/output and the undefined opcodes of that half.
void ExecuteControl(int opcode);

}  // namespace cpu_core
