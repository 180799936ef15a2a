// Interpreter speed: a tight 2650 loop run through StepCpu, reported as
// emulated instructions per second, and whole PAL frames as the shell steps
// them. The core runs alone: no program holds it, its log lines are counted.
#include <benchmark/benchmark.h>

#include <cstring>

#include "cpu/cpu.h"

namespace {

// A counting loop that touches the common paths: immediate and absolute
// loads, indexed store into screen RAM, add, compare, logic, rotate,
// decrement-and-branch and an absolute branch.
constexpr uint8_t kProgram[] = {
    0x07, 0x10,        // $0000 LODI,R3 $10
    0x0C, 0x18, 0xD0,  // $0002 LODA,R0 $18D0
    0x84, 0x01,        // $0005 ADDI,R0 $01
    0xCF, 0x78, 0x00,  // $0007 STRA,R0 $1800,R3
    0xE4, 0x40,        // $000A COMI,R0 $40
    0x45, 0x7F,        // $000C ANDI,R1 $7F
    0xD1,              // $000E RRL,R1
    0xCC, 0x18, 0xD0,  // $000F STRA,R0 $18D0
    0xFB, 0x71,        // $0012 BDRR,R3 $0005
    0x1F, 0x00, 0x00,  // $0014 BCTA,UN $0000
};

int logged = 0;

void LoadProgram() {
  CpuHost = {nullptr, [](const char*) { ++logged; }, nullptr};
  Cpu = CpuState{};
  std::memset(ConsoleMemory, 0, sizeof ConsoleMemory);
  std::memcpy(ConsoleMemory, kProgram, sizeof kProgram);
  ResetConsole();
  logged = 0;
}

// Runs `run_1024` (1024 instructions of the loop) per iteration, zeroing the
// accumulator after each as the shell does per line, and reports the rate.
template <typename Run1024>
void MeasureInstructions(benchmark::State& state, Run1024 run_1024) {
  LoadProgram();
  int64_t instructions = 0;
  for (auto _ : state) {
    run_1024();
    Cpu.CycleAccumulator = 0.0f;
    Cpu.LastCycles = 0;
    instructions += 1024;
  }
  benchmark::DoNotOptimize(Cpu.R[0]);
  if (logged != 0) state.SkipWithError("the loop program logged a fault");
  state.SetItemsProcessed(instructions);
  state.counters["instructions/s"] =
      benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
}

// Budget 16 covers every instruction of the loop (at most 12), so each call
// runs one.
void BM_StepCpuInstructions(benchmark::State& state) {
  MeasureInstructions(state, [] {
    for (int i = 0; i < 1024; ++i) StepCpu(16.0f);
  });
}
BENCHMARK(BM_StepCpuInstructions);

// The same instructions as the renderer runs them: many steps in one call.
void BM_StepCpuTimesInstructions(benchmark::State& state) {
  MeasureInstructions(state, [] { StepCpuTimes(1024, 16.0f); });
}
BENCHMARK(BM_StepCpuTimesInstructions);

// One PAL frame of calls with the shell's per-line budgets (7.0 before the
// band, 2.23 in it, 4.55 after; 255 extra steps on the first and last line).
void BM_StepCpuPalFrame(benchmark::State& state) {
  LoadProgram();
  for (auto _ : state) {
    for (int line = 0; line < 312; ++line) {
      const float budget = line < 40 ? 7.0f : (line < 272 ? 2.23f : 4.55f);
      const int steps = (line == 0 || line == 311) ? 28 + 255 : 28;
      for (int i = 0; i < steps; ++i) StepCpu(budget);
    }
    Cpu.CycleAccumulator = 0.0f;
    Cpu.LastCycles = 0;
    Cpu.IAR &= 0x7FFF;
  }
  benchmark::DoNotOptimize(Cpu.R[0]);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StepCpuPalFrame);

}  // namespace
