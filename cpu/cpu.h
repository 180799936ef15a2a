// The 2650 processor core: state, write rule, return stack, reset and the
// one-instruction interpreter `StepCpu`. One console per process: the state
// lives in the globals `Cpu` and `ConsoleMemory`. Emulated stores go through
// `CheckWriteAddress`; every read the core makes is masked into the buffer, so
// no IAR or stack value (even one loaded from a file) can read outside it.
// The core sits below the program that runs it and reaches that program only
// through `CpuHost` (cpu/host.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/console.h"
#include "cpu/host.h"
#include "cpu/tables.h"

// Which build of the core runs: morva's, or varnoss's earlier form (no log,
// IAR masked after every instruction, no self-branch escape or single-step
// skip, quiet undefined opcodes, a smaller reset).
enum class CoreVariant { Morva, Early };

struct CpuState {
  CoreVariant Variant = CoreVariant::Morva;
  std::array<int, 8> R{};       // 0 = R0, 1-3 bank 0, 4-6 bank 1, 7 spare
  int IAR = 0;
  int Page = 0;
  int PSU = 0x18;
  int PSL = 0;
  int FlagOut = 0;
  std::array<int, 8> RAS{};
  int Opcode = 0;
  int RegIndex = 0;
  int LastCycles = 0;
  int OperandLength = 0;
  float CycleAccumulator = 0.0f;
};

extern CpuState Cpu;

inline bool EarlyCore() { return Cpu.Variant == CoreVariant::Early; }
extern uint8_t ConsoleMemory[console::kMemorySize];

// PSU bits.
constexpr int kPsuSense = 0x80;
constexpr int kPsuFlag = 0x40;
constexpr int kPsuAlwaysSet = 0x18;     // bits 4-3, set by every store into PSU
constexpr int kPsuStackPointer = 0x07;

// PSL bits.
constexpr int kPslCC = 0xC0;
constexpr int kPslIDC = 0x20;
constexpr int kPslRS = 0x10;
constexpr int kPslWC = 0x08;
constexpr int kPslOVF = 0x04;
constexpr int kPslCOM = 0x02;
constexpr int kPslC = 0x01;

// Condition codes as they sit in PSL.
constexpr int kCCZero = 0x00;
constexpr int kCCPositive = 0x40;
constexpr int kCCNegative = 0x80;

// The console's write rule: 1 when emulated code may store at `address`
// ($1800-$1B00); otherwise logs the address as unmapped and gives 0.
int CheckWriteAddress(int address);

// Return-address stack of eight entries; SP is PSU bits 0-2 and wraps silently.
void PushReturnAddress(int length);   // pushes IAR + length
void PullReturnAddress();             // pops into IAR and Page

// Resets the processor, then lets the program reset its own run state
// (`CpuHost.Reset`: morva's shell empties its log there); logs the reset.
// Memory is not touched.
void ResetConsole();

namespace cpu_core {
// Runs the instruction at IAR and gives its cost in clock periods.
using Handler = int (*)();
extern const std::array<Handler, 256> kMorvaHandlers;
extern const std::array<Handler, 256> kEarlyHandlers;

// The program holds the processor (paused, library shown, stopped by the
// debugger, sprite editor); the early core is held by the pause alone.
inline bool Held(bool early) {
  const CpuHoldFlags* f = CpuHost.Flags;
  if (f == nullptr) return false;
  if (f->Paused == 1) return true;
  return !early && (f->LibraryShown == 1 || f->StepMode > 0 || f->SpriteView > 1);
}

// StepCpu after its cycle gate: unless the program holds the processor, runs
// one instruction and gives its cost; -1 when held.
inline int RunGranted() {
  const bool early = Cpu.Variant == CoreVariant::Early;
  if (Held(early)) return -1;
  const int op = ConsoleMemory[Cpu.IAR & 0xFFFF];
  return (early ? kEarlyHandlers : kMorvaHandlers)[static_cast<std::size_t>(op)]();
}

// The same for StepCpu, which has granted the accumulator `granted`: each runs
// one instruction and gives `granted` less its cost, worked out in the
// handler, where the cost is mostly a constant, so that the accumulator need
// not wait for the instruction, nor go through memory between calls.
using StepHandler = float (*)(float granted);
extern const std::array<StepHandler, 256> kMorvaStepHandlers;
extern const std::array<StepHandler, 256> kEarlyStepHandlers;
}  // namespace cpu_core

