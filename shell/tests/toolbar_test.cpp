// The menu strip and toolbar, the hover arithmetic, the button actions, the
// hotkey cycles, the FPS counter and the text-edit mode on the fake backends.
#include <algorithm>
#include <cstring>

#include "shell/input.h"
#include "shell/library.h"
#include "shell/panels.h"
#include "shell/toolbar.h"
#include "spine_fixture.h"

namespace {

namespace vk = platform::vk;
constexpr int Letter(char c) { return vk::KeyA + (c - 'A'); }

class ToolbarTest : public spine::SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    ResetToolbarState();
    ResetLibraryState();
    ResetInputState();
    FillPanelFont();
    ASSERT_TRUE(SetWindowMode(8));   // 720 x 651
    Shell.LibraryShown = 0;
  }

  // One toolbar step with a click (or none) at (x, y).
  void ClickAt(int x, int y, int presses = 1) {
    fakes_.input.MoveMouse(x, y);
    ToolbarStep(x, y, presses);
  }

  void TapWithControl(int key) {
    fakes_.input.Press(vk::Control);
    fakes_.input.Tap(key);
    HotkeysStep();
    fakes_.input.Release(vk::Control);
  }

  uint32_t Pixel(int x, int y) { return fakes_.display.CanvasPixel(x, y); }
};

