// morva's own menu bar: a striped strip across the top of the window with a
// row of icon buttons (slots 0-17 of the "buttons.png" strip) and, in menu
// mode 2, a row of group captions and the FPS counter. Also the text-edit mode
// that types characters into screen memory, and every hotkey. The window is
// never cleared: the strip is redrawn only when something in it changes.
//
// Driven by the main loop once a pass: `ToolbarStep` (drawn passes or a single
// click), `TextEditStep`, `HotkeysStep` (drawn passes), `FpsCounterStep` and
// `BlinkRedrawStep`. The toggles it owns live in `Toolbar`; the rest are
// fields of `ShellState`, `InputState` and `MainLoopState`.
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr int kToolbarSlots = 31;   // hover flags of slots 0-30
inline constexpr int kNoSlot = -1;

struct ToolbarState {
  std::array<int, kToolbarSlots> Hover{};
  int HoverLatch = 0;          // once set, hover flags are recomputed on every step
  int LogPanel = 0;            // Ctrl+L
  int LastBlinkPhase = -1;     // blink phase seen by the last blink redraw
  int FpsPassCount = 0;
  int FpsShown = 0;
  uint64_t FpsLastUpdate = 0;  // milliseconds
};

extern ToolbarState Toolbar;

void ResetToolbarState();

// Icon x and frame of a slot, or x < 0 for slots without an icon.
struct ToolbarIcon {
  int x;
  int frame;
};
ToolbarIcon ToolbarIconOf(int slot);

// The slot under the mouse at x in the button row of a window `width` wide
// (20 near the right edge); kNoSlot outside 0-27.
int ToolbarSlotAt(int mouse_x, int width);

// The hovered slot, or kNoSlot.
int HoveredSlot();

// Draws the strip and the toolbar (windowed only).
void DrawMenuStrip();
// Draws the icons and, in menu mode 2, the captions (windowed only).
void DrawToolbar();

// Mouse over and clicks on the buttons; `left_presses` is this pass's count.
void ToolbarStep(int mouse_x, int mouse_y, int left_presses);

// While text-edit mode is on: cursor, typed character, pointer pixel.
void TextEditStep(int mouse_x, int mouse_y);

// Function keys, and the Control (or right mouse button) combinations.
void HotkeysStep();

// "60 FPS" in the caption row; counts passes and updates once a second.
void FpsCounterStep(bool drawn);
// The text shown for a pass count value (NTSC shows 10 less above 10).
std::string FpsText(int shown);

// Redraws the toolbar when a blinking icon changes phase.
void BlinkRedrawStep(bool blink_on);

// The two frame-skip cycles: F8 (0, 1, 12) and the toolbar button (0, 1, 17).
int NextSkipSettingF8(int setting);
int NextSkipSettingButton(int setting);
