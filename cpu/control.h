// Opcodes with bit 4 set: branches and calls, returns, the program-status
// instructions, rotates, decimal adjust, input/output (the console has no
// ports) and the undefined opcodes of that half. One handler per opcode,
// `Control<Early, Op>`, inlined into the interpreter's dispatch (execute.cpp).
#pragma once

#include "cpu/core.h"

namespace cpu_core {

template <typename S>
[[gnu::always_inline]] inline void Advance(S& s, int length) {
  s.OperandLength = length;
  s.IAR += length;
}

template <typename S>
[[gnu::always_inline]] inline bool ConditionMet(S& s, int c) { return c == 3 || c == ConditionCode(s); }

// Bit 2 of a branch opcode: 0 two-byte relative, 1 three-byte absolute.
template <bool Early, int Op, typename S>
[[gnu::always_inline]] inline void Branch(S& s) {
  if constexpr ((Op & 0x04) != 0) {
    AbsoluteBranch(s, !Early);
  } else {
    RelativeBranch<Early>(s);
  }
}

template <bool Early, int Op, typename S>
[[gnu::always_inline]] inline void BranchIf(S& s, bool taken) {
  if (taken) {
    Branch<Early, Op>(s);
  } else {
    Advance(s, (Op & 0x04) != 0 ? 3 : 2);
  }
}

template <bool Early, int Op, typename S>
[[gnu::always_inline]] inline void CallIf(S& s, bool taken) {
  constexpr int length = (Op & 0x04) != 0 ? 3 : 2;
  if (taken) {
    Push(s, length);
    Branch<Early, Op>(s);
  } else {
    Advance(s, length);
  }
}

// ZBRR: page zero, displacement as an absolute address 0..63 or $1FC0-$1FFF.
template <typename S>
[[gnu::always_inline]] inline void ZeroBranch(S& s) {
  s.Page = 0;
  const int d = Read(s.IAR + 1);
  int t = DisplacementTable[d];
  if (t < 0) t += kPage;
  if ((d & 0x80) != 0) {
    const int h = Read(t);
    s.Page = (h >> 5) & 3;
    t = (h & 0x7F) * 256 + Read(t + 1);
  }
  s.IAR = t;
  s.OperandLength = 0;
}

// BXA: absolute branch plus R3 of the selected bank. With R3 above 0 a base
// equal to the branch's own address is no branch to itself: no escape then.
template <bool Early, typename S>
[[gnu::always_inline]] inline void IndexedBranch(S& s) {
  const int r3 = s.R[SelectRegister(s, 3)];
  AbsoluteBranch(s, r3 == 0 && !Early);
  s.IAR += r3;
}

// LPSU, CPSU, PPSU: bits 4-3 always set, Flag output follows, Sense can be set
// but not cleared.
template <typename S>
[[gnu::always_inline]] inline void StorePsu(S& s, int value) {
  const int sense = s.PSU & kPsuSense;
  s.PSU = (value | kPsuAlwaysSet) & 0xFF;
  s.FlagOut = (s.PSU >> 6) & 1;
  s.PSU |= sense;
}

template <typename S>
[[gnu::always_inline]] inline void TestMask(S& s, int value, int mask) {
  s.PSL = (s.PSL & ~kPslCC) | ((value & mask) == mask ? kCCZero : kCCNegative);
}

template <typename S>
[[gnu::always_inline]] inline void RotateRight(S& s, int& r) {
  const int o = r;
  int psl = s.PSL;
  int n;
  if ((psl & kPslWC) != 0) {
    n = (o >> 1) | ((psl & kPslC) << 7);
    psl = (psl & ~(kPslC | kPslIDC)) | (o & 1) | (n & kPslIDC);  // IDC := bit 5 of n
  } else {
    n = (o >> 1) | ((o & 1) << 7);
  }
  if (((n ^ o) & 0x80) != 0) psl |= kPslOVF;
  s.PSL = psl;
  r = n;
  SetCC(s, n);
}

template <typename S>
[[gnu::always_inline]] inline void RotateLeft(S& s, int& r) {
  const int o = r;
  int psl = s.PSL;
  int n;
  if ((psl & kPslWC) != 0) {
    n = ((o << 1) & 0xFF) | (psl & kPslC);
    psl = (psl & ~(kPslC | kPslIDC)) | ((o >> 7) & 1) | (n & kPslIDC);
  } else {
    n = ((o << 1) & 0xFF) | ((o >> 7) & 1);
  }
  if (((n ^ o) & 0x80) != 0) psl |= kPslOVF;
  s.PSL = psl;
  r = n;
  SetCC(s, n);
}

template <typename S>
[[gnu::always_inline]] inline void DecimalAdjust(S& s, int& r) {
  int hi = (r >> 4) & 0xF;
  int lo = r & 0xF;
  if ((s.PSL & kPslC) == 0) hi += 10;
  if ((s.PSL & kPslIDC) == 0) lo += 10;
  hi &= 0xF;
  if (hi > 9) hi -= 10;
  lo &= 0xF;
  if (lo > 9) lo -= 10;
  r = hi * 16 + lo;
  SetCC(s, r);
}

template <typename S>
[[gnu::always_inline]] inline void ClearRegister(S& s, int& r, int length) {
  r = 0;
  SetCC(s, 0);
  Advance(s, length);
}

template <bool Early, typename S>
[[gnu::always_inline]] inline void Undefined(S& s) {
  if constexpr (!Early) Log(s, "ERR:Undefined CPU op code");
  Advance(s, 1);
}

template <bool Early, int Op, typename S>
[[gnu::always_inline]] inline void Control(S& s) {
  static_assert((Op & 0x10) != 0);
  constexpr int c = Op & 3;       // condition, or register field
  constexpr int row = Op & 0xF0;
  constexpr int low = Op & 0x0F;  // 0-3, 4-7, 8-B or C-F within the row
  int& rn = s.R[s.RegIndex];

  if constexpr (Op == 0x10 || Op == 0x11 || Op == 0xB6 || Op == 0xB7) {
    Undefined<Early>(s);
  } else if constexpr (Op == 0x90 || Op == 0x91) {
    Advance(s, 1);
  } else if constexpr (Op == 0x12) {  // SPSU
    s.PSU |= kPsuAlwaysSet;
    s.R[0] = s.PSU;
    s.FlagOut = (s.PSU >> 6) & 1;
    Advance(s, 1);
  } else if constexpr (Op == 0x13) {  // SPSL
    s.R[0] = s.PSL;
    Advance(s, 1);
  } else if constexpr (Op == 0x92) {  // LPSU
    StorePsu(s, s.R[0]);
    Advance(s, 1);
  } else if constexpr (Op == 0x93) {  // LPSL
    s.PSL = s.R[0];
    Advance(s, 1);
  } else if constexpr (Op == 0x74) {  // CPSU
    StorePsu(s, s.PSU & ~Read(s.IAR + 1));
    Advance(s, 2);
  } else if constexpr (Op == 0x75) {  // CPSL
    s.PSL &= ~Read(s.IAR + 1);
    Advance(s, 2);
  } else if constexpr (Op == 0x76) {  // PPSU
    StorePsu(s, s.PSU | Read(s.IAR + 1));
    Advance(s, 2);
  } else if constexpr (Op == 0x77) {  // PPSL
    s.PSL |= Read(s.IAR + 1);
    Advance(s, 2);
  } else if constexpr (Op == 0xB4) {  // TPSU
    s.PSU |= kPsuAlwaysSet;
    TestMask(s, s.PSU, Read(s.IAR + 1));
    Advance(s, 2);
  } else if constexpr (Op == 0xB5) {  // TPSL
    TestMask(s, s.PSL, Read(s.IAR + 1));
    Advance(s, 2);
  } else if constexpr (row == 0xF0 && low >= 4 && low < 8) {  // TMI
    TestMask(s, rn, Read(s.IAR + 1));
    Advance(s, 2);
  } else if constexpr ((row == 0x10 || row == 0x30) && low >= 4 && low < 8) {  // RETC, RETE
    Advance(s, 1);
    if (ConditionMet(s, c)) Pull(s);
  } else if constexpr (row == 0x10 && low >= 8) {  // BCTR, BCTA
    BranchIf<Early, Op>(s, ConditionMet(s, c));
  } else if constexpr (row == 0x30 && low >= 8) {  // BSTR, BSTA
    CallIf<Early, Op>(s, ConditionMet(s, c));
  } else if constexpr (row == 0x50 && low >= 8) {  // BRNR, BRNA
    BranchIf<Early, Op>(s, rn != 0);
  } else if constexpr (row == 0x70 && low >= 8) {  // BSNR, BSNA
    CallIf<Early, Op>(s, rn != 0);
  } else if constexpr (Op == 0x9B) {  // ZBRR
    ZeroBranch(s);
  } else if constexpr (Op == 0xBB) {  // ZBSR
    Push(s, 2);
    ZeroBranch(s);
  } else if constexpr (Op == 0x9F) {  // BXA
    IndexedBranch<Early>(s);
  } else if constexpr (Op == 0xBF) {  // BSXA
    Push(s, 3);
    IndexedBranch<Early>(s);
  } else if constexpr (row == 0x90 && low >= 8) {  // BCFR, BCFA
    BranchIf<Early, Op>(s, c != ConditionCode(s));
  } else if constexpr (row == 0xB0 && low >= 8) {  // BSFR, BSFA
    CallIf<Early, Op>(s, c != ConditionCode(s));
  } else if constexpr (row == 0xD0 && low >= 8) {  // BIRR, BIRA
    rn = (rn + 1) & 0xFF;
    BranchIf<Early, Op>(s, rn != 0);
  } else if constexpr (row == 0xF0 && low >= 8) {  // BDRR, BDRA
    rn = (rn - 1) & 0xFF;
    BranchIf<Early, Op>(s, rn != 0);
  } else if constexpr (row == 0x50 && low < 4) {  // RRR
    RotateRight(s, rn);
    Advance(s, 1);
  } else if constexpr (row == 0xD0 && low < 4) {  // RRL
    RotateLeft(s, rn);
    Advance(s, 1);
  } else if constexpr (row == 0x90 && low >= 4 && low < 8) {  // DAR
    DecimalAdjust(s, rn);
    Advance(s, 1);
  } else if constexpr (row == 0x30 && low < 4) {  // REDC
    ClearRegister(s, rn, 1);
  } else if constexpr (row == 0x70 && low < 4) {  // REDD; the early core changes nothing but IAR
    if constexpr (Early) {
      Advance(s, 1);
    } else {
      ClearRegister(s, rn, 1);
    }
  } else if constexpr (row == 0x50 && low >= 4 && low < 8) {  // REDE
    ClearRegister(s, rn, 2);
  } else if constexpr ((row == 0xB0 || row == 0xF0) && low < 4) {  // WRTC, WRTD
    Advance(s, 1);
  } else if constexpr (row == 0xD0 && low >= 4 && low < 8) {  // WRTE
    Advance(s, 2);
  } else {
    static_assert(Op < 0, "every opcode with bit 4 set has its handler");
  }
}

}  // namespace cpu_core
