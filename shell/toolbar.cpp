/*
 * Turns mouse and keyboard input into changes of the shared shell, console-input and main-loop
 * settings, and draws the icon strip that reflects them. ToolbarStep records the slot under the
 * mouse in Toolbar.Hover, then hands a click on that slot to SlotAction, while HotkeysStep reaches
 * many of the same fields from the keyboard. DrawMenuStrip paints the background and ends in
 * DrawToolbar, which picks each icon's frame from the current settings and the hover flags. Some
 * actions are only requested here, by a number left in Shell.PendingAction.
 */
#include "shell/toolbar.h"

#include <cmath>
#include <cstring>

#include "cpu/cpu.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/input.h"
#include "shell/display.h"
#include "shell/input.h"
#include "shell/main_loop.h"
#include "shell/panels.h"
#include "shell/recording.h"
#include "shell/picture.h"
#include "shell/snapshot.h"
#include "shell/sound.h"
#include "shell/state.h"
#include "toolchain/disassembler.h"

ToolbarState Toolbar;

namespace {

namespace vk = platform::vk;

// Takes capital letters only: the offset from 'A' relies on the key codes running in alphabetical
// order.
constexpr int Letter(char c) { return vk::KeyA + (c - 'A'); }

// Slots with an icon: x and frame f (f + 1 highlighted, f + 2/f + 3 the "on" pair).
constexpr ToolbarIcon kIcons[18] = {
    {8, 2},    {40, 0},   {72, 16},  {-1, -1},  {136, 6},  {168, 8},
    {200, 10}, {232, 20}, {264, 12}, {295, 18}, {327, 26}, {359, 22},
    {391, 42}, {423, 38}, {455, 30}, {487, 34}, {519, 46}, {-1, -1},
};

constexpr int kIconY = 4;

// Slots without a case keep their "off" pair whatever the settings are.
bool SlotOn(int slot) {
  switch (slot) {
    // While BlinkOn() is true the icon falls back to its "off" pair, so it flashes and needs a
    // redraw at each change of phase, which BlinkRedrawStep supplies.
    case 10: return (Shell.Recording == 1 || Shell.Playback != 0) && !BlinkOn();
    case 12: return Shell.Smooth != 0;
    case 13: return Shell.SoundOff != 0;
    case 14: return Shell.SpriteView != 0;
    case 15: return Shell.CollisionsFrozen != 0;
    case 16: return Shell.AutoFire != 0;
    default: return false;
  }
}

void DrawSlot(int slot) {
  const ToolbarIcon icon = ToolbarIconOf(slot);
  if (icon.x < 0 || !Screen.ButtonStrip) return;
  // Slot 12 starts at frame 42, so with Smooth on and the mouse over it the frame is 42 + 2 + 1 =
  // 45.
  const int frame = icon.frame + (SlotOn(slot) ? 2 : 0) + (Toolbar.Hover[slot] ? 1 : 0);
  platform::display().DrawFrame(*Screen.ButtonStrip, frame, icon.x, kIconY);
}

// The save dialog runs while Recording is still 1, and StartRecording only after it has become 1.
// The subtraction needs the field to be 0 or 1.
void ToggleRecording() {
  if (Shell.Recording == 1) {
    SilenceSound();
    SaveRecordingDialog();
  }
  Shell.Recording = 1 - Shell.Recording;
  if (Shell.Recording == 1) StartRecording();
}

// Slots 0-2 and kNoSlot fall through to the default; ToolbarStep handles the first three itself,
// so passing any hovered value here is harmless.
void SlotAction(int slot) {
  switch (slot) {
    case 3: Shell.TextEditMode ^= 1; break;
    case 4: ConsoleInput.Button2Pulse = 1; break;
    case 5: ConsoleInput.Button3Pulse = 1; break;
    case 6:
      ConsoleInput.Button1Countdown = 8;
      Shell.Playback = 0;
      break;
    case 7: ResetConsole(); break;
    case 8:
      Loop.SkipSetting = NextSkipSettingButton(Loop.SkipSetting);
      Loop.SkipCounter = 0;
      break;
    case 9:
      Shell.PendingAction = 3;
      Shell.Paused ^= 1;
      if (Shell.Paused == 1) SilenceSound();
      break;
    case 10: ToggleRecording(); break;
    case 11: SwitchDisplayMode(); break;
    case 12:
      // CreateImages comes after the toggle, so it runs with the new value of Smooth.
      FlipDisplay();
      Shell.Smooth ^= 1;
      CreateImages();
      break;
    case 13: Shell.SoundOff ^= 1; break;
    case 14:
      // A value of 2 counts as off: it becomes 0 here and 1 on the next line, so 0 and 2 both lead
      // to 1, and 1 leads to 0.
      if (Shell.SpriteView == 2) Shell.SpriteView = 0;
      Shell.SpriteView = Shell.SpriteView == 0 ? 1 : 0;
      break;
    case 15: Shell.CollisionsFrozen ^= 1; break;
    case 16: Shell.AutoFire ^= 1; break;
    case 17: Shell.ColourInversion ^= 1; break;
    default: break;
  }
}

// A floating-point result as a whole number toward zero; false when it has none.
bool TruncToInt(double v, int* out) {
  // The range is checked before the cast because converting a double that does not fit an int is
  // undefined. A window width of 0 makes the scale in TextEditStep 0, and dividing by it gives
  // infinity or NaN, which stops here with *out untouched.
  if (!std::isfinite(v) || v < -1.0e9 || v > 1.0e9) return false;
  *out = static_cast<int>(std::trunc(v));
  return true;
}

void InvertPicturePixel(int x, int y) {
  if (Picture.Pixels == nullptr || x < 0 || y < 0 || x >= Shell.PictureWidth ||
      y >= Shell.PictureHeight)
    return;
  uint32_t& p = Picture.Pixels[y * Picture.Pitch + x];
  // The mask drops the top byte, so each colour byte is inverted without a borrow: 0x0000FF
  // becomes 0xFFFF00. A second call on the same pixel brings the colour back.
  p = 0xFFFFFFu - (p & 0xFFFFFFu);
}

// Control combinations: a letter pressed while Control (or the right mouse
// button) was down acts once, also when both went up again before this pass;
// the "held" ones act on every pass while both are down, and once for a tap.
void ControlCombinations() {
  auto& input = platform::input();
  const bool control = input.KeyHeld(vk::Control) || input.KeyHeld(vk::RButton);
  const auto hit = [&](char c) { return input.ControlHit(Letter(c)); };
  const auto held = [&](int code) {
    // Asked before the held test, so a tap counts even when Control is already up again.
    const bool tapped = input.ControlHit(code);
    return tapped || (control && input.KeyHeld(code));
  };
  if (hit('L')) Toolbar.LogPanel ^= 1;
  if (hit('Q')) {
    // Clears 0x1000-0x1FFF before the reset, so whatever ResetConsole stores there survives.
    std::memset(ConsoleMemory + 0x1000, 0, 0x1000);
    ResetConsole();
    Shell.StepMode = 1;
  }
  if (hit('Z')) {
    Shell.StepMode = 0;
    // SingleStep is set only around this one StepCpu call; StepMode then ends at 2 whatever it was
    // before.
    Shell.SingleStep = 1;
    StepCpu(16.0f);
    Shell.SingleStep = 0;
    Shell.StepMode = 2;
  }
  if (hit('V')) Shell.FixedBandStart ^= 1;
  if (hit('F')) Shell.AutoFire ^= 1;
  if (hit('C')) Shell.CollisionsFrozen ^= 1;
  if (hit('D')) Shell.SpriteTrailOff ^= 1;
  if (hit('A')) ConsoleInput.AnaloguePotsToggle ^= 1;
  // Any positive mode goes to 0, including the 2 left by Control+Z; zero or less goes to 1.
  if (hit('B')) Shell.StepMode = Shell.StepMode <= 0 ? 1 : 0;
  if (held(Letter('O'))) Shell.PendingAction = 1;
  if (hit('M')) Shell.ToneRunning ^= 1;
  if (hit('S')) {
    SaveSnapshotDialog();
    input.DiscardKeys();
  }
  for (int d = 0; d <= 9; ++d) {
    if (held(vk::Key0 + d)) {
      // Digit 0 selects window mode 1 and digit 9 mode 10. With several digits down, the highest
      // is applied last and wins.
      SetWindowMode(d + 1);
      DrawMenuStrip();
    }
  }
  if (held(Letter('N'))) Shell.Ntsc = 1;
  if (held(Letter('P'))) Shell.Ntsc = 0;
  // Acts on the press: held, it would cycle the menu on every pass.
  if (hit('H')) {
    Shell.MenuMode = Shell.MenuMode >= 2 ? 0 : Shell.MenuMode + 1;
    DrawMenuStrip();
    input.DiscardKeys();
  }
}

}  // namespace

