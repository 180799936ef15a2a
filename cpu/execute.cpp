// The interpreter: the cycle gate and holds of `StepCpu`, decoding, and the
// data instructions (opcodes with bit 4 clear: load, exclusive-or, and,
// inclusive-or, add, subtract, store, compare). Each opcode has its own
// handler, `Run<Early, Op>`, in which class, mode, register field and base
// cost are constants; one switch dispatches them.
#include <array>
#include <cstddef>
#include <utility>

#include "cpu/control.h"
#include "cpu/core.h"

namespace cpu_core {

namespace {

[[gnu::always_inline]] inline void Add(int dst, int v) {
  const int o = Cpu.R[dst];
  const int cin = (Cpu.PSL & (kPslWC | kPslC)) == (kPslWC | kPslC) ? 1 : 0;
  int s = o + v + cin;
  int psl = Cpu.PSL & ~(kPslIDC | kPslOVF | kPslC);
  if (s > 255) {
    s &= 0xFF;
    psl |= kPslC;
  }
  if ((o < 128 && v < 128 && s >= 128) || (o >= 128 && v >= 128 && s < 128)) psl |= kPslOVF;
  if ((s & 0xF) < (o & 0xF)) psl |= kPslIDC;
  Cpu.PSL = psl;
  Cpu.R[dst] = s;
  SetCC(s);
}

[[gnu::always_inline]] inline void Subtract(int dst, int v) {
  const int o = Cpu.R[dst];
  const int bin = (Cpu.PSL & (kPslWC | kPslC)) == kPslWC ? 1 : 0;
  int s = o - v - bin;
  int psl = Cpu.PSL & ~(kPslIDC | kPslOVF | kPslC);
  if (s < 0) {
    s += 256;
  } else {
    psl |= kPslC;  // C = 1: no borrow
  }
  if (((o ^ v) & 0x80) != 0 && ((s ^ o) & 0x80) != 0) psl |= kPslOVF;
  if ((s & 0xF) <= (o & 0xF)) psl |= kPslIDC;
  Cpu.PSL = psl;
  Cpu.R[dst] = s;
  SetCC(s);
}

[[gnu::always_inline]] inline void Compare(int rc, int v) {
  int a = Cpu.R[rc];
  if ((Cpu.PSL & kPslCOM) == 0) {  // arithmetic: two's complement bytes
    a = static_cast<int8_t>(a);
    v = static_cast<int8_t>(v);
  }
  const int cc = a < v ? kCCNegative : (a > v ? kCCPositive : kCCZero);
  Cpu.PSL = (Cpu.PSL & ~kPslCC) | cc;
}

// $C0-$CF.
template <bool Early, int Mode>
[[gnu::always_inline]] inline void Store() {
  int& rn = Cpu.R[Cpu.RegIndex];
  if constexpr (Mode == 0) {  // STRZ
    Cpu.OperandLength = 1;
    if (Cpu.RegIndex != 0) {
      rn = Cpu.R[0];
      SetCC(rn);
    }
  } else if constexpr (Mode == 1) {  // undefined: acts as an immediate load
    if constexpr (!Early) Log("ERR:Undefined CPU op code");
    Cpu.OperandLength = 2;
    rn = Read(Cpu.IAR + 1);
    SetCC(rn);
  } else if constexpr (Mode == 2) {  // STRR
    Cpu.OperandLength = 2;
    StoreAt<Early>(RelativeAddress(), rn);
  } else {  // STRA
    Cpu.OperandLength = 3;
    const int b1 = Read(Cpu.IAR + 1);
    const int ea = AbsoluteAddress(b1);
    switch (b1 & 0x60) {
      case 0x00: StoreAt<Early>(ea, rn); break;
      case 0x20: rn = (rn + 1) & 0xFF; StoreAt<Early>(ea + rn, Cpu.R[0]); break;
      case 0x40: rn = (rn - 1) & 0xFF; StoreAt<Early>(ea + rn, Cpu.R[0]); break;
      default: StoreAt<Early>(ea + rn, Cpu.R[0]); break;
    }
  }
  Cpu.IAR += Cpu.OperandLength;
}

template <bool Early, int Op>
[[gnu::always_inline]] inline void Data() {
  constexpr int cls = Op >> 5;
  constexpr int mode = (Op >> 2) & 3;
  if constexpr (cls == 6) {
    Store<Early, mode>();
  } else {
    int v;
    int dst;
    int length;
    if constexpr (mode == 0) {
      v = Cpu.R[Cpu.RegIndex];
      dst = 0;
      length = 1;
    } else if constexpr (mode == 1) {
      v = Read(Cpu.IAR + 1);
      dst = Cpu.RegIndex;
      length = 2;
    } else if constexpr (mode == 2) {
      v = Read(RelativeAddress());
      dst = Cpu.RegIndex;
      length = 2;
    } else {
      v = AbsoluteOperand();
      dst = Cpu.RegIndex;  // after the operand: indexing makes it R0
      length = 3;
    }
    int& d = Cpu.R[dst];
    if constexpr (cls == 0) {         // LOD
      d = v;
      SetCC(d);
    } else if constexpr (cls == 1) {  // EOR
      d ^= v;
      SetCC(d);
    } else if constexpr (cls == 2) {  // AND
      d &= v;
      SetCC(d);
    } else if constexpr (cls == 3) {  // IOR
      d |= v;
      SetCC(d);
    } else if constexpr (cls == 4) {  // ADD
      Add(dst, v);
    } else if constexpr (cls == 5) {  // SUB
      Subtract(dst, v);
    } else {                          // COM
      Compare(dst, v);
    }
    Cpu.OperandLength = length;
    Cpu.IAR += length;
  }
}

// One instruction: timing (the cost is paid after the instruction has run,
// see StepCpu), register selection, then the handler.
template <bool Early, int Op>
[[gnu::always_inline]] inline int Run() {
  Cpu.Opcode = Op;
  int cycles = CycleTable[Op];
  if constexpr ((Op & 0x08) != 0) {  // relative and absolute modes: indirect costs 6 more
    if ((Read(Cpu.IAR + 1) & 0x80) != 0) cycles += 6;
  }
  Cpu.LastCycles = cycles;
  Cpu.RegIndex = (Op & 3) == 0 ? 0 : SelectRegister(Op);
  if constexpr ((Op & 0x10) != 0) {
    Control<Early, Op>();
  } else {
    Data<Early, Op>();
  }
  if constexpr (Early) Cpu.IAR &= 0x7FFF;
  return cycles;
}

// The instruction at IAR through the switch: handlers inlined, for the loop
// of StepCpuTimes.
template <bool Early>
[[gnu::always_inline]] inline int Execute() {
  switch (Read(Cpu.IAR)) {
#define CPU_OP(n) \
  case (n): return Run<Early, (n)>();
#define CPU_OP4(n) CPU_OP(n) CPU_OP((n) + 1) CPU_OP((n) + 2) CPU_OP((n) + 3)
#define CPU_OP16(n) CPU_OP4(n) CPU_OP4((n) + 4) CPU_OP4((n) + 8) CPU_OP4((n) + 12)
#define CPU_OP64(n) CPU_OP16(n) CPU_OP16((n) + 16) CPU_OP16((n) + 32) CPU_OP16((n) + 48)
    CPU_OP64(0x00)
    CPU_OP64(0x40)
    CPU_OP64(0x80)
    CPU_OP64(0xC0)
#undef CPU_OP64
#undef CPU_OP16
#undef CPU_OP4
#undef CPU_OP
    default: return 0;  // a byte has no other values
  }
}

// `count` steps of StepCpu; with `BeforeStore`, ends early in front of a step
// that would run a store instruction (STRR, STRA), without taking it. Gives
// the steps taken.
template <bool Early, bool BeforeStore>
int Steps(int count, float budget) {
  float accumulator = Cpu.CycleAccumulator;
  int i = 0;
  if (Held(Early)) {
    // The budget is still granted, one addition a call.
    for (; i < count; ++i) accumulator += budget;
  } else {
    float last = static_cast<float>(Cpu.LastCycles);
    for (; i < count; ++i) {
      const float granted = accumulator + budget;
      if (granted < last) {
        accumulator = granted;
        continue;
      }
      if constexpr (BeforeStore) {
        if ((Read(Cpu.IAR) & 0xF8) == 0xC8) break;
      }
      const int cycles = Execute<Early>();
      accumulator = granted - static_cast<float>(cycles);
      last = static_cast<float>(cycles);
    }
  }
  Cpu.CycleAccumulator = accumulator;
  return i;
}

// One handler a function, by opcode, for single steps: each saves only the
// registers it uses.
template <bool Early, int Op>
int OpcodeHandler() {
  return Run<Early, Op>();
}

template <bool Early, size_t... Op>
constexpr std::array<cpu_core::Handler, 256> MakeHandlers(std::index_sequence<Op...>) {
  return {&OpcodeHandler<Early, static_cast<int>(Op)>...};
}

}  // namespace

const std::array<Handler, 256> kMorvaHandlers = MakeHandlers<false>(std::make_index_sequence<256>{});
const std::array<Handler, 256> kEarlyHandlers = MakeHandlers<true>(std::make_index_sequence<256>{});

}  // namespace cpu_core

void StepCpuTimes(int count, float budget) {
  if (Cpu.Variant == CoreVariant::Early) {
    cpu_core::Steps<true, false>(count, budget);
  } else {
    cpu_core::Steps<false, false>(count, budget);
  }
}

int StepCpuUntilStore(int count, float budget) {
  if (Cpu.Variant == CoreVariant::Early) return cpu_core::Steps<true, true>(count, budget);
  return cpu_core::Steps<false, true>(count, budget);
}

int RelativeOperandAddress() { return cpu_core::RelativeAddress(); }
int FetchAbsoluteOperand() { return cpu_core::AbsoluteOperand(); }

void BranchRelative() {
  if (EarlyCore()) {
    cpu_core::RelativeBranch<true>();
  } else {
    cpu_core::RelativeBranch<false>();
  }
}

void BranchAbsolute() { cpu_core::AbsoluteBranch(!EarlyCore()); }
