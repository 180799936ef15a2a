// The 2650 processor core: state, write rule, return stack and reset.
#pragma once

#include <array>
#include <cstdint>

#include "common/console.h"

struct CpuState {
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
extern uint8_t ConsoleMemory[console::kMemorySize];
