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

template <typename S>
[[gnu::always_inline]] inline void Add(S& s, int dst, int v) {
  const int o = s.R[dst];
  const int cin = (s.PSL & (kPslWC | kPslC)) == (kPslWC | kPslC) ? 1 : 0;
  int sum = o + v + cin;
  int psl = s.PSL & ~(kPslIDC | kPslOVF | kPslC);
  if (sum > 255) {
    sum &= 0xFF;
    psl |= kPslC;
  }
  if ((o < 128 && v < 128 && sum >= 128) || (o >= 128 && v >= 128 && sum < 128)) psl |= kPslOVF;
  if ((sum & 0xF) < (o & 0xF)) psl |= kPslIDC;
  s.PSL = psl;
  s.R[dst] = sum;
  SetCC(s, sum);
}

template <typename S>
[[gnu::always_inline]] inline void Subtract(S& s, int dst, int v) {
  const int o = s.R[dst];
  const int bin = (s.PSL & (kPslWC | kPslC)) == kPslWC ? 1 : 0;
  int difference = o - v - bin;
  int psl = s.PSL & ~(kPslIDC | kPslOVF | kPslC);
  if (difference < 0) {
    difference += 256;
  } else {
    psl |= kPslC;  // C = 1: no borrow
  }
  if (((o ^ v) & 0x80) != 0 && ((difference ^ o) & 0x80) != 0) psl |= kPslOVF;
  if ((difference & 0xF) <= (o & 0xF)) psl |= kPslIDC;
  s.PSL = psl;
  s.R[dst] = difference;
  SetCC(s, difference);
}

template <typename S>
[[gnu::always_inline]] inline void Compare(S& s, int rc, int v) {
  int a = s.R[rc];
  if ((s.PSL & kPslCOM) == 0) {  // arithmetic: two's complement bytes
    a = static_cast<int8_t>(a);
    v = static_cast<int8_t>(v);
  }
  const int cc = a < v ? kCCNegative : (a > v ? kCCPositive : kCCZero);
  s.PSL = (s.PSL & ~kPslCC) | cc;
}

// $C0-$CF.
template <bool Early, int Mode, typename S>
[[gnu::always_inline]] inline void Store(S& s) {
  int& rn = s.R[s.RegIndex];
  if constexpr (Mode == 0) {  // STRZ
    s.OperandLength = 1;
    if (s.RegIndex != 0) {
      rn = s.R[0];
      SetCC(s, rn);
    }
  } else if constexpr (Mode == 1) {  // undefined: acts as an immediate load
    if constexpr (!Early) Log(s, "ERR:Undefined CPU op code");
    s.OperandLength = 2;
    rn = Read(s.IAR + 1);
    SetCC(s, rn);
  } else if constexpr (Mode == 2) {  // STRR
    s.OperandLength = 2;
    StoreAt<Early>(s, RelativeAddress(s), rn);
  } else {  // STRA
    s.OperandLength = 3;
    const int b1 = Read(s.IAR + 1);
    const int ea = AbsoluteAddress(s, b1);
    switch (b1 & 0x60) {
      case 0x00: StoreAt<Early>(s, ea, rn); break;
      case 0x20: rn = (rn + 1) & 0xFF; StoreAt<Early>(s, ea + rn, s.R[0]); break;
      case 0x40: rn = (rn - 1) & 0xFF; StoreAt<Early>(s, ea + rn, s.R[0]); break;
      default: StoreAt<Early>(s, ea + rn, s.R[0]); break;
    }
  }
  s.IAR += s.OperandLength;
}

template <bool Early, int Op, typename S>
[[gnu::always_inline]] inline void Data(S& s) {
  constexpr int cls = Op >> 5;
  constexpr int mode = (Op >> 2) & 3;
  if constexpr (cls == 6) {
    Store<Early, mode>(s);
  } else {
    int v;
    int dst;
    int length;
    if constexpr (mode == 0) {
      v = s.R[s.RegIndex];
      dst = 0;
      length = 1;
    } else if constexpr (mode == 1) {
      v = Read(s.IAR + 1);
      dst = s.RegIndex;
      length = 2;
    } else if constexpr (mode == 2) {
      v = Read(RelativeAddress(s));
      dst = s.RegIndex;
      length = 2;
    } else {
      v = AbsoluteOperand(s);
      dst = s.RegIndex;  // after the operand: indexing makes it R0
      length = 3;
    }
    int& d = s.R[dst];
    if constexpr (cls == 0) {         // LOD
      d = v;
      SetCC(s, d);
    } else if constexpr (cls == 1) {  // EOR
      d ^= v;
      SetCC(s, d);
    } else if constexpr (cls == 2) {  // AND
      d &= v;
      SetCC(s, d);
    } else if constexpr (cls == 3) {  // IOR
      d |= v;
      SetCC(s, d);
    } else if constexpr (cls == 4) {  // ADD
      Add(s, dst, v);
    } else if constexpr (cls == 5) {  // SUB
      Subtract(s, dst, v);
    } else {                          // COM
      Compare(s, dst, v);
    }
    s.OperandLength = length;
    s.IAR += length;
  }
}

