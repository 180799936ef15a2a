// The emulator shell's global state: `ShellState` with its defaults, the
// message log `LogLines`, the console colour table `Palette` and `BitTable`.
// One instance of each per process; `ResetShellState` restores the defaults
// so tests can start clean in one call.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "cpu/host.h"

// The flags the processor core reads (Paused, StepMode, LibraryShown,
// SpriteView, SingleStep) come from CpuHoldFlags: StepMode 0 running, 1
// stopped, 2 stopped after a single step; SpriteView 0 off, 1 panel shown, 2
// panel shown and holding the processor. The shell links them to the core.
struct ShellState : CpuHoldFlags {
  int Ntsc = 0;                 // 0: 312 lines (PAL), 1: 262 lines
  int RomIndex = 0;
  int RomSize = 0;
  int SwapControllers = 0;
  int NoSpriteTrail = 0;
  int AnaloguePots = 0;
  int Recording = 0;
  int Playback = 0;
  int PendingAction = 0;        // 1 open a file, 2 save a snapshot or the sprites, 3 silence this pass
  int CollisionsFrozen = 0;
  int AutoFire = 0;
  int ColourInversion = 0;
  int SoundOff = 0;
  int ToneRunning = 0;
  int WindowMode = 7;           // 0 full screen, 1-10 window sizes
  int Driver = 0;               // 0 OpenGL, 1 DirectX 7
  int Smooth = 0;
  int MenuMode = 2;             // 0 none, 1 toolbar only, 2 toolbar and caption row
  int Monitor = 0;              // bit 0 shows the debugger panels
  int FullScreen = 0;
  int DisplayMode = 0;
  int PictureWidth = 144;
  int PictureHeight = 232;
  int WindowWidth = 0;
  int WindowHeight = 0;
  int ToolbarHeight = 27;
  int MenuBarHeight = 0;
  int CharacterCollisionTest = 0;
  int SpriteCollisionTest = 0;
  int SpriteListCount = 0;      // patterns in the sprite editor's list; reset empties it
  int TextEditMode = 0;         // typing into screen memory: fixed band start, no sprites
  int FixedBandStart = 0;       // debugger toggle: band starts at line 17 (Ctrl+V)
  int SpriteTrailOff = 0;       // debugger toggle: no sprite trail (Ctrl+D)
};

extern ShellState Shell;

// 21 text slots (0-20) and a count (0-20), oldest in slot 0.
struct LogState {
  static constexpr int kSlots = 21;
  std::array<std::string, kSlots> Lines;
  int Count = 0;
};

extern LogState LogLines;

// Appends m + " at $HHHH:decimal" (the current IAR) to the log.
void LogMessage(const std::string& m);
// Empties every slot and sets the count to 0.
void ClearLog();

// Packed 24-bit colour, red in bits 16-23; arguments in the order (blue, red, green).
constexpr uint32_t MakeRgb(int blue, int red, int green) {
  return static_cast<uint32_t>(red) * 65536u + static_cast<uint32_t>(green) * 256u +
         static_cast<uint32_t>(blue);
}

// Ten colours: 0-7 the console's (white .. black), 8 grey, 9 dark grey.
extern std::array<uint32_t, 10> Palette;
void FillPalette();

// BitTable[b][v] = bit b of v.
extern std::array<std::array<uint8_t, 256>, 8> BitTable;
void BuildBitTable();

// Restores `ShellState` defaults and empties the log.
void ResetShellState();

// Marks the tone channel stopped for the next sound update.
void ClearSoundPlaying();
