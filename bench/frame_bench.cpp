// Whole headless frames of morva: the scanline renderer interleaved with the
// processor, then the sprites and collision registers, into a plain pixel
// buffer. The program rewrites the whole screen and moves all four sprites
// every frame. Reported as emulated frames per second (items_per_second).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "cpu/cpu.h"
#include "shell/picture.h"
#include "shell/sprites.h"
#include "shell/state.h"
#include "shell/video.h"

namespace {

constexpr uint8_t kBusyProgram[] = {
    0x05, 0xD0,        // $0000 LODI,R1 $D0
    0x0C, 0x18, 0xF8,  // $0002 LODA,R0 $18F8     first code of this frame
    0x84, 0x01,        // $0005 ADDI,R0 1
    0xCC, 0x18, 0xF8,  // $0007 STRA,R0 $18F8
    0xCD, 0x77, 0xFF,  // $000A STRA,R0 $17FF,R1  fill the 208 screen bytes
    0x84, 0x03,        // $000D ADDI,R0 3
    0xF9, 0x79,        // $000F BDRR,R1 $000A
    0x06, 0x08,        // $0011 LODI,R2 8
    0x0E, 0x78, 0xEF,  // $0013 LODA,R0 $18EF,R2  move every sprite one step
    0x84, 0x01,        // $0016 ADDI,R0 1
    0xCE, 0x78, 0xEF,  // $0018 STRA,R0 $18EF,R2
    0xFA, 0x76,        // $001B BDRR,R2 $0013
    0xB4, 0x80,        // $001D TPSU $80          wait for the last line
    0x98, 0x7C,        // $001F BCFR,EQ $001D
    0xB4, 0x80,        // $0021 TPSU $80          and for the next frame
    0x18, 0x7C,        // $0023 BCTR,EQ $0021
    0x1F, 0x00, 0x00,  // $0025 BCTA,UN $0000
};

std::vector<uint32_t> picture;

void SetUpConsole() {
  ResetShellState();
  Shell.LibraryShown = 0;
  Cpu = CpuState{};
  std::memset(ConsoleMemory, 0, sizeof ConsoleMemory);
  std::memcpy(ConsoleMemory, kBusyProgram, sizeof kBusyProgram);
  ResetVideoState();
  ResetSpriteState();
  FillPalette();
  BuildBitTable();
  FillCharacterGenerator();
  ConsoleMemory[0x18FC] = 0xDF;   // band from line 32
  ConsoleMemory[0x19F9] = 0x87;   // 8-line rows on black
  ConsoleMemory[0x19FA] = 0xD3;   // sprite colours, sizes mixed
  ConsoleMemory[0x19FB] = 0x6A;
  for (int i = 0; i < 64; ++i) ConsoleMemory[0x1980 + i] = static_cast<uint8_t>(0x3C ^ (i * 37));
  for (int s = 0; s < 4; ++s) {
    ConsoleMemory[0x18F0 + 2 * s] = static_cast<uint8_t>(60 + 40 * s);
    ConsoleMemory[0x18F1 + 2 * s] = static_cast<uint8_t>(50 + 30 * s);
  }
  picture.assign(144 * 232, 0);
  Picture.Pixels = picture.data();
  Picture.Pitch = 144;
}

void RunFrames(benchmark::State& state, bool drawn) {
  SetUpConsole();
  for (auto _ : state) {
    // The picture is filled with the frame background as the main loop does.
    if (drawn) FillPixels(picture.data(), 144, 144, 232, Palette[FrameBackground & 7]);
    RunFrameLines(drawn);
    DrawSpritesAndCollisions(drawn);
    benchmark::DoNotOptimize(picture.data());
  }
  state.SetItemsProcessed(state.iterations());
  Picture = LockedPicture{};
}

void BM_BusyFrameDrawn(benchmark::State& state) { RunFrames(state, true); }
void BM_BusyFrameSkipped(benchmark::State& state) { RunFrames(state, false); }

BENCHMARK(BM_BusyFrameDrawn);
BENCHMARK(BM_BusyFrameSkipped);

}  // namespace