TEST_F(ToolbarTest, SlotUnderTheMouse) {
  const struct {
    int x, width, slot;
  } cases[] = {
      {8, 720, 0},     {35, 720, 0},    {36, 720, 1},   {104, 720, 3},  {548, 720, 17},
      {579, 720, 17},  {580, 720, 18},  {690, 720, 20}, {686, 720, 21}, {900, 720, 20},
      {0, 720, 0},     {-40, 720, kNoSlot},             {2000, 2304, kNoSlot},
      {120, 144, 20},  {100, 144, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("x " + std::to_string(c.x) + " width " + std::to_string(c.width));
    EXPECT_EQ(ToolbarSlotAt(c.x, c.width), c.slot);
  }
}

TEST_F(ToolbarTest, HoverFollowsTheButtonRowAndIsClearedBelowIt) {
  ClickAt(200, 10, 0);
  EXPECT_EQ(HoveredSlot(), 6);
  EXPECT_EQ(Toolbar.HoverLatch, 1);
  ClickAt(200, 3, 0);    // above the row: the latch still clears it
  EXPECT_EQ(HoveredSlot(), kNoSlot);
  ClickAt(40, 25, 0);
  EXPECT_EQ(HoveredSlot(), 1);
  ClickAt(40, 26, 0);
  EXPECT_EQ(HoveredSlot(), kNoSlot);
}

TEST_F(ToolbarTest, ClicksOnSlotsWithoutIconsAndTheRightEdge) {
  ClickAt(104, 10);
  EXPECT_EQ(Shell.TextEditMode, 1);
  ClickAt(104, 10);
  EXPECT_EQ(Shell.TextEditMode, 0);
  ClickAt(560, 10);
  EXPECT_EQ(Shell.ColourInversion, 1);

  // Slot 20 hovers but does nothing.
  const ShellState before = Shell;
  ClickAt(Shell.WindowWidth - 30, 10);
  EXPECT_EQ(HoveredSlot(), 20);
  EXPECT_EQ(std::memcmp(&before, &Shell, sizeof Shell), 0);

  // Menu mode 0: the strip is covered but its band still takes clicks.
  Shell.MenuMode = 0;
  ClickAt(104, 10);
  EXPECT_EQ(Shell.TextEditMode, 1);
}

TEST_F(ToolbarTest, LibraryButtonActsOncePerPress) {
  Screen.ZoomX = Screen.ZoomY = 0.3f;
  fakes_.input.FeedMouseButton(vk::LButton, true);
  ClickAt(20, 10);
  EXPECT_EQ(Shell.LibraryShown, 1);
  EXPECT_EQ(Screen.ZoomX, 1.0f);
  for (int pass = 0; pass < 5; ++pass) ClickAt(20, 10, 0);   // still held, no new press
  EXPECT_EQ(Shell.LibraryShown, 1);
  fakes_.input.FeedMouseButton(vk::LButton, false);
  ClickAt(20, 10);   // a quick click (released before the pass) counts too
  EXPECT_EQ(Shell.LibraryShown, 0);

  ClickAt(50, 10);
  EXPECT_EQ(Shell.PendingAction, 1);
  Shell.LibraryShown = 1;
  ClickAt(80, 10);
  EXPECT_EQ(Shell.PendingAction, 2);
  EXPECT_EQ(Shell.LibraryShown, 0);
}

TEST_F(ToolbarTest, ButtonsToggleTheirStates) {
  const struct {
    int x;
    int ShellState::*field;
  } toggles[] = {{430, &ShellState::SoundOff},
                 {490, &ShellState::CollisionsFrozen},
                 {525, &ShellState::AutoFire},
                 {400, &ShellState::Smooth}};
  for (const auto& t : toggles) {
    SCOPED_TRACE("x " + std::to_string(t.x));
    ClickAt(t.x, 10);
    EXPECT_EQ(Shell.*t.field, 1);
    ClickAt(t.x, 10);
    EXPECT_EQ(Shell.*t.field, 0);
  }

  ClickAt(300, 10);   // pause
  EXPECT_EQ(Shell.Paused, 1);
  EXPECT_EQ(Shell.PendingAction, 3);
  ASSERT_FALSE(fakes_.audio.calls.empty());
  EXPECT_EQ(fakes_.audio.calls.back().value, 0.0f);

  Shell.SpriteView = 2;
  ClickAt(460, 10);
  EXPECT_EQ(Shell.SpriteView, 1);
  ClickAt(460, 10);
  EXPECT_EQ(Shell.SpriteView, 0);

  ClickAt(205, 10);
  EXPECT_EQ(ConsoleInput.Button1Countdown, 8);
  ClickAt(140, 10);
  EXPECT_EQ(ConsoleInput.Button2Pulse, 1);
  ClickAt(170, 10);
  EXPECT_EQ(ConsoleInput.Button3Pulse, 1);

  ClickAt(365, 10);   // display mode
  EXPECT_EQ(Shell.DisplayMode, 1);
  EXPECT_EQ(Screen.PictureImage->Width(), 160);
}

TEST_F(ToolbarTest, FrameSkipCycles) {
  std::vector<int> button, f8;
  for (int i = 0; i < 4; ++i) {
    Loop.SkipCounter = 5;
    ClickAt(270, 10);
    EXPECT_EQ(Loop.SkipCounter, 0);
    button.push_back(Loop.SkipSetting);
  }
  EXPECT_EQ(button, (std::vector<int>{1, 17, 0, 1}));
  Loop.SkipSetting = 0;
  for (int i = 0; i < 4; ++i) {
    fakes_.input.Tap(vk::F8);
    HotkeysStep();
    f8.push_back(Loop.SkipSetting);
  }
  EXPECT_EQ(f8, (std::vector<int>{1, 12, 0, 1}));
}

TEST_F(ToolbarTest, MenuModeCyclesOfF6AndControlH) {
  std::vector<int> f6, ctrl_h;
  Shell.MenuMode = 0;
  for (int i = 0; i < 3; ++i) {
    fakes_.input.Tap(vk::F6);
    HotkeysStep();
    f6.push_back(Shell.MenuMode);
  }
  EXPECT_EQ(f6, (std::vector<int>{1, 2, 1}));
  Shell.MenuMode = 0;
  for (int i = 0; i < 3; ++i) {
    TapWithControl(Letter('H'));
    ctrl_h.push_back(Shell.MenuMode);
  }
  EXPECT_EQ(ctrl_h, (std::vector<int>{1, 2, 0}));

  // Held down over several passes, H acts once.
  fakes_.input.Press(vk::Control);
  fakes_.input.Press(Letter('H'));
  for (int pass = 0; pass < 4; ++pass) HotkeysStep();
  EXPECT_EQ(Shell.MenuMode, 1);
}

TEST_F(ToolbarTest, FunctionKeys) {
  fakes_.input.Tap(vk::F7);
  fakes_.input.Tap(vk::F5);
  fakes_.input.Tap(vk::F12);
  HotkeysStep();
  EXPECT_EQ(ConsoleInput.ControllerSwap, 1);
  EXPECT_EQ(Shell.Monitor, 1);
  EXPECT_EQ(Shell.SpriteView, 1);
  fakes_.input.Press(vk::F10);
  HotkeysStep();
  EXPECT_EQ(Shell.PendingAction, 1);
  fakes_.input.Release(vk::F10);
  fakes_.input.Press(vk::Prior);
  HotkeysStep();
  EXPECT_EQ(fakes_.clock.delays, (std::vector<int>{40}));
}

TEST_F(ToolbarTest, ControlCombinations) {
  TapWithControl(Letter('L'));
  EXPECT_EQ(Toolbar.LogPanel, 1);
  TapWithControl(Letter('V'));
  EXPECT_EQ(Shell.FixedBandStart, 1);
  TapWithControl(Letter('D'));
  EXPECT_EQ(Shell.SpriteTrailOff, 1);
  TapWithControl(Letter('A'));
  EXPECT_EQ(ConsoleInput.AnaloguePotsToggle, 1);
  TapWithControl(Letter('M'));
  EXPECT_EQ(Shell.ToneRunning, 1);
  TapWithControl(Letter('B'));
  EXPECT_EQ(Shell.StepMode, 1);
  TapWithControl(Letter('B'));
  EXPECT_EQ(Shell.StepMode, 0);

  // The right mouse button works like Control.
  fakes_.input.Press(vk::RButton);
  fakes_.input.Tap(Letter('C'));
  HotkeysStep();
  EXPECT_EQ(Shell.CollisionsFrozen, 1);
  fakes_.input.Release(vk::RButton);

  // Ctrl+2 held opens window mode 3; N and P pick the line count.
  fakes_.input.Press(vk::Control);
  fakes_.input.Press(vk::Key0 + 2);
  fakes_.input.Press(Letter('N'));
  HotkeysStep();
  EXPECT_EQ(Shell.WindowMode, 3);
  EXPECT_EQ(Shell.WindowWidth, 352);
  EXPECT_EQ(Shell.Ntsc, 1);
}

TEST_F(ToolbarTest, ControlTapBetweenTwoPassesActsOnce) {
  // Control and the key both go down and up again before the pass looks.
  const auto tap = [&](int key) {
    fakes_.input.Press(vk::RControl);
    fakes_.input.Tap(key);
    fakes_.input.Release(vk::RControl);
    HotkeysStep();
  };
  tap(Letter('L'));
  EXPECT_EQ(Toolbar.LogPanel, 1);
  tap(Letter('F'));
  EXPECT_EQ(Shell.AutoFire, 1);
  HotkeysStep();
  EXPECT_EQ(Toolbar.LogPanel, 1) << "acts once";
  EXPECT_EQ(Shell.AutoFire, 1);
  // The keys that act while held act once for a tap too.
  tap(Letter('N'));
  EXPECT_EQ(Shell.Ntsc, 1);
  tap(Letter('P'));
  EXPECT_EQ(Shell.Ntsc, 0);
  tap(vk::Key0 + 3);
  EXPECT_EQ(Shell.WindowMode, 4);
  tap(Letter('O'));
  EXPECT_EQ(Shell.PendingAction, 1);
  Shell.PendingAction = 0;
  HotkeysStep();
  EXPECT_EQ(Shell.PendingAction, 0);
  // Ctrl+S: the save dialog, cancelled.
  tap(Letter('S'));
  ASSERT_EQ(fakes_.dialogs.requests.size(), 1u);
  EXPECT_EQ(fakes_.dialogs.requests[0].title, "Save Snapshot: Enter file name");
}

TEST_F(ToolbarTest, LettersPressedWithoutControlDoNotActLater) {
  fakes_.input.Tap(Letter('L'));
  fakes_.input.Tap(Letter('F'));
  HotkeysStep();
  fakes_.input.Press(vk::Control);
  HotkeysStep();
  EXPECT_EQ(Toolbar.LogPanel, 0);
  EXPECT_EQ(Shell.AutoFire, 0);
}

TEST_F(ToolbarTest, SingleStepAndClear) {
  Shell.LibraryShown = 0;
  ConsoleMemory[0] = 0x04;   // LODI,R0 $2A
  ConsoleMemory[1] = 0x2A;
  ConsoleMemory[0x1234] = 7;
  Shell.StepMode = 1;
  TapWithControl(Letter('Z'));
  EXPECT_EQ(Cpu.R[0], 0x2A);
  EXPECT_EQ(Cpu.IAR, 2);
  EXPECT_EQ(Shell.StepMode, 2);
  EXPECT_EQ(Shell.SingleStep, 0);

  TapWithControl(Letter('Q'));
  EXPECT_EQ(ConsoleMemory[0x1234], 0);
  EXPECT_EQ(ConsoleMemory[0], 0x04);
  EXPECT_EQ(Cpu.IAR, 0);
  EXPECT_EQ(Shell.StepMode, 1);
}

TEST_F(ToolbarTest, FpsCounter) {
  const struct {
    int passes, ntsc;
    const char* text;
  } cases[] = {{60, 0, "60 FPS"}, {60, 1, "50 FPS"}, {62, 0, "60 FPS"},
               {45, 0, "45 FPS"}, {45, 1, "35 FPS"}, {5, 1, "5 FPS"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.passes) + " passes, ntsc " + std::to_string(c.ntsc));
    Shell.Ntsc = c.ntsc;
    fakes_.clock.now += 1001;
    FpsCounterStep(true);   // update: the count starts again
    for (int i = 0; i < c.passes; ++i) {
      fakes_.clock.now += 1000 / (c.passes + 1);
      FpsCounterStep(true);
    }
    fakes_.clock.now += 1001 - 1000 / (c.passes + 1) * c.passes;
    FpsCounterStep(true);
    EXPECT_EQ(FpsText(Toolbar.FpsShown), c.text);
  }
  // The text is in the caption row, right-aligned; in full screen too, over
  // the picture (only the strip and its icons are left out there).
  const auto ink = [&] {
    bool any = false;
    for (int x = 660; x < 718; ++x)
      for (int y = 36; y < 44; ++y) any |= Pixel(x, y) == 0;
    return any;
  };
  EXPECT_TRUE(ink());
  auto& display = platform::display();
  display.SetColour(255, 255, 255);
  display.FillRect(0, 0, 720, 651);
  Shell.FullScreen = 1;
  FpsCounterStep(true);
  EXPECT_EQ(Pixel(715, 37), 0xC8C8CDu);
  EXPECT_TRUE(ink());
  // Not on a pass that is not drawn.
  display.FillRect(0, 0, 720, 651);
  FpsCounterStep(false);
  EXPECT_FALSE(ink());
}

