// Helpers shared by the interpreter's source files (not part of the core's
// interface): the bounded memory read, register selection, CC setting,
// operand and branch address forming, the return stack and the holds. All
// inline, so that each opcode's handler compiles to straight-line code; the
// `Early` parameter selects varnoss's earlier form of the core.
#pragma once

#include "cpu/cpu.h"

namespace cpu_core {

constexpr int kPage = console::kPageSize;

// Every read of the core goes through here: masked to 16 bits it stays inside
// the $10001-byte buffer whatever IAR, the stack or an index register hold.
[[gnu::always_inline]] inline int Read(int address) { return ConsoleMemory[address & 0xFFFF]; }

// The `R` slot that register field n (opcode bits 1-0) names in the bank RS selects.
[[gnu::always_inline]] inline int SelectRegister(int opcode) {
  const int n = opcode & 3;
  return (n != 0 && (Cpu.PSL & kPslRS) != 0) ? n + 3 : n;
}

[[gnu::always_inline]] inline int ConditionCode() { return (Cpu.PSL >> 6) & 3; }

// CC from a byte value: 0 zero, 1 positive, 2 negative; other PSL bits kept.
[[gnu::always_inline]] inline void SetCC(int value) {
  const int cc = value == 0 ? kCCZero : ((value & 0x80) != 0 ? kCCNegative : kCCPositive);
  Cpu.PSL = (Cpu.PSL & ~kPslCC) | cc;
}

[[gnu::always_inline]] inline bool SingleStepping() {
  const CpuHoldFlags* f = CpuHost.Flags;
  return f != nullptr && f->SingleStep == 1;
}

// A line for the program's log.
void Log(const char* text);
// "ERR:Write address=..." for a store the write rule drops.
void LogUnmapped(int address);

// A store of emulated code, under the console's write rule.
template <bool Early>
[[gnu::always_inline]] inline void StoreAt(int address, int value) {
  if (address >= console::kWritableFirst && address <= console::kWritableLast) {
    ConsoleMemory[address] = static_cast<uint8_t>(value);
  } else if constexpr (!Early) {
    LogUnmapped(address);
  }
}

[[gnu::always_inline]] inline int PageBase() { return (Cpu.Page & 3) * kPage; }

// Steps 1-3 of absolute operand forming: page, then one level of indirection.
[[gnu::always_inline]] inline int AbsoluteAddress(int b1) {
  int ea = (b1 & 0x1F) * 256 + Read(Cpu.IAR + 2);
  if (Cpu.Page > 0) ea += PageBase();
  if ((b1 & 0x80) != 0) {
    ea &= 0x7FFF;
    ea = (Read(ea) & 0x7F) * 256 + Read(ea + 1);
  }
  return ea & 0x7FFF;
}

// The data operand address of the relative-mode instruction at IAR.
[[gnu::always_inline]] inline int RelativeAddress() {
  const int d = Read(Cpu.IAR + 1);
  int a = Cpu.IAR + 2 + DisplacementTable[d];
  const int base = PageBase();
  if (a < base) {
    a += kPage;
  } else if (a >= base + kPage) {
    a -= kPage;
  }
  if ((d & 0x80) != 0) a = (Read(a) & 0x7F) * 256 + Read(a + 1);
  return a & 0x7FFF;
}

// The data byte of the absolute-mode instruction at IAR, after index and
// indirect handling; an indexed operand makes R0 the destination.
[[gnu::always_inline]] inline int AbsoluteOperand() {
  const int b1 = Read(Cpu.IAR + 1);
  const int ea = AbsoluteAddress(b1);
  const int index = b1 & 0x60;
  if (index == 0x00) {
    const int value = Read(ea);
    // A plain absolute read of the sprite collision register clears it.
    if (ea == console::kSpriteCharacterCollisions)
      ConsoleMemory[console::kSpriteCharacterCollisions] = 0xFF;
    return value;
  }
  int& rn = Cpu.R[Cpu.RegIndex];
  if (index == 0x20) {
    rn = (rn + 1) & 0xFF;
  } else if (index == 0x40) {
    rn = (rn - 1) & 0xFF;
  }
  const int value = Read(ea + rn);
  Cpu.RegIndex = 0;
  return value;
}

// Return-address stack of eight entries; SP is PSU bits 0-2 and wraps silently.
[[gnu::always_inline]] inline void Push(int length) {
  const int sp = ((Cpu.PSU & kPsuStackPointer) + 1) & kPsuStackPointer;
  Cpu.PSU = (Cpu.PSU & ~kPsuStackPointer) | sp;
  Cpu.RAS[sp] = Cpu.IAR + length;
  Cpu.OperandLength = 0;
}

[[gnu::always_inline]] inline void Pull() {
  const int sp = Cpu.PSU & kPsuStackPointer;
  Cpu.IAR = Cpu.RAS[sp];
  Cpu.Page = (Cpu.IAR >> 13) & 3;
  Cpu.PSU = (Cpu.PSU & ~kPsuStackPointer) | ((sp - 1) & kPsuStackPointer);
  Cpu.OperandLength = 0;
}

// Target of the two-byte branch at IAR, with the single-step skip out of a
// polling loop (morva's core only).
template <bool Early>
[[gnu::always_inline]] inline void RelativeBranch() {
  const int d = Read(Cpu.IAR + 1);
  int t = Cpu.IAR + 2 + DisplacementTable[d];
  // Step out of a polling loop; an indirect branch's t is its pointer, not its target.
  if constexpr (!Early) {
    if (t == Cpu.IAR - 2 && (d & 0x80) == 0 && SingleStepping()) t = Cpu.IAR + 2;
  }
  const int base = (Cpu.Page & 3) * kPage;
  if (t < base) {
    t += kPage;
  } else if (t >= base + kPage) {
    t -= kPage;
  }
  if ((d & 0x80) != 0) {
    const int h = Read(t);
    Cpu.Page = (h >> 5) & 3;
    t = (h & 0x7F) * 256 + Read(t + 1);
  }
  Cpu.IAR = t & 0x7FFF;
  Cpu.OperandLength = 0;
}

// Target of the three-byte branch at IAR; a direct branch to its own address
// steps past itself when `escapeSelfBranch` is set.
[[gnu::always_inline]] inline void AbsoluteBranch(bool escapeSelfBranch) {
  const int s = Cpu.IAR;
  const int h = Read(Cpu.IAR + 1);
  const int t = (h & 0x7F) * 256 + Read(Cpu.IAR + 2);
  Cpu.OperandLength = 0;
  if ((h & 0x80) != 0) {
    const int h2 = Read(t);
    Cpu.Page = (h2 >> 5) & 3;
    Cpu.IAR = ((h2 & 0x7F) * 256 + Read(t + 1)) & 0x7FFF;
    return;
  }
  Cpu.IAR = t;
  if (Cpu.IAR == s && escapeSelfBranch) {  // branch to itself: step past it
    Log("ERR:CPU forced out of recusive loop");
    Log("        by software");
    Cpu.IAR += 3;
  }
  Cpu.IAR &= 0x7FFF;
  Cpu.Page = (h >> 5) & 3;
}

}  // namespace cpu_core