// One instruction: timing (the cost is paid after the instruction has run,
// see StepCpu), register selection, then the handler.
template <bool Early, int Op, typename S>
[[gnu::always_inline]] inline int Run(S& s) {
  s.Opcode = Op;
  int cycles = CycleTable[Op];
  if constexpr ((Op & 0x08) != 0) {  // relative and absolute modes: indirect costs 6 more
    if ((Read(s.IAR + 1) & 0x80) != 0) cycles += 6;
  }
  s.LastCycles = cycles;
  s.RegIndex = (Op & 3) == 0 ? 0 : SelectRegister(s, Op);
  if constexpr ((Op & 0x10) != 0) {
    Control<Early, Op>(s);
  } else {
    Data<Early, Op>(s);
  }
  if constexpr (Early) s.IAR &= 0x7FFF;
  return cycles;
}

// The instruction at IAR through the switch: handlers inlined, for the loop
// of StepCpuTimes.
template <bool Early, typename S>
[[gnu::always_inline]] inline int Execute(S& s) {
  switch (Read(s.IAR)) {
#define CPU_OP(n) \
  case (n): return Run<Early, (n)>(s);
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

// The processor's registers during a run of steps: the scalars in a local
// copy, the register file and the return stack where they are.
struct Registers {
  explicit Registers(CpuState& cpu)
      : R(cpu.R), RAS(cpu.RAS), IAR(cpu.IAR), Page(cpu.Page), PSU(cpu.PSU), PSL(cpu.PSL),
        FlagOut(cpu.FlagOut), Opcode(cpu.Opcode), RegIndex(cpu.RegIndex),
        LastCycles(cpu.LastCycles), OperandLength(cpu.OperandLength) {}
  void WriteBack(CpuState& cpu) const {
    cpu.IAR = IAR;
    cpu.Page = Page;
    cpu.PSU = PSU;
    cpu.PSL = PSL;
    cpu.FlagOut = FlagOut;
    cpu.Opcode = Opcode;
    cpu.RegIndex = RegIndex;
    cpu.LastCycles = LastCycles;
    cpu.OperandLength = OperandLength;
  }
  std::array<int, 8>& R;
  std::array<int, 8>& RAS;
  int IAR, Page, PSU, PSL, FlagOut, Opcode, RegIndex, LastCycles, OperandLength;
};

// `count` steps of StepCpu; with `stopBefore`, ends early in front of a step
// that would run an opcode it marks, without taking that step. Gives the
// steps taken.
template <bool Early>
int Steps(int count, float budget, const OpcodeSet* stopBefore) {
  float accumulator = Cpu.CycleAccumulator;
  int i = 0;
  if (Held(Early)) {
    // The budget is still granted, one addition a call.
    for (; i < count; ++i) accumulator += budget;
    Cpu.CycleAccumulator = accumulator;
    return i;
  }
  // The scalar registers are worked on in a copy, which the compiler keeps in
  // machine registers, and written back at the end.
  Registers s(Cpu);
  float last = static_cast<float>(s.LastCycles);
  for (; i < count; ++i) {
    const float granted = accumulator + budget;
    if (granted < last) {
      accumulator = granted;
      continue;
    }
    if (stopBefore != nullptr && (*stopBefore)[static_cast<size_t>(Read(s.IAR))]) break;
    const int cycles = Execute<Early>(s);
    accumulator = granted - static_cast<float>(cycles);
    last = static_cast<float>(cycles);
  }
  s.WriteBack(Cpu);
  Cpu.CycleAccumulator = accumulator;
  return i;
}

// One handler a function, by opcode, for single steps: each saves only the
// registers it uses.
template <bool Early, int Op>
int OpcodeHandler() {
  return Run<Early, Op>(Cpu);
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
    cpu_core::Steps<true>(count, budget, nullptr);
  } else {
    cpu_core::Steps<false>(count, budget, nullptr);
  }
}

int StepCpuUntil(int count, float budget, const OpcodeSet& stopBefore) {
  if (Cpu.Variant == CoreVariant::Early) return cpu_core::Steps<true>(count, budget, &stopBefore);
  return cpu_core::Steps<false>(count, budget, &stopBefore);
}

int RelativeOperandAddress() { return cpu_core::RelativeAddress(Cpu); }
int FetchAbsoluteOperand() { return cpu_core::AbsoluteOperand(Cpu); }

void BranchRelative() {
  if (EarlyCore()) {
    cpu_core::RelativeBranch<true>(Cpu);
  } else {
    cpu_core::RelativeBranch<false>(Cpu);
  }
}

void BranchAbsolute() { cpu_core::AbsoluteBranch(Cpu, !EarlyCore()); }