// Also puts LastBlinkPhase back to -1, which matches neither phase, so the next BlinkRedrawStep
// counts as a change.
void ResetToolbarState() { Toolbar = ToolbarState{}; }

ToolbarIcon ToolbarIconOf(int slot) {
  if (slot < 0 || slot >= 18) return {-1, -1};
  return kIcons[slot];
}

int ToolbarSlotAt(int mouse_x, int width) {
  // Each slot is 32 pixels wide from x = 4: x = 136 gives 132 / 32 = 4. Division truncates toward
  // zero, so x = 0-3 also gives slot 0.
  int slot = (mouse_x - 4) / 32;
  // Overrides the computed slot: in a window 640 wide, x from 607 on is slot 20.
  if (mouse_x > width - 34) slot = 20;
  return (slot >= 0 && slot < 28) ? slot : kNoSlot;
}

// ToolbarStep sets at most one flag after clearing them all, so the first one found is the only
// one.
int HoveredSlot() {
  for (int slot = 0; slot < kToolbarSlots; ++slot)
    if (Toolbar.Hover[static_cast<size_t>(slot)]) return slot;
  return kNoSlot;
}

void DrawMenuStrip() {
  if (Shell.FullScreen != 0) return;
  auto& display = platform::display();
  const int w = Shell.WindowWidth;
  display.SetBlend(platform::Blend::Solid);
  display.SetAlpha(1.0f);
  display.SetColour(200, 200, 205);
  display.FillRect(0, 0, w, 29);
  display.SetColour(0, 0, 0);
  for (int y = 0; y <= 28; y += 2) display.Line(0, y, w - 1, y);
  display.Line(0, 29, w - 1, 29);
  display.SetColour(200, 200, 205);
  display.FillRect(0, 30, w, 20);
  display.SetColour(230, 230, 255);
  display.Line(0, 50, w - 1, 50);
  display.SetColour(0, 0, 0);
  display.FillRect(0, 51, w, 10);
  display.SetColour(255, 255, 255);
  // Must come last, since the fills above erase the icons and captions.
  DrawToolbar();
}

