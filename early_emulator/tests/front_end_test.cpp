// The front end: command line, file dispatch, window modes, the input step,
// the toolbar, the sprite pass, the sound update and the loop's exit.
#include "common/testing/fault_injection.h"
#include "early_emulator/snapshot.h"
#include "fixture.h"
#include "shell/picture.h"

namespace {

namespace vk = platform::vk;

class VarnossFrontEndTest : public VarnossTest {};

TEST_F(VarnossFrontEndTest, CommandLineOptions) {
  struct Case {
    const char* arg;
    int ShellState::*field;
    int before;
    int after;
  };
  const std::vector<Case> cases = {
      {"-full", &ShellState::WindowMode, 8, 0},
      {"-opengl", &ShellState::Driver, 1, 0},
      {"-direct3d", &ShellState::Driver, 0, 1},
      {"-filteron", &ShellState::Smooth, 0, 1},
      {"-filteroff", &ShellState::Smooth, 1, 0},
      {"-ntsc", &ShellState::Ntsc, 0, 1},
      {"-pal", &ShellState::Ntsc, 1, 0},
      {"-NTSC", &ShellState::Ntsc, 0, 1},
      // morva-only options are no options here.
      {"-d3d", &ShellState::Driver, 0, 0},
      {"-filter_on", &ShellState::Smooth, 0, 0},
      {"-hide_icons", &ShellState::MenuMode, 2, 2},
      {"-chdir_ap_path", &ShellState::WindowMode, 8, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    Shell.*c.field = c.before;
    HandleArgument(c.arg);
    EXPECT_EQ(Shell.*c.field, c.after);
  }
  EXPECT_EQ(Shell.LibraryShown, 0);
}

TEST_F(VarnossFrontEndTest, FileArgumentsLoadByExtension) {
  std::vector<uint8_t> rom(0x5000, 0xC0);
  rom[0] = 0x04;
  WriteBytes(Path("game.rec"), rom);   // a recording name is still a ROM image
  ConsoleMemory[0x7000] = 0x99;
  HandleArgument("\"" + Path("game.rec") + "\"");
  EXPECT_EQ(ConsoleMemory[0], 0x04);
  EXPECT_EQ(ConsoleMemory[0x2000], 0xC0);
  EXPECT_EQ(ConsoleMemory[0x7000], 0);   // cleared before loading
  EXPECT_EQ(Shell.RomSize, 0x5000);      // every byte read, not capped

  WriteText(Path("prog.asm"), "LODI,R1 7\n");
  Cpu.IAR = 0x33;
  HandleArgument(Path("prog.asm"));
  EXPECT_EQ(Cpu.IAR, 0);
  EXPECT_EQ(ConsoleMemory[0], 0x05);
  EXPECT_TRUE(std::filesystem::exists(Path("prog.bin")));

  // A name that is no file it can read is named on standard error, and
  // nothing else changes.
  const struct {
    std::string arg, why;
  } refused[] = {{Path("not-there.bin"), "no such file"},
                 {"-" + Path("not-there.sna"), "no such option or file"},
                 {dir.string(), "is a folder"}};
  for (const auto& r : refused) {
    testing::internal::CaptureStderr();
    HandleArgument(r.arg);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "varnoss: cannot open " + r.arg + ": " + r.why + "\n");
    EXPECT_EQ(ConsoleMemory[0], 0x05);
    EXPECT_EQ(Cpu.IAR, 0);
  }
  testing::internal::CaptureStderr();
  HandleArgument("");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(LogLines.Count, 0);   // the early build logs nothing
}

TEST_F(VarnossFrontEndTest, OpenDialogClearsPauseOnlyWhenAccepted) {
  WriteBytes(Path("a.bin"), {0x40, 0x40});
  Shell.Paused = 1;
  fakes.dialogs.answers = {""};
  OpenFileDialog();
  EXPECT_EQ(Shell.Paused, 1);
  fakes.dialogs.answers = {Path("a.bin")};
  OpenFileDialog();
  EXPECT_EQ(Shell.Paused, 0);
  EXPECT_EQ(ConsoleMemory[1], 0x40);
  EXPECT_EQ(fakes.dialogs.requests[0].title, "Select file to read");
}

TEST_F(VarnossFrontEndTest, WindowModes) {
  Shell.Ntsc = 1;
  ASSERT_TRUE(SetWindowMode(8));
  EXPECT_EQ(fakes.display.Spec().width, 800);
  EXPECT_EQ(fakes.display.Spec().height, 648 + 27);
  EXPECT_EQ(fakes.display.Spec().refresh_hz, 50);
  EXPECT_EQ(fakes.display.CanvasPixel(0, 1), 0xC8C8CDu);   // toolbar strip
  EXPECT_EQ(fakes.display.CanvasPixel(0, 0), 0xAAAAD7u);   // its lines
  Shell.Ntsc = 0;
  ASSERT_TRUE(SetWindowMode(1));
  EXPECT_EQ(fakes.display.Spec().refresh_hz, 60);
  EXPECT_EQ(fakes.display.Spec().width, 144);
  ASSERT_TRUE(SetWindowMode(0));
  EXPECT_TRUE(fakes.display.Spec().full_screen);
  EXPECT_EQ(fakes.display.Spec().refresh_hz, 60);
  EXPECT_EQ(Shell.DisplayMode, 1);
  EXPECT_EQ(Shell.PictureWidth, 160);
  EXPECT_EQ(Shell.PictureHeight, 248);
}

// The window starts as large as fits on the desktop with a title bar, never
// larger than its mode; full screen stays full screen.
TEST_F(VarnossFrontEndTest, StartWindowFitsTheDesktop) {
  struct Case {
    platform::Size desktop;
    int mode, fitted;
  } cases[] = {
      {{1920, 1080}, 8, 8}, {{1024, 768}, 8, 8}, {{1280, 720}, 8, 7}, {{800, 600}, 8, 6},
      {{640, 480}, 8, 5},   {{800, 600}, 3, 3},  {{100, 100}, 8, 1},  {{800, 600}, 0, 0},
      {{1920, 1080}, 10, 9},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FittingWindowMode(c.mode, c.desktop), c.fitted)
        << c.desktop.width << "x" << c.desktop.height << " mode " << c.mode;

  fakes.display.desktop = {800, 600};
  ASSERT_TRUE(VarnossStartUp({"varnoss"}));
  EXPECT_EQ(Shell.WindowMode, 6);
  EXPECT_EQ(fakes.display.Spec().width, 576);
  EXPECT_EQ(fakes.display.Spec().height, 464 + 27);
  EXPECT_FALSE(fakes.display.Spec().full_screen);

  // F9 out of a start in full screen gives the window that fits, too.
  ResetVarnossState();
  ASSERT_TRUE(VarnossStartUp({"varnoss", "-full"}));
  EXPECT_TRUE(fakes.display.Spec().full_screen);
  fakes.input.Tap(vk::F9);
  HotkeyStep();
  EXPECT_FALSE(fakes.display.Spec().full_screen);
  EXPECT_EQ(Shell.WindowMode, 6);
  EXPECT_EQ(fakes.display.Spec().height, 464 + 27);
}

TEST_F(VarnossFrontEndTest, ConsoleButtons) {
  struct Case {
    int key;
    int bits;
  };
  for (const Case& c : std::vector<Case>{{vk::F3, 1}, {vk::F1, 2}, {vk::F2, 4}}) {
    fakes.input.Press(c.key);
    VarnossInputStep();
    EXPECT_EQ(ConsoleMemory[console::kConsoleButtons], c.bits) << c.key;
    fakes.input.Release(c.key);
  }
  VarnossInputStep();
  EXPECT_EQ(ConsoleMemory[console::kConsoleButtons], 0);

  // The toolbar's button-1 icon holds button 1 for 22 frames.
  fakes.input.Click(5 * 32 + 10, 10);
  ToolbarStep();
  int held = 0;
  for (int f = 0; f < 30; ++f) {
    VarnossInputStep();
    held += ConsoleMemory[console::kConsoleButtons] & 1;
  }
  EXPECT_EQ(held, 22);
}

TEST_F(VarnossFrontEndTest, QuickControlTapActsOnce) {
  // Ctrl+V pressed and released between two frames toggles once; the right
  // mouse button is no Control here, and V alone does nothing.
  fakes.input.Press(vk::LControl);
  fakes.input.Tap('V');
  fakes.input.Release(vk::LControl);
  HotkeyStep();
  EXPECT_EQ(Shell.FixedBandStart, 1);
  HotkeyStep();
  EXPECT_EQ(Shell.FixedBandStart, 1);
  fakes.input.FeedMouseButton(vk::RButton, true);
  fakes.input.Tap('V');
  fakes.input.FeedMouseButton(vk::RButton, false);
  fakes.input.Tap('V');
  HotkeyStep();
  EXPECT_EQ(Shell.FixedBandStart, 1);
}

TEST_F(VarnossFrontEndTest, KeypadsPotsAndSwap) {
  fakes.input.Press('Z');          // player A keypad 1
  fakes.input.Press('J');          // player A left
  fakes.input.Press(vk::Space);    // player B's key for the other keypad's fire
  ConsoleMemory[console::kColours] = 0x40;   // X pair
  VarnossInputStep();
  EXPECT_EQ(ConsoleMemory[0x1900], 1);
  EXPECT_EQ(ConsoleMemory[0x1901], 4);
  EXPECT_EQ(ConsoleMemory[0x1905], 0);
  EXPECT_EQ(ConsoleMemory[0x19FE], 0);       // set 2 (player A) left
  EXPECT_EQ(ConsoleMemory[0x19FF], 0x70);
  Varnoss.ControllerSwap = 1;
  VarnossInputStep();
  EXPECT_EQ(ConsoleMemory[0x1904], 1);
  EXPECT_EQ(ConsoleMemory[0x1900], 0);
  EXPECT_EQ(ConsoleMemory[0x19FF], 0);
  EXPECT_EQ(ConsoleMemory[0x19FE], 0x70);

  // Analogue: 2 a frame, within 0-255.
  Varnoss.ControllerSwap = 0;
  Varnoss.AnaloguePots = 1;
  fakes.input.Release('J');
  fakes.input.Press('L');
  for (int f = 0; f < 40; ++f) VarnossInputStep();
  EXPECT_EQ(ConsoleMemory[0x19FE], 80);
  for (int f = 0; f < 200; ++f) VarnossInputStep();
  EXPECT_EQ(ConsoleMemory[0x19FE], 255);
}

TEST_F(VarnossFrontEndTest, SpritePairs) {
  // Sprites 0 and 3 at the same place, 1 and 2 far away.
  const int pos[4][2] = {{100, 100}, {20, 200}, {150, 30}, {100, 100}};
  for (int s = 0; s < 4; ++s) {
    ConsoleMemory[0x18F0 + 2 * s] = static_cast<uint8_t>(pos[s][0]);
    ConsoleMemory[0x18F1 + 2 * s] = static_cast<uint8_t>(pos[s][1]);
  }
  ConsoleMemory[0x19FA] = 0xC0;
  ConsoleMemory[0x19FB] = 0xC0;
  VarnossSpritePass(false);
  EXPECT_EQ(ConsoleMemory[console::kSpriteSpriteCollisions], 0xFB);
  EXPECT_EQ(ConsoleMemory[console::kSpriteCharacterCollisions], 0xFF);
  Shell.CollisionsFrozen = 1;
  VarnossSpritePass(false);
  EXPECT_EQ(ConsoleMemory[console::kSpriteSpriteCollisions], 0xFF);
}

TEST_F(VarnossFrontEndTest, RegisterLineShowsEverySlot) {
  Cpu.IAR = 300;
  Cpu.PSU = 0x18;
  for (int n = 0; n < 7; ++n) Cpu.R[static_cast<size_t>(n)] = 10 + n;
  EXPECT_EQ(RegisterLineText(),
            "IAR 300 PAGE 0 PSU 24 PSL 0 R0 10 R1 11 R2 12 R3 13 R4 14 R5 15 R6 16");
}

TEST_F(VarnossFrontEndTest, SoundReturnsAfterPause) {
  ConsoleMemory[console::kPitch] = 66;
  ConsoleMemory[console::kSoundAndOffset] = 0x08 | 6;
  VarnossSoundUpdate();
  EXPECT_FLOAT_EQ(fakes.audio.Volume(0), 1.0f);
  EXPECT_FLOAT_EQ(fakes.audio.Rate(0), 1.0f);
  EXPECT_EQ(Shell.ToneRunning, 1);
  Shell.PendingAction = 3;
  VarnossSoundUpdate();
  EXPECT_FLOAT_EQ(fakes.audio.Volume(0), 0.0f);
  Shell.PendingAction = 0;
  Shell.Paused = 1;
  VarnossSoundUpdate();
  EXPECT_FLOAT_EQ(fakes.audio.Volume(0), 0.0f);
  Shell.Paused = 0;
  VarnossSoundUpdate();   // registers unchanged: applied again all the same
  EXPECT_FLOAT_EQ(fakes.audio.Volume(0), 1.0f);
  ConsoleMemory[console::kSoundAndOffset] = 6;   // tone bit off
  VarnossSoundUpdate();
  EXPECT_FLOAT_EQ(fakes.audio.Volume(0), 0.0f);
}

TEST_F(VarnossFrontEndTest, FramesRunTheGameAndEscapeEnds) {
  BuildBitTable();
  ASSERT_TRUE(SetWindowMode(8));
  // A program that counts in $1800 once per frame it sees row value $FD.
  Load(0, {0x0C, 0x18, 0x00,   // LODA,R0 $1800
           0x84, 0x01,         // ADDI,R0 1
           0xCC, 0x18, 0x00,   // STRA,R0 $1800
           0x1F, 0x00, 0x00}); // BCTA,UN 0
  ConsoleMemory[console::kVerticalOffset] = 0xFF;
  for (int f = 0; f < 3; ++f) ASSERT_TRUE(RunVarnossFrame());
  EXPECT_NE(ConsoleMemory[0x1800], 0);
  EXPECT_EQ(LogLines.Count, 0);
  fakes.input.Tap(vk::Escape);
  EXPECT_FALSE(RunVarnossFrame());
}

}  // namespace

