// The interpreter: the cycle gate and holds of `StepCpu`, decoding, and the
// data instructions (opcodes with bit 4 clear: load, exclusive-or, and,
// inclusive-or, add, subtract, store, compare). Each opcode has its own
// handler, `Run<Early, Op>`, in which class, mode, register field and base
// cost are constants; one switch dispatches them.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <utility>

#include "cpu/control.h"
#include "cpu/core.h"
#include "cpu/loops.h"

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

// Where a store (STRR, STRA) at IAR writes and what, worked out without
// changing anything; `index` is the index register's new value (auto
// increment and decrement), -1 when it keeps its value.
struct StoreTarget {
  int address;
  int value;
  int slot;    // the register the opcode names
  int index;
};

template <typename S>
[[gnu::always_inline]] inline StoreTarget TargetOf(S& s, int op) {
  const int slot = (op & 3) == 0 ? 0 : SelectRegister(s, op);
  const int rn = s.R[slot];
  if ((op & 0x04) == 0) return {RelativeAddress(s), rn, slot, -1};   // STRR
  const int b1 = Read(s.IAR + 1);
  const int ea = AbsoluteAddress(s, b1);
  switch (b1 & 0x60) {
    case 0x00: return {ea, rn, slot, -1};
    case 0x20: {
      const int index = (rn + 1) & 0xFF;
      return {ea + index, slot == 0 ? index : s.R[0], slot, index};
    }
    case 0x40: {
      const int index = (rn - 1) & 0xFF;
      return {ea + index, slot == 0 ? index : s.R[0], slot, index};
    }
    default: return {ea + rn, s.R[0], slot, -1};
  }
}

// The store itself, with the index register's step first.
template <bool Early, typename S>
[[gnu::always_inline]] inline void StoreTo(S& s, const StoreTarget& t) {
  if (t.index >= 0) s.R[t.slot] = t.index;
  StoreAt<Early>(s, t.address, t.value);
}

// $C0-$CF.
template <bool Early, int Op, typename S>
[[gnu::always_inline]] inline void Store(S& s) {
  constexpr int Mode = (Op >> 2) & 3;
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
  } else {  // STRR, STRA
    s.OperandLength = Mode == 2 ? 2 : 3;
    StoreTo<Early>(s, TargetOf(s, Op));
  }
  s.IAR += s.OperandLength;
}

