// cfg.txt reading and writing, and the command-line options.
#include "shell/config.h"

#include <unistd.h>

#include "spine_fixture.h"

namespace spine {
namespace {

using SpineConfigTest = SpineTest;

// Checks that settings survive the trip through cfg.txt and that command-line arguments are sorted
// into options, files and unreadable names. The configuration tests write a file in the fixture's
// own folder, call WriteConfig or ReadConfig and compare fields of the global Shell. The argument
// tests pass strings to HandleArgument and look at Shell, ConsoleMemory and the log. Since Shell
// keeps its values between calls, loops reset what they check before each case.
TEST_F(SpineConfigTest, WritesTheSixLinesWithCrLf) {
  Shell.WindowMode = 10;
  Shell.Smooth = 1;
  Shell.MenuMode = 0;
  Shell.Monitor = 9;  // only bits 0-2 are kept
  const fs::path path = dir_ / "cfg.txt";
  ASSERT_TRUE(WriteConfig(path.string()));
  const std::vector<uint8_t> bytes = ReadBytes(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            "version=1.0.0\r\nwindow_mode=10\r\nsmooth=1\r\nsave=1\r\nmenu=0\r\nmonitor=1\r\n");
}

TEST_F(SpineConfigTest, RoundTripKeepsEverySetting) {
  for (int mode = 0; mode <= 10; ++mode) {
    SCOPED_TRACE("window mode " + std::to_string(mode));
    ResetShellState();
    Shell.WindowMode = mode;
    Shell.Smooth = mode & 1;
    // Stays within 1 and 2, because menu=0 is read back as 1 and would not survive the round trip.
    Shell.MenuMode = 1 + mode % 2;
    Shell.Monitor = mode % 8;
    // A copy, since the reset below wipes Shell before the file is read.
    const ShellState saved = Shell;
    ASSERT_TRUE(WriteConfig((dir_ / "cfg.txt").string()));
    ResetShellState();
    ReadConfig((dir_ / "cfg.txt").string());
    EXPECT_EQ(Shell.WindowMode, saved.WindowMode);
    // Window mode 0 stands for full screen, so reading it must set this flag as well.
    EXPECT_EQ(Shell.FullScreen, mode == 0 ? 1 : 0);
    EXPECT_EQ(Shell.Smooth, saved.Smooth);
    EXPECT_EQ(Shell.MenuMode, saved.MenuMode);
    EXPECT_EQ(Shell.Monitor, saved.Monitor);
  }
}

TEST_F(SpineConfigTest, LinesAreReadStrictly) {
  struct Case {
    std::string line;
    int window_mode, monitor, menu, smooth;
  };
  // Defaults: window 7, monitor 0, menu 2, smooth 0.
  const std::vector<Case> cases = {
      {"window_mode=3", 3, 0, 2, 0},
      {"window_mode=10", 10, 0, 2, 0},
      {"window_mode=11", 7, 0, 2, 0},
      {"window_mode=", 7, 0, 2, 0},
      {"window_mode=x", 7, 0, 2, 0},
      {"window_mode=-1", 7, 0, 2, 0},
      {"window_mode=3x", 7, 0, 2, 0},
      {"window_mode=99999999999", 7, 0, 2, 0},
      {"Window_mode=3", 7, 0, 2, 0},
      {"window_mode = 3", 7, 0, 2, 0},
      {"monitor=1", 7, 1, 2, 0},
      {"monitor=7", 7, 7, 2, 0},
      {"monitor=8", 7, 0, 2, 0},
      {"monitor=", 7, 0, 2, 0},
      {"menu=0", 7, 0, 1, 0},
      {"menu=1", 7, 0, 1, 0},
      {"menu=3", 7, 0, 2, 0},
      {"menu=:", 7, 0, 2, 0},
      {"smooth=1", 7, 0, 2, 1},
      {"Smooth=1", 7, 0, 2, 0},
      {"smooth = 1", 7, 0, 2, 0},
      {"smooth=10", 7, 0, 2, 0},
      {"save=0", 7, 0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ResetShellState();
    WriteText(dir_ / "cfg.txt", c.line + "\r\n");
    ReadConfig((dir_ / "cfg.txt").string());
    EXPECT_EQ(Shell.WindowMode, c.window_mode);
    EXPECT_EQ(Shell.Monitor, c.monitor);
    EXPECT_EQ(Shell.MenuMode, c.menu);
    EXPECT_EQ(Shell.Smooth, c.smooth);
  }
}

TEST_F(SpineConfigTest, OddFilesAreHarmless) {
  // No final line break, LF only, NUL bytes, a huge line, binary noise.
  std::string text = "window_mode=4\nmonitor=1";
  text += "\nmenu=1\n";
  text += std::string(100000, 'x') + "\n";
  // The explicit length of 11 keeps the NUL and the two bytes after it, where a plain literal
  // would stop at 8. With that tail the line no longer reads as smooth=1, so Smooth stays 0.
  text += std::string("smooth=1\0\xFF\xFE", 11) + "\n";
  // A 5000-digit number without a line break. It is rejected and must not undo the window_mode=4
  // read earlier.
  text += "window_mode=" + std::string(5000, '9');
  WriteText(dir_ / "cfg.txt", text);
  ReadConfig((dir_ / "cfg.txt").string());
  EXPECT_EQ(Shell.WindowMode, 4);
  EXPECT_EQ(Shell.Monitor, 1);
  EXPECT_EQ(Shell.MenuMode, 1);
  EXPECT_EQ(Shell.Smooth, 0);
  ReadConfig((dir_ / "missing.txt").string());  // nothing happens
  EXPECT_EQ(Shell.WindowMode, 4);
}

TEST_F(SpineConfigTest, OptionsSetTheirFieldsInAnyCase) {
  struct Case {
    const char* arg;
    int ShellState::*field;
    int value;
  };
  const std::vector<Case> cases = {
      {"-FULL", &ShellState::WindowMode, 0},
      {"-opengl", &ShellState::Driver, 0},
      {"-nodirect3d", &ShellState::Driver, 0},
      {"-no_direct3d", &ShellState::Driver, 0},
      {"-D3D", &ShellState::Driver, 1},
      {"-direct3d", &ShellState::Driver, 1},
      {"-noopengl", &ShellState::Driver, 1},
      {"-no_opengl", &ShellState::Driver, 1},
      {"-filteron", &ShellState::Smooth, 1},
      {"-Filter_On", &ShellState::Smooth, 1},
      {"-ntsc", &ShellState::Ntsc, 1},
      {"-hide_icons", &ShellState::MenuMode, 1},
      {"-test_character_collision", &ShellState::CharacterCollisionTest, 1},
      {"-test_sprite_collision", &ShellState::SpriteCollisionTest, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    ResetShellState();
    // Starts Driver at the opposite value, so a driver option passes only if it really writes the
    // field.
    Shell.Driver = 1 - c.value;
    HandleArgument(c.arg);
    EXPECT_EQ(Shell.*c.field, c.value);
    // A recognised option leaves the library view closed, whereas an unreadable argument leaves it
    // open.
    EXPECT_EQ(Shell.LibraryShown, 0);
  }
  ResetShellState();
  // Both start switched on, so that the two options below have something to turn off.
  Shell.Ntsc = 1;
  Shell.Smooth = 1;
  HandleArgument("-Pal");
  HandleArgument("-filteroff");
  EXPECT_EQ(Shell.Ntsc, 0);
  EXPECT_EQ(Shell.Smooth, 0);
  const ShellState before = Shell;
  HandleArgument("-chdir_ap_path");
  HandleArgument("-no_such_option");
  EXPECT_EQ(Shell.WindowMode, before.WindowMode);
  EXPECT_EQ(Shell.Driver, before.Driver);
}

// Runs the test inside its own folder so that arguments can be bare file names. The working
// directory belongs to the whole process: it is changed after the base class has made the folder
// and restored before the base class deletes it.
class SpineArgumentFileTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    SpineTest::TearDown();
  }
  fs::path old_cwd_;
};

TEST_F(SpineArgumentFileTest, OptionsAreNeverAlsoOpenedAsFiles) {
  // Real files bear the option's name, one without the dash and one with it. RomSize staying 0
  // shows that neither was loaded.
  WriteBytes("pal", {0x11, 0x22, 0x33});
  WriteBytes("-full", {0x11, 0x22, 0x33});
  HandleArgument("-pal");
  HandleArgument("-full");
  EXPECT_EQ(Shell.RomSize, 0);
  EXPECT_EQ(ConsoleMemory[0], 0);
}

TEST_F(SpineArgumentFileTest, FilesKeepTheirCaseAndMayBeQuoted) {
  WriteBytes("Game.BIN", {0x11, 0x22, 0x33});
  // The last form has a dash but is no known option, so the name after the dash is opened.
  for (const char* arg : {"Game.BIN", "\"Game.BIN\"", "-Game.BIN"}) {
    SCOPED_TRACE(arg);
    // Clears the previous load, which would otherwise satisfy the checks by itself.
    std::memset(ConsoleMemory, 0, 0x8000);
    Shell.RomSize = 0;
    HandleArgument(arg);
    EXPECT_EQ(Shell.RomSize, 3);
    EXPECT_EQ(ConsoleMemory[1], 0x22);
  }
  Shell.RomSize = 0;
  HandleArgument("game.bin");  // another name on a case-sensitive system
  EXPECT_EQ(Shell.RomSize, 0);
}

// An argument that is neither an option nor a file that can be read is named
// in the log and changes nothing else: the library view stays.
TEST_F(SpineArgumentFileTest, FoldersAndMissingFilesAreNamedAndChangeNothing) {
  // The folder's name ends like a ROM image, so the extension alone must not be enough to start a
  // load.
  fs::create_directory("roms.bin");
  ConsoleMemory[5] = 0x77;
  // 0x55 is 85, which is why the expected log lines end in $0055:85. A load would have reset this
  // address to 0.
  Cpu.IAR = 0x55;
  const std::vector<std::string> args = {"roms.bin", "absent.bin", "--help", "\"", "-"};
  for (const std::string& arg : args) HandleArgument(arg);
  EXPECT_EQ(ConsoleMemory[5], 0x77);
  EXPECT_EQ(Cpu.IAR, 0x55);
  EXPECT_EQ(Shell.LibraryShown, 1);
  ASSERT_EQ(LogLines.Count, static_cast<int>(args.size()));
  for (size_t k = 0; k < args.size(); ++k)
    EXPECT_EQ(LogLines.Lines[k], "ERR:Cannot read file " + args[k] + " at $0055:85");
}

}  // namespace
}  // namespace spine