TEST_F(ToolbarTest, MenuStripAndIcons) {
  Shell.MenuMode = 2;
  DrawMenuStrip();
  EXPECT_EQ(Pixel(700, 0), 0u);
  EXPECT_EQ(Pixel(700, 1), 0xC8C8CDu);
  EXPECT_EQ(Pixel(700, 29), 0u);
  EXPECT_EQ(Pixel(700, 40), 0xC8C8CDu);
  EXPECT_EQ(Pixel(700, 50), 0xE6E6FFu);
  EXPECT_EQ(Pixel(700, 55), 0u);

  // Slot 0 shows frame 2; hovered, frame 3.
  ASSERT_TRUE(Screen.ButtonStrip);
  const auto frame_pixel = [&](int frame, int x, int y) {
    return Screen.ButtonStrip->At((frame % 10) * 25 + x, (frame / 10) * 20 + y) & 0xFFFFFFu;
  };
  EXPECT_EQ(Pixel(8 + 12, 4 + 10), frame_pixel(2, 12, 10));
  EXPECT_NE(frame_pixel(2, 3, 3), frame_pixel(3, 3, 3));
  ClickAt(20, 10, 0);
  EXPECT_EQ(Pixel(8 + 3, 4 + 3), frame_pixel(3, 3, 3));
  // The sound button shows its "on" pair while muted.
  Shell.SoundOff = 1;
  DrawToolbar();
  EXPECT_EQ(Pixel(423 + 18, 4 + 8), frame_pixel(40, 18, 8));

  // Captions in black on the caption row.
  int ink = 0;
  for (int x = 8; x < 40; ++x)
    for (int y = 36; y < 44; ++y) ink += Pixel(x, y) == 0;
  EXPECT_GT(ink, 10);

  // With the library shown, only slots 0 and 1 are drawn.
  Shell.LibraryShown = 1;
  DrawMenuStrip();
  EXPECT_EQ(Pixel(72 + 12, 4), 0u);          // the stripes, not the save icon
  EXPECT_EQ(Pixel(72 + 12, 5), 0xC8C8CDu);
  EXPECT_EQ(Pixel(10, 40), 0xC8C8CDu);       // no captions

  // Nothing in full screen.
  Shell.FullScreen = 1;
  const uint64_t revision = fakes_.display.canvas().Revision();
  DrawMenuStrip();
  EXPECT_EQ(fakes_.display.canvas().Revision(), revision);
}

