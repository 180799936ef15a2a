// Shared set-up of the renderer and sprite tests: fake platform backends, a
// clean shell, processor, console memory and video tables, and a plain pixel
// buffer as the picture (with a guard band around it that nothing may touch).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "cpu/cpu.h"
#include "platform/backends.h"
#include "platform/fake/backends.h"
#include "shell/input.h"
#include "shell/picture.h"
#include "shell/sprites.h"
#include "shell/state.h"
#include "shell/video.h"

namespace video_test {

constexpr uint32_t kGuard = 0xDEADBEEF;
constexpr int kGuardRows = 16;

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes_.Install();   // the input step on line 200 reads the keyboard
    ResetShellState();
    ResetInputState();
    Cpu = CpuState{};
    std::memset(ConsoleMemory, 0, sizeof ConsoleMemory);
    ResetVideoState();
    ResetSpriteState();
    FillPalette();
    BuildBitTable();
    FillCharacterGenerator();
    UsePicture(144, 232);
  }

  void TearDown() override {
    Picture = LockedPicture{};
    platform::Use({});
  }

  // A picture of w x h pixels inside a buffer with guard rows above and below.
  void UsePicture(int w, int h) {
    Shell.PictureWidth = w;
    Shell.PictureHeight = h;
    buffer_.assign(static_cast<size_t>(w) * (h + 2 * kGuardRows), kGuard);
    Picture.Pixels = buffer_.data() + static_cast<size_t>(w) * kGuardRows;
    Picture.Pitch = w;
  }

  void Fill(int colour) {
    const int pixels = Shell.PictureWidth * Shell.PictureHeight;
    for (int i = 0; i < pixels; ++i) Picture.Pixels[i] = Palette[colour];
  }

  uint32_t At(int x, int y) const { return Picture.Pixels[y * Picture.Pitch + x]; }

  bool GuardIntact() const {
    const size_t band = static_cast<size_t>(Picture.Pitch) * kGuardRows;
    for (size_t i = 0; i < band; ++i)
      if (buffer_[i] != kGuard || buffer_[buffer_.size() - 1 - i] != kGuard) return false;
    return true;
  }

  // One pass as the main loop runs it: fill with the frame background, lines, sprites.
  void Frame(bool drawn = true) {
    if (drawn) Fill(FrameBackground);
    RunFrameLines(drawn);
    DrawSpritesAndCollisions(drawn);
  }

  // One frame, giving $18FF after every line.
  std::vector<int> RowValues(bool drawn = true) {
    std::vector<int> values;
    BeginFrameLines();
    for (int line = 0; line <= Video.LastLine; ++line) {
      RunLine(line, drawn);
      values.push_back(ConsoleMemory[0x18FF]);
    }
    return values;
  }

  // The lines on which $18FF took a new value, with the value.
  static std::vector<std::pair<int, int>> Changes(const std::vector<int>& values) {
    std::vector<std::pair<int, int>> changes;
    for (size_t line = 0; line < values.size(); ++line)
      if (line == 0 || values[line] != values[line - 1])
        changes.emplace_back(static_cast<int>(line), values[line]);
    return changes;
  }

  // Band start N through $18FC.
  static void SetBandStart(int n) { ConsoleMemory[0x18FC] = static_cast<uint8_t>(255 - n); }

  static void Poke(int address, int value) { ConsoleMemory[address] = static_cast<uint8_t>(value); }

  std::vector<uint32_t> buffer_;
  platform::fake::FakeBackends fakes_;
};

}  // namespace video_test