// Paints over what is there and erases nothing. A change that hides icons or captions therefore
// has to go through DrawMenuStrip.
void DrawToolbar() {
  if (Shell.FullScreen != 0) return;
  auto& display = platform::display();
  display.SetScale(1.0f, 1.0f);
  display.SetBlend(platform::Blend::Solid);
  display.SetAlpha(1.0f);
  display.SetColour(255, 255, 255);
  DrawSlot(0);
  DrawSlot(1);
  if (Shell.LibraryShown == 0) {
    DrawSlot(2);
    if (Shell.WindowMode > 1)
      for (int slot = 4; slot <= 7; ++slot) DrawSlot(slot);
    if (Shell.WindowMode > 5)
      for (int slot = 8; slot <= 15; ++slot) DrawSlot(slot);
    DrawSlot(16);
  }
  if (Shell.MenuMode == 2 && Shell.LibraryShown == 0) {
    DrawPanelText(3, 8, 36, "FILE");
    DrawPanelText(3, 72, 36, "VIEW");
    DrawPanelText(3, 136, 36, "OPTIONS");
    DrawPanelText(3, 232, 36, "EXTRA");
    DrawPanelText(3, 317, 36, "HELP");
  }
}

void ToolbarStep(int mouse_x, int mouse_y, int left_presses) {
  // 1. Hover.
  if ((mouse_y > 3 && mouse_y < 56) || Toolbar.HoverLatch) Toolbar.Hover.fill(0);
  if (mouse_y > 3 && mouse_y < 26) {
    const int slot = ToolbarSlotAt(mouse_x, Shell.WindowWidth);
    if (slot != kNoSlot) {
      Toolbar.Hover[static_cast<size_t>(slot)] = 1;
      Toolbar.HoverLatch = 1;
    }
  }
  // Read after the update, so a click acts on the button under the mouse in this pass.
  const int hovered = HoveredSlot();

  // 2. Library, open and save act once per press (a held button would toggle
  // the library on every pass and reopen the dialog after it closes).
  auto& input = platform::input();
  if (left_presses > 0 || input.KeyHeld(vk::LButton)) {
    if (left_presses > 0) {
      if (hovered == 0) {
        Screen.ZoomX = Screen.ZoomY = 1.0f;
        Shell.PendingAction = 0;
        Shell.LibraryShown = 1 - Shell.LibraryShown;
        DrawMenuStrip();
      } else if (hovered == 1) {
        Shell.LibraryShown = 0;
        Shell.PendingAction = 1;
      } else if (hovered == 2) {
        Shell.LibraryShown = 0;
        Shell.PendingAction = 2;
      }
    }
    // left_presses is a copy of the count, so step 3 still sees the click after this discard.
    input.DiscardMousePresses();
  }

  // 3. The other buttons act on a click.
  if (left_presses > 0) SlotAction(hovered);

  // 4. Highlights follow the mouse.
  if (Shell.MenuMode != 0) DrawToolbar();
}

