/*
 * Steps the processor through each frame line by line, setting Sense and the line register as a
 * line begins. The position outlives a call, so RunFrames resumes mid-line after a stop, and
 * LoadRomImage rewinds it.
 */
#include "frame_runner.h"

#include <algorithm>

#include "cpu/cpu.h"
#include "shell/state.h"

namespace {

constexpr int kLines = 312;
constexpr int kStepsPerLine = 28;
constexpr int kExtraSteps = 255;
constexpr int kBandStart = 32;
constexpr int kBandLines = 26 * 8;

float LineBudget(int line) {
  if (line < kBandStart) return 7.0f;
  if (line < kBandStart + 232) return 2.23f;
  return 4.55f;
}

int RowValue(int line) {
  if (line < kBandStart) return 0xFF;
  if (line < kBandStart + kBandLines) return 0xF0 + ((line - kBandStart) / 8) % 13;
  return 0xFD;
}

int Line = 0;  // where the next step runs
int Step = 0;

}  // namespace

void LoadRomImage(const std::vector<uint8_t>& image) {
  std::fill(ConsoleMemory, ConsoleMemory + 0x8000, 0);
  for (size_t i = 0; i < image.size() && i < 0x4000; ++i) {
    if (i < 0x1000) {
      ConsoleMemory[i] = image[i];
    } else if (i < 0x2000) {
      ConsoleMemory[0x2000 + i - 0x1000] = image[i];
      ConsoleMemory[0x4000 + i - 0x1000] = image[i];
    } else {
      // File offset $2000 lands at $5000, right behind the second block's copy; the last byte
      // taken, $3FFF, goes to $6FFF.
      ConsoleMemory[0x4000 + i - 0x1000] = image[i];
    }
  }
  ResetShellState();
  ResetConsole();
  Shell.LibraryShown = 0;
  Line = 0;
  Step = 0;
}

int RunFrames(int frames, const std::function<bool()>& stop) {
  int ended = 0;
  while (ended < frames) {
    const bool edge = Line == 0 || Line == kLines - 1;
    if (Step == 0) {
      if (Line == 0) Cpu.PSU &= ~kPsuSense;
      if (Line == kLines - 1) Cpu.PSU |= kPsuSense;
      ConsoleMemory[0x18FF] = static_cast<uint8_t>(Line == kLines - 1 ? 0xFD : RowValue(Line));
    }
    StepCpu(LineBudget(Line));
    if (++Step == kStepsPerLine + (edge ? kExtraSteps : 0)) {
      Step = 0;
      if (++Line == kLines) {
        Line = 0;
        ++ended;
      }
    }
    // Tested after the counters move, so stopping on a frame's last step still counts that frame.
    if (stop && stop()) break;
  }
  return ended;
}