// Grants `budget` clock periods and runs at most one instruction: the
// previous instruction's cost is the gate, paid after it has run.
inline void StepCpu(float budget) {
  float accumulator = Cpu.CycleAccumulator + budget;
  if (!(accumulator < static_cast<float>(Cpu.LastCycles))) {
    const bool early = Cpu.Variant == CoreVariant::Early;
    if (!cpu_core::Held(early)) {
      const auto op = static_cast<std::size_t>(ConsoleMemory[Cpu.IAR & 0xFFFF]);
      accumulator =
          (early ? cpu_core::kEarlyStepHandlers : cpu_core::kMorvaStepHandlers)[op](accumulator);
    }
  }
  Cpu.CycleAccumulator = accumulator;
}

// The same as `count` calls of StepCpu(budget), in one call.
void StepCpuTimes(int count, float budget);

// A set of opcodes, by opcode.
using OpcodeSet = std::array<bool, 256>;

// What each opcode is to a run of steps that a caller watches (see
// StepWatch): it runs, it ends the run, or, for STRR and STRA, it ends the
// run when it would store into a watched range.
struct OpcodeWatch {
  static constexpr uint8_t kRun = 0;
  static constexpr uint8_t kStop = 1;
  static constexpr uint8_t kStore = 2;

  std::array<uint8_t, 256> kind{};

  // The opcodes of `stop` end a run; with `stores`, stores are looked at.
  static constexpr OpcodeWatch Of(const OpcodeSet& stop, bool stores) {
    OpcodeWatch w;
    for (size_t op = 0; op < w.kind.size(); ++op) {
      if (stop[op]) {
        w.kind[op] = kStop;
      } else if (stores && op >= 0xC8 && op <= 0xCF) {
        w.kind[op] = kStore;
      }
    }
    return w;
  }
};

// What a caller's work between steps looks at (see StepCpuUntil): opcodes in
// front of which a run of steps ends, and console addresses whose stores end
// it. By default it looks at nothing.
struct StepWatch {
  struct Range {
    int first = 1;   // inclusive; empty as made
    int last = 0;
  };

  const OpcodeWatch* opcodes = nullptr;   // null: no opcode ends a run
  std::array<Range, 3> stores{};
};

// As StepCpuTimes, but ends in front of a step that would run an instruction
// `watch` looks at, without taking that step; gives the steps taken. For a
// caller whose work between steps reads only what those instructions change:
// it may do that work for all the steps taken at once.
int StepCpuUntil(int count, float budget, const StepWatch& watch);

// A run of StepCpu calls whose cycle accumulator stays in a register, for a
// caller that steps the processor between pieces of its own work (the
// scanline renderer). Step is StepCpu, Steps is StepCpuTimes; ClearCycles
// sets the accumulator and LastCycles to 0. `Cpu.CycleAccumulator` is written
// back by Sync and when the run ends, and is not to be touched meanwhile.
class StepRun {
 public:
  StepRun() : accumulator_(Cpu.CycleAccumulator), last_(static_cast<float>(Cpu.LastCycles)) {}
  ~StepRun() { Sync(); }
  StepRun(const StepRun&) = delete;
  StepRun& operator=(const StepRun&) = delete;

  void Step(float budget) {
    accumulator_ += budget;
    if (accumulator_ < last_) return;
    const int cycles = cpu_core::RunGranted();
    if (cycles < 0) return;
    accumulator_ -= static_cast<float>(cycles);
    last_ = static_cast<float>(cycles);
  }
  void Steps(int count, float budget) {
    Sync();
    StepCpuTimes(count, budget);
    Reload();
  }
  int StepsUntil(int count, float budget, const StepWatch& watch) {
    Sync();
    const int taken = StepCpuUntil(count, budget, watch);
    Reload();
    return taken;
  }
  void ClearCycles() {
    accumulator_ = 0.0f;
    last_ = 0.0f;
    Cpu.LastCycles = 0;
  }
  void Sync() { Cpu.CycleAccumulator = accumulator_; }

 private:
  void Reload() {
    accumulator_ = Cpu.CycleAccumulator;
    last_ = static_cast<float>(Cpu.LastCycles);
  }

  float accumulator_;
  float last_;
};

// Operand and branch address forming for the instruction at IAR.
int RelativeOperandAddress();
int FetchAbsoluteOperand();
void BranchRelative();
void BranchAbsolute();
