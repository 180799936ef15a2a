// What the processor core needs of the program that runs it, and nothing
// more: the flags that hold the processor, the debugger's single-step flag,
// where the core's log lines go, and the program's own part of a console
// reset. The core never includes the program's headers: the program points
// `CpuHost` at its own (morva's shell does so in shell/state.cpp). Left as it
// starts, nothing holds the processor, log lines are dropped and a reset
// touches the processor alone, which is how a benchmark runs the core.
#pragma once

enum class CoreVariant;

// The program's flags that the core reads; the shell's `ShellState` carries
// them under these names.
struct CpuHoldFlags {
  int Paused = 0;        // 1: the user has paused emulation
  int StepMode = 0;      // above 0: the debugger has stopped the processor
  int LibraryShown = 1;  // 1: the ROM library is shown
  int SpriteView = 0;    // above 1: the sprite editor holds the processor
  int SingleStep = 0;    // 1 only while the debugger runs one instruction
};

struct CpuHostLink {
  const CpuHoldFlags* Flags = nullptr;          // null: never held
  void (*Log)(const char* text) = nullptr;      // null: lines are dropped
  void (*Reset)(CoreVariant variant) = nullptr; // the program's part of ResetConsole
};

extern CpuHostLink CpuHost;