void TextEditStep(int mouse_x, int mouse_y) {
  if (Shell.TextEditMode == 0) return;
  const double pw = Shell.PictureWidth, ph = Shell.PictureHeight;
  int px = 0, py = 0;
  // Scales window to picture coordinates: with a window 640 wide and a picture 320 wide, x = 319
  // is divided by 640 / 319 and gives 159.
  if (!TruncToInt(mouse_x / (Shell.WindowWidth / (pw - 1)), &px) ||
      !TruncToInt(mouse_y / ((Shell.WindowHeight - Shell.MenuBarHeight + 1) / (ph - 1)), &py))
    return;

  // 2. The blinking cursor cell.
  const int cx = ((px - 8) / 8 + 1) * 8;
  const int cy = ((py - 30) / 8 + 1) * 8;
  if (cy + 1 > 0 && cx > 0 && cx + 8 < Shell.PictureWidth && cy + 9 < Shell.PictureHeight &&
      Loop.BlinkCounter16 >= 8) {
    for (int i = 0; i < 10; ++i) {
      InvertPicturePixel(cx - 1 + i, cy);
      InvertPicturePixel(cx - 1 + i, cy + 9);
    }
    // Leaves out both end rows, because inverting a corner twice would make it vanish.
    for (int j = 1; j < 9; ++j) {
      InvertPicturePixel(cx - 1, cy + j);
      InvertPicturePixel(cx + 8, cy + j);
    }
  }

  // 3. A typed character goes into the screen cell under the mouse, and only there.
  const int k = platform::input().NextChar();
  if (k != 0) {
    const int column = (px - 8) / 8;
    const int row = (py - 22) / 8 - 1;
    // Limits the store to 16 x 13 cells, addresses 0x1800-0x18CF. For px = py = 100, column 11 and
    // row 8 give 0x188B.
    if (column >= 0 && column < 16 && row >= 0 && row < 13)
      ConsoleMemory[0x1800 + column + 16 * row] = static_cast<uint8_t>(k & 0xFF);
  }

  // 4. The pointer.
  if (px >= 0 && px < Shell.PictureWidth && py - 21 >= 0 && py - 21 < Shell.PictureHeight)
    PlotPixel(px, py - 21, Loop.BlinkCounter16 < 8 ? 3 : 7);
}

