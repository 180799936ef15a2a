// Processor state, the console's write rule, the return-address stack, the
// link to the program around the core and the console reset.
#include <cstdio>

#include "cpu/core.h"

// Single global processor and memory image that the functions below change in place; host
// callbacks are tested for null before each call.
CpuState Cpu;
uint8_t ConsoleMemory[console::kMemorySize];
CpuHostLink CpuHost;

void cpu_core::Log(const char* text) {
  if (CpuHost.Log != nullptr) CpuHost.Log(text);
}

void cpu_core::LogUnmapped(int address) {
  char text[64];
  // The hex part keeps the low 16 bits while the decimal part keeps the full value, so -1 prints
  // as $FFFF:-1.
  std::snprintf(text, sizeof text, "ERR:Write address=$%04X:%d is unmapped",
                static_cast<unsigned>(address) & 0xFFFFu, address);
  Log(text);
}

int CheckWriteAddress(int address) {
  if (address >= console::kWritableFirst && address <= console::kWritableLast) return 1;
  if (!EarlyCore()) cpu_core::LogUnmapped(address);
  return 0;
}

void PushReturnAddress(int length) { cpu_core::Push(Cpu, length); }
void PullReturnAddress() { cpu_core::Pull(Cpu); }

void ResetConsole() {
  Cpu.IAR = 0;
  Cpu.Page = 0;
  Cpu.PSU = kPsuAlwaysSet;
  Cpu.PSL = 0;
  Cpu.CycleAccumulator = 0.0f;
  Cpu.LastCycles = 0;
  Cpu.FlagOut = 0;
  Cpu.R.fill(0);
  Cpu.RAS.fill(0);
  // Called after the registers are cleared, so the host sees them reset; Variant is left as it
  // was.
  if (CpuHost.Reset != nullptr) CpuHost.Reset(Cpu.Variant);
  if (!EarlyCore()) cpu_core::Log("OK: Arcadia 2001 console RESET applied");
}
