// The 2650 processor core: state, write rule, return stack, reset and the
// one-instruction interpreter `StepCpu`. One console per process: the state
// lives in the globals `Cpu` and `ConsoleMemory`. Emulated stores go through
// `CheckWriteAddress`; every read the core makes is masked into the buffer, so
// no IAR or stack value (even one loaded from a file) can read outside it.
#pragma once

#include <array>
#include <cstdint>

#include "common/console.h"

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

// Clock periods per opcode (indirect operands add 6 on top, see StepCpu).
extern const std::array<int, 256> CycleTable;
// Bits 6-0 of a displacement byte as a 7-bit two's-complement number.
extern const std::array<int, 256> DisplacementTable;

// The console's write rule: 1 when emulated code may store at `address`
// ($1800-$1B00); otherwise logs the address as unmapped and gives 0.
int CheckWriteAddress(int address);

// Return-address stack of eight entries; SP is PSU bits 0-2 and wraps silently.
void PushReturnAddress(int length);   // pushes IAR + length
void PullReturnAddress();             // pops into IAR and Page

// Resets the processor and the shell's run state (not memory), empties the log
// and logs the reset.
void ResetConsole();
// Marks the tone channel stopped for the next sound update.
void ClearSoundPlaying();

// Grants `budget` clock periods and runs at most one instruction.
void StepCpu(float budget);

// Operand and branch address forming for the instruction at IAR.
int RelativeOperandAddress();
int FetchAbsoluteOperand();
void BranchRelative();
void BranchAbsolute();