namespace {

TEST_F(VarnossFrontEndTest, CharacterFileIsCarried) {
  FillCharacterGenerator(nullptr, 0);
  FillVarnossCharacterGenerator();
  // Glyph 16 is the digit 0, glyph 3 a full block.
  EXPECT_EQ(CharacterGenerator[16][1][0], 0x38);
  EXPECT_EQ(CharacterGenerator[3][4][0], 0xFF);
}

// savestate.sna beside the program while its folder can be written, else in
// the user's state folder; one shipped beside a read-only program is resumed
// until the user has their own.
TEST_F(VarnossFrontEndTest, StateFolder) {
  const std::string user = (dir / "user-state" / "varnoss").string();
  WriteText(Path("varnoss"), "the program");
  EXPECT_EQ(StateFolder(dir.string()), dir.string());
  EXPECT_EQ(SnapshotToRead(dir.string()), "");
  ConsoleMemory[0x1800] = 0x11;
  EXPECT_TRUE(SaveStateAtExit(dir.string()));
  EXPECT_EQ(SnapshotToRead(dir.string()), Path("savestate.sna"));
  EXPECT_FALSE(std::filesystem::exists(user));

  suite::testing::TinyFileSystem app(std::string("size=1m"));
  if (!app.ok()) GTEST_SKIP() << "no tmpfs can be mounted here";
  std::filesystem::copy_file(Path("varnoss"), app / "varnoss");
  std::filesystem::copy_file(Path("savestate.sna"), app / "savestate.sna");
  ASSERT_TRUE(app.SetReadOnly(true));
  EXPECT_EQ(StateFolder(app.path()), user);
  EXPECT_EQ(SnapshotToRead(app.path()), app / "savestate.sna");
  ConsoleMemory[0x1800] = 0x22;
  EXPECT_TRUE(SaveStateAtExit(app.path()));
  EXPECT_EQ(SnapshotToRead(app.path()), user + "/savestate.sna");
  ConsoleMemory[0x1800] = 0;
  ReadVarnossSnapshot(SnapshotToRead(app.path()));
  EXPECT_EQ(ConsoleMemory[0x1800], 0x22);
  ASSERT_TRUE(app.SetReadOnly(false));
}

}  // namespace
