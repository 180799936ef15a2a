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
template <typename S>
[[gnu::always_inline]] inline int SelectRegister(S& s, int opcode) {
  const int n = opcode & 3;
  return n + 3 * ((n != 0) & ((s.PSL & kPslRS) != 0));
}

template <typename S>
[[gnu::always_inline]] inline int ConditionCode(S& s) { return (s.PSL >> 6) & 3; }

// CC from a byte value: 0 zero, 1 positive, 2 negative; other PSL bits kept.
template <typename S>
[[gnu::always_inline]] inline void SetCC(S& s, int value) {
  // kCCZero, else kCCPositive shifted into kCCNegative by bit 7.
  const int cc = (value != 0) * (kCCPositive << ((value >> 7) & 1));
  s.PSL = (s.PSL & ~kPslCC) | cc;
}

[[gnu::always_inline]] inline bool SingleStepping() {
  const CpuHoldFlags* f = CpuHost.Flags;
  return f != nullptr && f->SingleStep == 1;
}

// A line for the program's log.
void Log(const char* text);
// "ERR:Write address=..." for a store the write rule drops.
void LogUnmapped(int address);

// The same from an instruction running on registers `s`, which may be a
// working copy of `Cpu`: the line carries IAR as the instruction has it.
template <typename S>
inline void Log(const S& s, const char* text) {
  Cpu.IAR = s.IAR;
  Log(text);
}
template <typename S>
inline void LogUnmapped(const S& s, int address) {
  Cpu.IAR = s.IAR;
  LogUnmapped(address);
}

// A store of emulated code, under the console's write rule.
template <bool Early, typename S>
[[gnu::always_inline]] inline void StoreAt(S& s, int address, int value) {
  if (address >= console::kWritableFirst && address <= console::kWritableLast) {
    ConsoleMemory[address] = static_cast<uint8_t>(value);
  } else if constexpr (!Early) {
    LogUnmapped(s, address);
  }
}

template <typename S>
[[gnu::always_inline]] inline int PageBase(S& s) { return (s.Page & 3) * kPage; }

// Steps 1-3 of absolute operand forming: page, then one level of indirection.
template <typename S>
[[gnu::always_inline]] inline int AbsoluteAddress(S& s, int b1) {
  int ea = (b1 & 0x1F) * 256 + Read(s.IAR + 2);
  if (s.Page > 0) ea += PageBase(s);
  if ((b1 & 0x80) != 0) {
    ea &= 0x7FFF;
    ea = (Read(ea) & 0x7F) * 256 + Read(ea + 1);
  }
  return ea & 0x7FFF;
}

// The data operand address of the relative-mode instruction at IAR.
template <typename S>
[[gnu::always_inline]] inline int RelativeAddress(S& s) {
  const int d = Read(s.IAR + 1);
  int a = s.IAR + 2 + DisplacementTable[d];
  const int base = PageBase(s);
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
template <typename S>
[[gnu::always_inline]] inline int AbsoluteOperand(S& s) {
  const int b1 = Read(s.IAR + 1);
  const int ea = AbsoluteAddress(s, b1);
  const int index = b1 & 0x60;
  if (index == 0x00) {
    const int value = Read(ea);
    // A plain absolute read of the sprite collision register clears it.
    if (ea == console::kSpriteCharacterCollisions)
      ConsoleMemory[console::kSpriteCharacterCollisions] = 0xFF;
    return value;
  }
  int& rn = s.R[s.RegIndex];
  if (index == 0x20) {
    rn = (rn + 1) & 0xFF;
  } else if (index == 0x40) {
    rn = (rn - 1) & 0xFF;
  }
  const int value = Read(ea + rn);
  s.RegIndex = 0;
  return value;
}

// Return-address stack of eight entries; SP is PSU bits 0-2 and wraps silently.
template <typename S>
[[gnu::always_inline]] inline void Push(S& s, int length) {
  const int sp = ((s.PSU & kPsuStackPointer) + 1) & kPsuStackPointer;
  s.PSU = (s.PSU & ~kPsuStackPointer) | sp;
  s.RAS[sp] = s.IAR + length;
  s.OperandLength = 0;
}

template <typename S>
[[gnu::always_inline]] inline void Pull(S& s) {
  const int sp = s.PSU & kPsuStackPointer;
  s.IAR = s.RAS[sp];
  s.Page = (s.IAR >> 13) & 3;
  s.PSU = (s.PSU & ~kPsuStackPointer) | ((sp - 1) & kPsuStackPointer);
  s.OperandLength = 0;
}

// Target of the two-byte branch at IAR, with the single-step skip out of a
// polling loop (morva's core only).
template <bool Early, typename S>
[[gnu::always_inline]] inline void RelativeBranch(S& s) {
  const int d = Read(s.IAR + 1);
  int t = s.IAR + 2 + DisplacementTable[d];
  // Step out of a polling loop; an indirect branch's t is its pointer, not its target.
  if constexpr (!Early) {
    if (t == s.IAR - 2 && (d & 0x80) == 0 && SingleStepping()) t = s.IAR + 2;
  }
  const int base = (s.Page & 3) * kPage;
  if (t < base) {
    t += kPage;
  } else if (t >= base + kPage) {
    t -= kPage;
  }
  if ((d & 0x80) != 0) {
    const int h = Read(t);
    s.Page = (h >> 5) & 3;
    t = (h & 0x7F) * 256 + Read(t + 1);
  }
  s.IAR = t & 0x7FFF;
  s.OperandLength = 0;
}

// Target of the three-byte branch at IAR; a direct branch to its own address
// steps past itself when `escapeSelfBranch` is set.
template <typename S>
[[gnu::always_inline]] inline void AbsoluteBranch(S& s, bool escapeSelfBranch) {
  const int own = s.IAR;
  const int h = Read(s.IAR + 1);
  const int t = (h & 0x7F) * 256 + Read(s.IAR + 2);
  s.OperandLength = 0;
  if ((h & 0x80) != 0) {
    const int h2 = Read(t);
    s.Page = (h2 >> 5) & 3;
    s.IAR = ((h2 & 0x7F) * 256 + Read(t + 1)) & 0x7FFF;
    return;
  }
  s.IAR = t;
  if (s.IAR == own && escapeSelfBranch) {  // branch to itself: step past it
    Log(s, "ERR:CPU forced out of recusive loop");
    Log(s, "        by software");
    s.IAR += 3;
  }
  s.IAR &= 0x7FFF;
  s.Page = (h >> 5) & 3;
}

}  // namespace cpu_core