template <bool Early, int Op, typename S>
[[gnu::always_inline]] inline void Data(S& s) {
  constexpr int cls = Op >> 5;
  constexpr int mode = (Op >> 2) & 3;
  if constexpr (cls == 6) {
    Store<Early, Op>(s);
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

// A store whose target is known, as Run runs it.
template <bool Early, typename S>
[[gnu::always_inline]] inline int RunStore(S& s, int op, const StoreTarget& t) {
  s.Opcode = op;
  const int cycles = CycleTable[static_cast<size_t>(op)] + ((Read(s.IAR + 1) & 0x80) != 0 ? 6 : 0);
  s.LastCycles = cycles;
  s.RegIndex = t.slot;
  s.OperandLength = (op & 0x04) != 0 ? 3 : 2;
  StoreTo<Early>(s, t);
  s.IAR += s.OperandLength;
  if constexpr (Early) s.IAR &= 0x7FFF;
  return cycles;
}

// The instruction at IAR that `watch` looks at (its opcode is not kRun):
// -1 when the run ends in front of it, else it runs and its cost is given.
template <bool Early, typename S>
[[gnu::always_inline]] inline int RunWatched(S& s, const StepWatch& watch) {
  const int op = Read(s.IAR);
  if (watch.opcodes->kind[static_cast<size_t>(op)] == OpcodeWatch::kStop) return -1;
  const StoreTarget t = TargetOf(s, op);
  for (const StepWatch::Range& r : watch.stores)
    if (t.address >= r.first && t.address <= r.last) return -1;
  return RunStore<Early>(s, op, t);
}

// The register slot of field `field` in the bank RS selects.
template <typename S>
[[gnu::always_inline]] inline int Slot(const S& s, int field) {
  return (field != 0 && (s.PSL & kPslRS) != 0) ? field + 3 : field;
}

// These three are inlined so that the registers of a run of steps need no
// address and may stay in machine registers.
template <typename S>
[[gnu::always_inline]] inline LoopCarried Carried(const S& s) {
  LoopCarried c{s.PSU, s.PSL, s.Page, s.FlagOut, {}};
  for (size_t k = 0; k < c.R.size(); ++k) c.R[k] = s.R[k];
  return c;
}

// Whether the registers carry what `c` holds into the next iteration.
template <typename S>
[[gnu::always_inline]] inline bool CarriesAsBefore(const Loop& loop, const S& s,
                                                   const LoopCarried& c) {
  if (s.PSU != c.PSU || s.Page != c.Page || s.FlagOut != c.FlagOut ||
      ((s.PSL ^ c.PSL) & loop.carriedPsl) != 0)
    return false;
  for (int field = 0; field < 4; ++field)
    if ((loop.carriedFields >> field & 1u) != 0 && s.R[Slot(s, field)] != c.R[Slot(s, field)])
      return false;
  return true;
}

// Iterations that may be skipped from here, the loop's first instruction,
// before the counters of closing BIRR or BDRR reach 0.
template <typename S>
[[gnu::always_inline]] inline int SkippableIterations(const Loop& loop, const S& s, int wanted) {
  for (int k = 0; k < loop.counterCount; ++k) {
    const LoopCounter& counter = loop.counters[k];
    if (counter.exit == 0) continue;
    const int value = s.R[Slot(s, counter.field)];
    const int left = counter.exit > 0 ? 256 - value : (value == 0 ? 256 : value);
    if (wanted > left - 1) wanted = left - 1;
  }
  return wanted;
}

// The rest of a run of steps while it stays in `loop`, from the instruction
// at `phase` (IAR): the timing of the remaining steps comes from TimeLoop,
// then the instructions it counts run one after the other, or are skipped by
// whole iterations where that changes nothing but counters. Gives the steps
// taken: all `remaining` of them, or, when the program leaves the loop or a
// watched instruction comes next, those up to the last instruction run; the
// caller steps on from there.
template <bool Early>
[[gnu::always_inline]] inline int RunLoop(Registers& s, Loop& loop, int phase, float& accumulator,
                                         float& last, float budget, int remaining,
                                         const StepWatch* watch) {
  LoopTiming timing;
  TimeLoop(loop, phase, std::bit_cast<uint32_t>(accumulator), s.LastCycles, budget, remaining,
           timing);
  const int total = timing.instructions;
  const int count = loop.count;
  unsigned checked = 0;   // instructions of the loop that the watch looks at
  if (watch != nullptr)
    for (int k = 0; k < count; ++k)
      if (watch->opcodes->kind[static_cast<size_t>(loop.steps[k].opcode)] != OpcodeWatch::kRun)
        checked |= 1u << k;
  int at = phase;
  int run = 0;
  // Instructions run in stages, each up to `until` in all: to the loop's
  // start, then (when iterations may be skipped) two whole iterations that
  // show whether they repeat, then the rest. A stage ends early when the
  // program leaves the loop or a watched instruction comes next.
  enum Stage { kToStart, kFirst, kSecond, kRest };
  Stage stage = kToStart;
  int until = at == 0 ? 0 : std::min(total, count - at);
  LoopCarried first;
  for (;;) {
    for (; run < until; ++run) {
      if (s.IAR != loop.steps[at].address) [[unlikely]] break;
      if ((checked >> at & 1u) != 0) {
        if (RunWatched<Early>(s, *watch) < 0) [[unlikely]] break;
      } else {
        Execute<Early>(s);
      }
      if (++at == count) at = 0;
    }
    if (run < until) break;
    if (stage == kRest) {
      accumulator = std::bit_cast<float>(timing.accumulator);
      last = static_cast<float>(timing.last);
      return remaining;
    }
    bool repeats = false;
    if (s.IAR != loop.head) {
      stage = kRest;   // the program left the loop: the next instruction shows it
    } else if (stage == kToStart) {
      stage = kRest;
      if (loop.skips && total - run >= 3 * count &&
          !(loop.needsNoCarry && (s.PSL & kPslWC) != 0)) {
        // At the loop's start. The iterations repeat when what one carries
        // into the next is what it found: known from an earlier run, or seen
        // over two.
        repeats = loop.repeats && CarriesAsBefore(loop, s, loop.repeating);
        if (!repeats && total - run >= 4 * count) stage = kFirst;
      }
    } else if (stage == kFirst) {
      first = Carried(s);
      stage = kSecond;
    } else {
      repeats = CarriesAsBefore(loop, s, first);
      if (repeats && !loop.readsMemory) {
        loop.repeats = true;
        loop.repeating = first;
      }
      stage = kRest;
    }
    if (repeats) {
      // Skip all but the last whole iteration, which runs to leave every
      // register as the instructions themselves leave it.
      const int skipped = SkippableIterations(loop, s, (total - run) / count - 1);
      if (skipped > 0) {
        for (int k = 0; k < loop.counterCount; ++k) {
          int& r = s.R[Slot(s, loop.counters[k].field)];
          r = (r + skipped * loop.counters[k].step) & 0xFF;
        }
        run += skipped * count;
      }
    }
    until = stage == kRest ? total : run + count;
  }
  return StepsForInstructions(loop, phase, run, accumulator, last, budget);
}

// `count` steps of StepCpu; with `watch`, ends early in front of a step that
// would run an instruction it watches, without taking that step. Gives the
// steps taken.
template <bool Early>
int Steps(int count, float budget, const StepWatch* watch) {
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
  // Loops run fast only with a last cost that their timing can be kept by,
  // and not while the debugger single-steps (it turns some branches).
  const bool loops = s.LastCycles >= 0 && s.LastCycles <= 255 && !SingleStepping();
  int phase = 0;
  Loop* loop = loops ? LoopAt(s.IAR, phase) : nullptr;
  for (;;) {
    // A loop whose iterations are never skipped gains only the timing: none
    // when every step runs an instruction (a budget that pays for each, from
    // an accumulator at or above 0), and it may be left long before the steps
    // run out, so its steps are timed a piece at a time.
    if (loop != nullptr &&
        (loop->skips || budget < static_cast<float>(loop->maxCost) || accumulator < 0.0f ||
         budget < last)) {
      const int horizon = loop->skips ? count - i : std::min(count - i, kLoopTimedSteps);
      i += RunLoop<Early>(s, *loop, phase, accumulator, last, budget, horizon, watch);
    }
    loop = nullptr;
    for (; i < count; ++i) {
      const float granted = accumulator + budget;
      if (granted < last) {
        accumulator = granted;
        continue;
      }
      const int before = s.IAR;
      int cycles;
      if (watch != nullptr &&
          watch->opcodes->kind[static_cast<size_t>(Read(s.IAR))] != OpcodeWatch::kRun) {
        cycles = RunWatched<Early>(s, *watch);
        if (cycles < 0) break;
      } else {
        cycles = Execute<Early>(s);
      }
      accumulator = granted - static_cast<float>(cycles);
      last = static_cast<float>(cycles);
      if (s.IAR <= before && loops) [[unlikely]] {
        // A branch back: the closing branch of a loop, perhaps.
        loop = FindLoop(s.IAR, before);
        if (loop != nullptr) {
          phase = 0;
          ++i;
          break;
        }
      }
    }
    if (loop == nullptr) break;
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

// The same for StepCpu, the accumulator's update included.
template <bool Early, int Op>
float OpcodeStepHandler(float granted) {
  return granted - static_cast<float>(Run<Early, Op>(Cpu));
}

template <bool Early, size_t... Op>
constexpr std::array<cpu_core::StepHandler, 256> MakeStepHandlers(std::index_sequence<Op...>) {
  return {&OpcodeStepHandler<Early, static_cast<int>(Op)>...};
}

}  // namespace

const std::array<Handler, 256> kMorvaHandlers = MakeHandlers<false>(std::make_index_sequence<256>{});
const std::array<Handler, 256> kEarlyHandlers = MakeHandlers<true>(std::make_index_sequence<256>{});
const std::array<StepHandler, 256> kMorvaStepHandlers =
    MakeStepHandlers<false>(std::make_index_sequence<256>{});
const std::array<StepHandler, 256> kEarlyStepHandlers =
    MakeStepHandlers<true>(std::make_index_sequence<256>{});

}  // namespace cpu_core

void StepCpuTimes(int count, float budget) {
  if (Cpu.Variant == CoreVariant::Early) {
    cpu_core::Steps<true>(count, budget, nullptr);
  } else {
    cpu_core::Steps<false>(count, budget, nullptr);
  }
}

int StepCpuUntil(int count, float budget, const StepWatch& watch) {
  if (watch.opcodes == nullptr) {
    StepCpuTimes(count, budget);
    return count;
  }
  if (Cpu.Variant == CoreVariant::Early) return cpu_core::Steps<true>(count, budget, &watch);
  return cpu_core::Steps<false>(count, budget, &watch);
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