int NextSkipSettingF8(int setting) {
  ++setting;
  if (setting == 2) setting = 12;
  // Also catches a 17 left by the toolbar button, since both cycles share Loop.SkipSetting.
  if (setting > 12) setting = 0;
  return setting;
}

int NextSkipSettingButton(int setting) {
  ++setting;
  if (setting == 2) setting = 17;
  if (setting > 17) setting = 0;
  return setting;
}

void HotkeysStep() {
  auto& input = platform::input();
  auto& clock = platform::timing();
  // These delays hold up the whole pass to slow the program down; with both keys down they add up
  // to 290 ms.
  if (input.KeyHeld(vk::Prior)) clock.Delay(40);
  if (input.KeyHeld(vk::Next)) clock.Delay(250);
  if (input.KeyHit(vk::F12)) {
    if (Shell.SpriteView == 2) Shell.SpriteView = 0;
    Shell.SpriteView = Shell.SpriteView == 0 ? 1 : 0;
  }
  if (input.KeyHeld(vk::F11)) {
    DisassembleRomToAsm();
    input.DiscardKeys();
  }
  if (input.KeyHeld(vk::F10)) {
    Shell.PendingAction = 1;
    input.DiscardKeys();
  }
  if (input.KeyHit(vk::F9)) ToggleFullScreen();
  if (input.KeyHit(vk::F8)) {
    Loop.SkipSetting = NextSkipSettingF8(Loop.SkipSetting);
    Loop.SkipCounter = 0;
  }
  if (input.KeyHit(vk::F7)) ConsoleInput.ControllerSwap ^= 1;
  if (input.KeyHit(vk::F6)) {
    // Unlike Control+H, this never returns to 0: from 0 it goes to 1, then alternates between 2
    // and 1.
    Shell.MenuMode = Shell.MenuMode >= 2 ? 1 : Shell.MenuMode + 1;
    DrawMenuStrip();
  }
  if (input.KeyHit(vk::F5)) Shell.Monitor ^= 1;
  if (input.KeyHit(vk::F4)) ResetConsole();

  ControlCombinations();
}

std::string FpsText(int shown) {
  int value = shown;
  if (Shell.Ntsc == 1 && value > 10) value -= 10;
  return std::to_string(value) + " FPS";
}

void FpsCounterStep(bool drawn) {
  // Also drawn in full screen, over the picture.
  if (drawn) {
    auto& display = platform::display();
    const int w = Shell.WindowWidth;
    display.SetBlend(platform::Blend::Solid);
    display.SetColour(200, 200, 205);
    // Erases the previous text, which a shorter one would not cover.
    display.FillRect(w - 60, 36, 58, 8);
    DrawPanelText(3, w - 60, 36, FpsText(Toolbar.FpsShown));
  }
  const uint64_t now = platform::timing().Milliseconds();
  if (now - Toolbar.FpsLastUpdate > 1000) {
    Toolbar.FpsLastUpdate = now;
    int count = Toolbar.FpsPassCount;
    // Steadies the display near full speed: counts of 59-63 all become 61 and show as 60.
    if (count > 58 && count < 64) count = 61;
    // A count of 0, as on a first call, would give -1 and is held at 0.
    Toolbar.FpsShown = count - 1 < 0 ? 0 : count - 1;
    Toolbar.FpsPassCount = 0;
  }
  // Counts undrawn passes too. Coming after the reset, it makes the pass that closes one interval
  // the first of the next.
  ++Toolbar.FpsPassCount;
}

void BlinkRedrawStep(bool blink_on) {
  const int phase = blink_on ? 1 : 0;
  const bool changed = phase != Toolbar.LastBlinkPhase;
  // Stored before the early return, so a change that happens while the menu is off is not redrawn
  // later.
  Toolbar.LastBlinkPhase = phase;
  if (!changed || Shell.MenuMode == 0) return;
  if (Shell.CollisionsFrozen == 1 || Shell.Recording == 1 || Shell.Playback == 1) DrawToolbar();
}
