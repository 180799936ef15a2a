// Opcodes with bit 4 set: branches and calls, returns, the program-status
// instructions, rotates, decimal adjust, input/output (the console has no
// ports) and the undefined opcodes of that half. One handler per opcode,
// `Control<Early, Op>`, inlined into the interpreter's dispatch (execute.cpp).
#pragma once

#include "cpu/core.h"

namespace cpu_core {

[[gnu::always_inline]] inline void Advance(int length) {
  Cpu.OperandLength = length;
  Cpu.IAR += length;
}

[[gnu::always_inline]] inline bool ConditionMet(int c) { return c == 3 || c == ConditionCode(); }

// Bit 2 of a branch opcode: 0 two-byte relative, 1 three-byte absolute.
template <bool Early, int Op>
[[gnu::always_inline]] inline void Branch() {
  if constexpr ((Op & 0x04) != 0) {
    AbsoluteBranch(!Early);
  } else {
    RelativeBranch<Early>();
  }
}

template <bool Early, int Op>
[[gnu::always_inline]] inline void BranchIf(bool taken) {
  if (taken) {
    Branch<Early, Op>();
  } else {
    Advance((Op & 0x04) != 0 ? 3 : 2);
  }
}

template <bool Early, int Op>
[[gnu::always_inline]] inline void CallIf(bool taken) {
  constexpr int length = (Op & 0x04) != 0 ? 3 : 2;
  if (taken) {
    Push(length);
    Branch<Early, Op>();
  } else {
    Advance(length);
  }
}

// ZBRR: page zero, displacement as an absolute address 0..63 or $1FC0-$1FFF.
[[gnu::always_inline]] inline void ZeroBranch() {
  Cpu.Page = 0;
  const int d = Read(Cpu.IAR + 1);
  int t = DisplacementTable[d];
  if (t < 0) t += kPage;
  if ((d & 0x80) != 0) {
    const int h = Read(t);
    Cpu.Page = (h >> 5) & 3;
    t = (h & 0x7F) * 256 + Read(t + 1);
  }
  Cpu.IAR = t;
  Cpu.OperandLength = 0;
}

// BXA: absolute branch plus R3 of the selected bank. With R3 above 0 a base
// equal to the branch's own address is no branch to itself: no escape then.
template <bool Early>
[[gnu::always_inline]] inline void IndexedBranch() {
  const int r3 = Cpu.R[SelectRegister(3)];
  AbsoluteBranch(r3 == 0 && !Early);
  Cpu.IAR += r3;
}

// LPSU, CPSU, PPSU: bits 4-3 always set, Flag output follows, Sense can be set
// but not cleared.
[[gnu::always_inline]] inline void StorePsu(int value) {
  const int sense = Cpu.PSU & kPsuSense;
  Cpu.PSU = (value | kPsuAlwaysSet) & 0xFF;
  Cpu.FlagOut = (Cpu.PSU >> 6) & 1;
  Cpu.PSU |= sense;
}

[[gnu::always_inline]] inline void TestMask(int value, int mask) {
  Cpu.PSL = (Cpu.PSL & ~kPslCC) | ((value & mask) == mask ? kCCZero : kCCNegative);
}

[[gnu::always_inline]] inline void RotateRight(int& r) {
  const int o = r;
  int psl = Cpu.PSL;
  int n;
  if ((psl & kPslWC) != 0) {
    n = (o >> 1) | ((psl & kPslC) << 7);
    psl = (psl & ~(kPslC | kPslIDC)) | (o & 1) | (n & kPslIDC);  // IDC := bit 5 of n
  } else {
    n = (o >> 1) | ((o & 1) << 7);
  }
  if (((n ^ o) & 0x80) != 0) psl |= kPslOVF;
  Cpu.PSL = psl;
  r = n;
  SetCC(n);
}

[[gnu::always_inline]] inline void RotateLeft(int& r) {
  const int o = r;
  int psl = Cpu.PSL;
  int n;
  if ((psl & kPslWC) != 0) {
    n = ((o << 1) & 0xFF) | (psl & kPslC);
    psl = (psl & ~(kPslC | kPslIDC)) | ((o >> 7) & 1) | (n & kPslIDC);
  } else {
    n = ((o << 1) & 0xFF) | ((o >> 7) & 1);
  }
  if (((n ^ o) & 0x80) != 0) psl |= kPslOVF;
  Cpu.PSL = psl;
  r = n;
  SetCC(n);
}

[[gnu::always_inline]] inline void DecimalAdjust(int& r) {
  int hi = (r >> 4) & 0xF;
  int lo = r & 0xF;
  if ((Cpu.PSL & kPslC) == 0) hi += 10;
  if ((Cpu.PSL & kPslIDC) == 0) lo += 10;
  hi &= 0xF;
  if (hi > 9) hi -= 10;
  lo &= 0xF;
  if (lo > 9) lo -= 10;
  r = hi * 16 + lo;
  SetCC(r);
}

[[gnu::always_inline]] inline void ClearRegister(int& r, int length) {
  r = 0;
  SetCC(0);
  Advance(length);
}

template <bool Early>
[[gnu::always_inline]] inline void Undefined() {
  if constexpr (!Early) Log("ERR:Undefined CPU op code");
  Advance(1);
}

template <bool Early, int Op>
[[gnu::always_inline]] inline void Control() {
  static_assert((Op & 0x10) != 0);
  constexpr int c = Op & 3;       // condition, or register field
  constexpr int row = Op & 0xF0;
  constexpr int low = Op & 0x0F;  // 0-3, 4-7, 8-B or C-F within the row
  int& rn = Cpu.R[Cpu.RegIndex];

  if constexpr (Op == 0x10 || Op == 0x11 || Op == 0xB6 || Op == 0xB7) {
    Undefined<Early>();
  } else if constexpr (Op == 0x90 || Op == 0x91) {
    Advance(1);
  } else if constexpr (Op == 0x12) {  // SPSU
    Cpu.PSU |= kPsuAlwaysSet;
    Cpu.R[0] = Cpu.PSU;
    Cpu.FlagOut = (Cpu.PSU >> 6) & 1;
    Advance(1);
  } else if constexpr (Op == 0x13) {  // SPSL
    Cpu.R[0] = Cpu.PSL;
    Advance(1);
  } else if constexpr (Op == 0x92) {  // LPSU
    StorePsu(Cpu.R[0]);
    Advance(1);
  } else if constexpr (Op == 0x93) {  // LPSL
    Cpu.PSL = Cpu.R[0];
    Advance(1);
  } else if constexpr (Op == 0x74) {  // CPSU
    StorePsu(Cpu.PSU & ~Read(Cpu.IAR + 1));
    Advance(2);
  } else if constexpr (Op == 0x75) {  // CPSL
    Cpu.PSL &= ~Read(Cpu.IAR + 1);
    Advance(2);
  } else if constexpr (Op == 0x76) {  // PPSU
    StorePsu(Cpu.PSU | Read(Cpu.IAR + 1));
    Advance(2);
  } else if constexpr (Op == 0x77) {  // PPSL
    Cpu.PSL |= Read(Cpu.IAR + 1);
    Advance(2);
  } else if constexpr (Op == 0xB4) {  // TPSU
    Cpu.PSU |= kPsuAlwaysSet;
    TestMask(Cpu.PSU, Read(Cpu.IAR + 1));
    Advance(2);
  } else if constexpr (Op == 0xB5) {  // TPSL
    TestMask(Cpu.PSL, Read(Cpu.IAR + 1));
    Advance(2);
  } else if constexpr (row == 0xF0 && low >= 4 && low < 8) {  // TMI
    TestMask(rn, Read(Cpu.IAR + 1));
    Advance(2);
  } else if constexpr ((row == 0x10 || row == 0x30) && low >= 4 && low < 8) {  // RETC, RETE
    Advance(1);
    if (ConditionMet(c)) Pull();
  } else if constexpr (row == 0x10 && low >= 8) {  // BCTR, BCTA
    BranchIf<Early, Op>(ConditionMet(c));
  } else if constexpr (row == 0x30 && low >= 8) {  // BSTR, BSTA
    CallIf<Early, Op>(ConditionMet(c));
  } else if constexpr (row == 0x50 && low >= 8) {  // BRNR, BRNA
    BranchIf<Early, Op>(rn != 0);
  } else if constexpr (row == 0x70 && low >= 8) {  // BSNR, BSNA
    CallIf<Early, Op>(rn != 0);
  } else if constexpr (Op == 0x9B) {  // ZBRR
    ZeroBranch();
  } else if constexpr (Op == 0xBB) {  // ZBSR
    Push(2);
    ZeroBranch();
  } else if constexpr (Op == 0x9F) {  // BXA
    IndexedBranch<Early>();
  } else if constexpr (Op == 0xBF) {  // BSXA
    Push(3);
    IndexedBranch<Early>();
  } else if constexpr (row == 0x90 && low >= 8) {  // BCFR, BCFA
    BranchIf<Early, Op>(c != ConditionCode());
  } else if constexpr (row == 0xB0 && low >= 8) {  // BSFR, BSFA
    CallIf<Early, Op>(c != ConditionCode());
  } else if constexpr (row == 0xD0 && low >= 8) {  // BIRR, BIRA
    rn = (rn + 1) & 0xFF;
    BranchIf<Early, Op>(rn != 0);
  } else if constexpr (row == 0xF0 && low >= 8) {  // BDRR, BDRA
    rn = (rn - 1) & 0xFF;
    BranchIf<Early, Op>(rn != 0);
  } else if constexpr (row == 0x50 && low < 4) {  // RRR
    RotateRight(rn);
    Advance(1);
  } else if constexpr (row == 0xD0 && low < 4) {  // RRL
    RotateLeft(rn);
    Advance(1);
  } else if constexpr (row == 0x90 && low >= 4 && low < 8) {  // DAR
    DecimalAdjust(rn);
    Advance(1);
  } else if constexpr (row == 0x30 && low < 4) {  // REDC
    ClearRegister(rn, 1);
  } else if constexpr (row == 0x70 && low < 4) {  // REDD; the early core changes nothing but IAR
    if constexpr (Early) {
      Advance(1);
    } else {
      ClearRegister(rn, 1);
    }
  } else if constexpr (row == 0x50 && low >= 4 && low < 8) {  // REDE
    ClearRegister(rn, 2);
  } else if constexpr ((row == 0xB0 || row == 0xF0) && low < 4) {  // WRTC, WRTD
    Advance(1);
  } else if constexpr (row == 0xD0 && low >= 4 && low < 8) {  // WRTE
    Advance(2);
  } else {
    static_assert(Op < 0, "every opcode with bit 4 set has its handler");
  }
}

}  // namespace cpu_core
