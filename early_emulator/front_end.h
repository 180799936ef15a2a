// varnoss's front end: start-up, the per-frame loop, its own input step,
// sprite pass and sound update, the toolbar of twelve icons, the hotkeys,
// the command line and the file dispatcher. It runs the shared 2650 core and
// scanline renderer in their early variant (`CoreVariant::Early`) and keeps
// its own toggles in `Varnoss`; everything goes through the platform layer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "shell/sprites.h"

inline constexpr int kVarnossToolbarSlots = 16;
inline constexpr int kVarnossStripFrames = 30;

struct VarnossState {
  int FullScreen = 0;           // F9
  int FrameSkip = 0;            // 0, 1 or 12
  int SkipCounter = 0;
  int ControllerSwap = 0;       // F6
  int RegisterLine = 0;         // F5
  int AnaloguePots = 0;         // Ctrl+A
  int AutoFirePhase = 0;        // 0-6, the pulse is on in phase 1
  std::array<int, 4> PotPositions{};   // set 1 X, set 1 Y, set 2 X, set 2 Y
  int Button1Countdown = 0;
  int Button2Pulse = 0;
  int Button3Pulse = 0;
  std::array<int, kVarnossToolbarSlots> Hover{};
  int HoverLatch = 0;
  int KeptPictureWidth = 144;   // the picture size display mode 1 keeps
  int KeptPictureHeight = 232;
  // Sprite records of this and the previous pass, by parity.
  std::array<std::array<SpriteRecord, 4>, 2> SpriteRecords{};
  int SpriteParity = 0;
  // Sound change detection.
  int PreviousPitch = 0;
  int PreviousVolume = 0;
  int PreviousPending = 0;
  int PreviousPaused = 0;
  // Frames per second.
  int FramesCounted = 0;
  int FramesPerSecond = 0;
  uint64_t SecondStart = 0;
  std::unique_ptr<platform::Image> PictureImage;
  std::unique_ptr<platform::Image> ButtonStrip;   // "buttons.bmp", 30 frames of 25 x 21
  bool Quit = false;
};

extern VarnossState Varnoss;

// The front end's routines carry the names of morva's, in their early form;
// they live in `early` so both can sit in one link.
namespace early {

// Puts varnoss's state, the shared shell and core state in their start form
// with the early variant selected.
void ResetVarnossState();

// varnoss's eight colours (white 0 .. black 7) into `Palette`.
void FillVarnossPalette();

// `CharacterGenerator` from the embedded "d3.dat".
void FillVarnossCharacterGenerator();

// One command-line argument: an option, or a file (quotes stripped) to load.
void HandleArgument(const std::string& arg);

// Loads by extension: ".asm" assembles, ".sna" restores a snapshot, anything
// else (".rec" too) is a ROM image.
void LoadFile(const std::string& path);
// The open dialog; an accepted name clears the pause and is loaded.
void OpenFileDialog();

// End of line 200: console buttons, keypads and pots.
void VarnossInputStep();
// After the last line: sprites, trail and the two collision registers.
void VarnossSpritePass(bool drawn);
// Once a pass: channel volumes and rates from $18FD and $18FE.
void VarnossSoundUpdate();

// Window sizes of modes 1-10 (height without the toolbar).
platform::Size VarnossWindowSize(int mode);
// The start-up window: `mode` when its window with the toolbar and a window
// manager's frame fits on the desktop, else the largest smaller mode that
// does (mode 1 at least). Full screen (0) stays.
int FittingWindowMode(int mode, platform::Size desktop);
// 0 full screen, 1-10 windows.
bool SetWindowMode(int n);
void CreateImages();
void DrawToolbarStrip();
void DrawToolbarIcons();
void DrawTextByDriver(const std::string& text, int x, int y);
// The toolbar with the mouse (windowed, drawn passes).
void ToolbarStep();
// Hotkeys (drawn passes).
void HotkeyStep();
// The register line text ("IAR ... R6 n").
std::string RegisterLineText();

// The folder of savestate.sna for the program's folder `dir`: `dir` itself
// when it can be written, else the user's state folder $XDG_STATE_HOME/varnoss
// (~/.local/state/varnoss).
std::string StateFolder(const std::string& dir);
// The snapshot to resume at start-up: the one in StateFolder(dir), else one
// left in `dir` when that is another folder; "" when there is none.
std::string SnapshotToRead(const std::string& dir);
// At exit: savestate.sna into StateFolder(dir) (made when missing) when `dir`
// holds the program under its shipped name. False, with the reason on
// standard error, when the file could not be written (the program then ends
// with status 1).
bool SaveStateAtExit(const std::string& dir);

// One pass of the main loop; false once Escape or a quit request ends it.
// With `window` false the toolbar, picture blit, text lines and flip are
// left out (benchmarks run passes so); input is polled instead.
bool RunVarnossFrame(bool window = true);

// Start-up up to the first pass; false (with a message on standard error)
// when the display cannot be opened.
bool VarnossStartUp(const std::vector<std::string>& args);

// The whole program; `args` holds the program's own path first.
int VarnossMain(const std::vector<std::string>& args);

}  // namespace early
