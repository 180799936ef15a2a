// Processor state, the console's write rule, the return-address stack and
// the console reset.
#include <cstdio>

#include "cpu/cpu.h"
#include "shell/state.h"

CpuState Cpu;
uint8_t ConsoleMemory[console::kMemorySize];

int CheckWriteAddress(int address) {
  if (address >= console::kWritableFirst && address <= console::kWritableLast) return 1;
  if (EarlyCore()) return 0;
  char text[64];
  std::snprintf(text, sizeof text, "ERR:Write address=$%04X:%d is unmapped",
                static_cast<unsigned>(address) & 0xFFFFu, address);
  LogMessage(text);
  return 0;
}

void PushReturnAddress(int length) {
  const int sp = ((Cpu.PSU & kPsuStackPointer) + 1) & kPsuStackPointer;
  Cpu.PSU = (Cpu.PSU & ~kPsuStackPointer) | sp;
  Cpu.RAS[sp] = Cpu.IAR + length;
  Cpu.OperandLength = 0;
}

void PullReturnAddress() {
  const int sp = Cpu.PSU & kPsuStackPointer;
  Cpu.IAR = Cpu.RAS[sp];
  Cpu.Page = (Cpu.IAR >> 13) & 3;
  Cpu.PSU = (Cpu.PSU & ~kPsuStackPointer) | ((sp - 1) & kPsuStackPointer);
  Cpu.OperandLength = 0;
}

void ClearSoundPlaying() { Shell.ToneRunning = 0; }

void ResetConsole() {
  if (EarlyCore()) {  // processor and run state only, no log
    Cpu.IAR = 0;
    Cpu.Page = 0;
    Cpu.PSU = kPsuAlwaysSet;
    Cpu.PSL = 0;
    Cpu.R.fill(0);
    Cpu.RAS.fill(0);
    Cpu.CycleAccumulator = 0.0f;
    Cpu.LastCycles = 0;
    Cpu.FlagOut = 0;
    Shell.Paused = 0;
    Shell.PendingAction = 0;
    return;
  }
  Shell.NoSpriteTrail = 0;
  ClearSoundPlaying();
  Shell.SpriteListCount = 0;
  Shell.SpriteView = 0;
  Shell.Playback = 0;
  Shell.Recording = 0;

  Cpu.IAR = 0;
  Cpu.Page = 0;
  Cpu.PSU = kPsuAlwaysSet;
  Cpu.PSL = 0;
  Cpu.CycleAccumulator = 0.0f;
  Cpu.LastCycles = 0;
  Cpu.FlagOut = 0;

  Shell.Paused = 0;
  Shell.StepMode = 0;
  Shell.PendingAction = 0;

  Cpu.R.fill(0);
  Cpu.RAS.fill(0);

  ClearLog();
  LogMessage("OK: Arcadia 2001 console RESET applied");
}
