#include "shell/state.h"

#include <cstdio>

#include "cpu/cpu.h"

ShellState Shell;
LogState LogLines;
std::array<uint32_t, 10> Palette{};
std::array<std::array<uint8_t, 256>, 8> BitTable{};

namespace {

void LogCoreMessage(const char* text) { LogMessage(text); }

// The shell's part of ResetConsole: its run state and the log; varnoss's
// early reset clears the pause and the pending action only.
void ResetRunState(CoreVariant variant) {
  if (variant == CoreVariant::Early) {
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
  Shell.Paused = 0;
  Shell.StepMode = 0;
  Shell.PendingAction = 0;
  ClearLog();
}

// The shell puts itself in place below the processor core before main runs.
const bool kLinkedToCore = [] {
  CpuHost = {&Shell, LogCoreMessage, ResetRunState};
  return true;
}();

}  // namespace

void ClearSoundPlaying() { Shell.ToneRunning = 0; }

void LogMessage(const std::string& m) {
  char suffix[32];
  const unsigned iar = static_cast<unsigned>(Cpu.IAR);
  std::snprintf(suffix, sizeof suffix, " at $%04X:%d", iar & 0xFFFFu, Cpu.IAR);
  LogLines.Lines[LogLines.Count] = m + suffix;
  if (LogLines.Count < 20) ++LogLines.Count;
  if (LogLines.Count == 20) {
    for (int k = 0; k < 20; ++k) LogLines.Lines[k] = std::move(LogLines.Lines[k + 1]);
    LogLines.Lines[20].clear();
  }
}

void ClearLog() {
  for (auto& line : LogLines.Lines) line.clear();
  LogLines.Count = 0;
}

void FillPalette() {
  // MakeRgb takes (blue, red, green).
  Palette = {MakeRgb(255, 255, 255), MakeRgb(0, 255, 255), MakeRgb(255, 0, 255),
             MakeRgb(0, 0, 255),     MakeRgb(255, 255, 0), MakeRgb(0, 255, 0),
             MakeRgb(255, 0, 0),     MakeRgb(0, 0, 0),     MakeRgb(128, 128, 128),
             MakeRgb(64, 64, 64)};
}

void BuildBitTable() {
  for (int b = 0; b < 8; ++b)
    for (int v = 0; v < 256; ++v) BitTable[b][v] = static_cast<uint8_t>((v >> b) & 1);
}

void ResetShellState() {
  Shell = ShellState{};
  ClearLog();
}