class TextEditTest : public ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    Shell.TextEditMode = 1;
    Shell.MenuBarHeight = 59;
    LockPicture(7);
  }
  // Mouse position of picture point (px, py) with the 720 x 651 window.
  static int MouseX(int px) { return static_cast<int>(px * (720.0 / 143.0)) + 1; }
  static int MouseY(int py) { return static_cast<int>(py * ((651.0 - 59 + 1) / 231.0)) + 1; }
};

TEST_F(TextEditTest, TypedCharactersGoIntoTheCellUnderTheMouse) {
  fakes_.input.Type('A');
  TextEditStep(MouseX(10), MouseY(32));
  EXPECT_EQ(ConsoleMemory[0x1800], 'A');
  fakes_.input.Type(0x20AC);   // a code above 255 keeps its low byte
  TextEditStep(MouseX(8 + 8 * 15 + 2), MouseY(22 + 8 * 13 + 2));
  EXPECT_EQ(ConsoleMemory[0x1800 + 15 + 16 * 12], 0xAC);
}

TEST_F(TextEditTest, PokesOutsideTheScreenCellsAreDropped) {
  std::vector<uint8_t> before(ConsoleMemory, ConsoleMemory + 0x8000);
  const struct {
    int px, py;
  } outside[] = {{10, 0}, {10, 12}, {140, 32}, {8 + 8 * 16 + 1, 40}, {10, 22 + 8 * 14 + 1}, {10, 231}};
  for (const auto& p : outside) {
    SCOPED_TRACE(std::to_string(p.px) + ", " + std::to_string(p.py));
    fakes_.input.Type('Z');
    TextEditStep(MouseX(p.px), MouseY(p.py));
    EXPECT_EQ(fakes_.input.NextChar(), 0);   // taken all the same
  }
  EXPECT_TRUE(std::equal(before.begin(), before.end(), ConsoleMemory));
  // A mouse far off the window draws and writes nothing.
  fakes_.input.Type('Z');
  TextEditStep(-100000, 1 << 30);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), ConsoleMemory));
}

TEST_F(TextEditTest, CursorAndPointer) {
  Loop.BlinkCounter16 = 8;
  TextEditStep(MouseX(20), MouseY(50));
  // Cell cx = ((20 - 8) / 8 + 1) * 8 = 16, cy = ((50 - 30) / 8 + 1) * 8 = 24.
  const uint32_t inverted = 0xFFFFFFu - Palette[7];
  EXPECT_EQ(Picture.Pixels[24 * Picture.Pitch + 15], inverted);
  EXPECT_EQ(Picture.Pixels[33 * Picture.Pitch + 24], inverted);
  EXPECT_EQ(Picture.Pixels[28 * Picture.Pitch + 20], Palette[7]);   // inside stays
  // The pointer pixel 21 lines up, black in this half of the blink.
  EXPECT_EQ(Picture.Pixels[(50 - 21) * Picture.Pitch + 20], Palette[7]);
  Loop.BlinkCounter16 = 2;
  TextEditStep(MouseX(20), MouseY(50));
  EXPECT_EQ(Picture.Pixels[(50 - 21) * Picture.Pitch + 20], Palette[3]);
}

}  // namespace
