// Start-up order, whole passes on the fake backends, and the exit rules.
#include "common/testing/fault_injection.h"
#include "shell/config.h"
#include "shell/files.h"
#include "shell/snapshot.h"
#include "spine_fixture.h"

namespace spine {
namespace {

// Counts on letter key codes running on from KeyA without gaps, so A + 2 is C.
constexpr int kKeyC = platform::vk::KeyA + 2;

// Gives the tests a game file, a start-up and a run of passes, all inside dir_. Start must succeed
// before Passes, since RunPass works on the state that StartUp sets up.
class SpineMainLoopTest : public SpineTest {
 protected:
  // Byte 1 of the image is the value the program stores at $18D0, $2A by default. Tests read it
  // back to tell which game is loaded.
  fs::path Game(const std::string& name, size_t size = 4096) {
    WriteBytes(dir_ / name, CountingProgram(size));
    return dir_ / name;
  }
  // StartUp takes the program's own path as its first argument, so a test passes only what follows
  // it.
  bool Start(std::vector<std::string> args = {}) {
    args.insert(args.begin(), (dir_ / "morva").string());
    return StartUp(args);
  }
  // A failed assertion leaves only this helper, and the calling test goes on with its next line.
  // The pass number in the message shows how far the run got.
  void Passes(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(RunPass()) << "pass " << i;
  }
};

TEST_F(SpineMainLoopTest, AFreshStartShowsTheLibraryAndOpensTheWindow) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(Shell.LibraryShown, 1);
  // Zoom 0 goes with the library on show; a start that resumes a saved game gives 1.
  EXPECT_EQ(Screen.ZoomX, 0.0f);
  EXPECT_EQ(Shell.WindowMode, 8);  // the fake desktop is 1920 x 1080
  EXPECT_EQ(fakes_.display.Spec().width, 720);
  EXPECT_EQ(fakes_.display.Spec().height, 651);
  EXPECT_EQ(fakes_.display.title, "morva");
  EXPECT_GE(fakes_.display.centre_calls, 1);
  EXPECT_EQ(Shell.DisplayMode, 0);
  // 144 is the width for DisplayMode 0; the command line test gets 160 with DisplayMode 1.
  EXPECT_EQ(Screen.PictureImage->Width(), 144);
  EXPECT_EQ(Screen.PictureImage->Height(), 232);
  EXPECT_EQ(Palette[7], 0u);
  EXPECT_EQ(BitTable[3][8], 1);
}

// The cases stand on both sides of each limit. A height below 768 gives mode 6 whatever the width;
// at 768 lines, 1023 columns give 7 and 1024 give 8.
TEST_F(SpineMainLoopTest, TheDesktopChoosesTheFirstWindowSize) {
  const struct {
    int width, height, mode;
  } cases[] = {{1023, 768, 7}, {1024, 768, 8}, {1024, 767, 6}, {800, 600, 6}, {2560, 1440, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // Cleared per case so that the mode chosen for one desktop cannot carry over to the next.
    ResetShellState();
    fakes_.display.desktop = {c.width, c.height};
    ASSERT_TRUE(Start());
    EXPECT_EQ(Shell.WindowMode, c.mode);
  }
  // A saved window size above 6 is cut on a low desktop too.
  ResetShellState();
  WriteText(dir_ / "cfg.txt", "window_mode=9\r\n");
  fakes_.display.desktop = {1280, 720};
  ASSERT_TRUE(Start());
  EXPECT_EQ(Shell.WindowMode, 6);
}

TEST_F(SpineMainLoopTest, SavedStateAndConfigurationComeFromBinFirst) {
  fs::create_directory(dir_ / "bin");
  WriteText(dir_ / "bin" / "cfg.txt", "window_mode=3\r\nmonitor=1\r\n");
  WriteText(dir_ / "cfg.txt", "window_mode=5\r\nmenu=1\r\n");
  // Two snapshots of different games: only bin's is read.
  LoadFile(Game("a.bin").string());
  // $A1 marks the snapshot in bin/ and $B2 the one beside the program, so a single byte tells
  // later which file was read.
  ConsoleMemory[0x18E0] = 0xA1;
  ASSERT_TRUE(WriteSnapshot((dir_ / "bin" / "savestate.sna").string()));
  ConsoleMemory[0x18E0] = 0xB2;
  ASSERT_TRUE(WriteSnapshot((dir_ / "savestate.sna").string()));
  // With both marks wiped from memory, the value found after Start can only come from a file.
  std::memset(ConsoleMemory, 0, 0x8000);
  ResetShellState();

  ASSERT_TRUE(Start());
  EXPECT_EQ(Shell.LibraryShown, 0);
  EXPECT_EQ(Screen.ZoomX, 1.0f);
  EXPECT_EQ(ConsoleMemory[0x18E0], 0xA1);
  EXPECT_EQ(Shell.RomSize, 4096);
  EXPECT_EQ(Shell.WindowMode, 3);
  EXPECT_EQ(Shell.Monitor, 1);
  // The two configurations are not merged: bin/cfg.txt has no menu line, and the menu=1 beside the
  // program is not picked up, so the value stays 2.
  EXPECT_EQ(Shell.MenuMode, 2);

  // Without bin/ the files beside the program are used.
  fs::remove_all(dir_ / "bin");
  std::memset(ConsoleMemory, 0, 0x8000);
  ResetShellState();
  ASSERT_TRUE(Start());
  EXPECT_EQ(ConsoleMemory[0x18E0], 0xB2);
  EXPECT_EQ(Shell.WindowMode, 5);
  EXPECT_EQ(Shell.MenuMode, 1);
}

// Saved state and command line disagree on purpose: a 4096-byte game with $2A against a 2048-byte
// one with $3C. Whatever is applied last shows in the size and in byte 1.
TEST_F(SpineMainLoopTest, CommandLineComesAfterTheSavedStateAndConfiguration) {
  LoadFile(Game("old.bin").string());
  ConsoleMemory[0x18E0] = 0xA1;
  ASSERT_TRUE(WriteSnapshot((dir_ / "savestate.sna").string()));
  WriteText(dir_ / "cfg.txt", "window_mode=3\r\n");
  std::vector<uint8_t> other = CountingProgram(2048);
  other[1] = 0x3C;  // stores $3C instead of $2A
  WriteBytes(dir_ / "new.bin", other);
  ResetShellState();

  // Switches count in any letter case, and a path may arrive with its quotation marks still around
  // it; they have to come off before the file is opened.
  ASSERT_TRUE(Start({"-FULL", "-Pal", "\"" + (dir_ / "new.bin").string() + "\""}));
  EXPECT_EQ(Shell.RomSize, 2048);
  EXPECT_EQ(ConsoleMemory[0x18E0], 0);  // the snapshot's RAM went with the new load
  EXPECT_EQ(ConsoleMemory[1], 0x3C);
  EXPECT_EQ(Shell.FullScreen, 1);
  EXPECT_TRUE(fakes_.display.Spec().full_screen);
  EXPECT_EQ(Shell.DisplayMode, 1);
  EXPECT_EQ(Screen.PictureImage->Width(), 160);
  EXPECT_EQ(Shell.Ntsc, 0);
}

// A name that is no file, or --help, is named in the log and the start goes
// on as without it: the library, or the game saved at the last exit.
TEST_F(SpineMainLoopTest, AnArgumentThatNamesNoFileStartsAsWithout) {
  for (const char* arg : {"nonexist.bin", "--help"}) {
    SCOPED_TRACE(arg);
    ResetMorvaState();
    // AppDir is given again after each reset, so that start-up looks for its files in dir_.
    Loop.AppDir = dir_.string();
    ASSERT_TRUE(Start({arg}));
    EXPECT_EQ(Shell.LibraryShown, 1);
    // rfind with position 0 tries the very start only, so this is a "begins with" test; the rest
    // of the line is left open.
    EXPECT_EQ(LogLines.Lines[0].rfind(std::string("ERR:Cannot read file ") + arg + " at ", 0), 0u);
    Passes(2);
    EXPECT_EQ(Shell.LibraryShown, 1);
  }
  // Second half: the same bad argument, now with a saved game present, must resume that game
  // instead of showing the library.
  LoadFile(Game("old.bin").string());
  ASSERT_TRUE(WriteSnapshot((dir_ / "savestate.sna").string()));
  ResetMorvaState();
  Loop.AppDir = dir_.string();
  ASSERT_TRUE(Start({"nonexist.bin"}));
  EXPECT_EQ(Shell.LibraryShown, 0);
  EXPECT_EQ(Shell.RomSize, 4096);
  // $2A is byte 1 of old.bin, so the ROM itself came back out of the snapshot.
  EXPECT_EQ(ConsoleMemory[1], 0x2A);
}

TEST_F(SpineMainLoopTest, PassesRunTheLoadedProgram) {
  ASSERT_TRUE(Start({Game("run.bin").string()}));
  Passes(3);
  EXPECT_EQ(ConsoleMemory[0x18D0], 0x2A);
  // The program keeps changing $18D1 while it runs. Only a difference is asked for below, not a
  // larger number, because a byte wraps from 255 to 0.
  const int count = ConsoleMemory[0x18D1];
  Passes(1);
  EXPECT_NE(ConsoleMemory[0x18D1], count);
  EXPECT_EQ(ConsoleMemory[0x19DE], 0xFF);
  EXPECT_EQ(ConsoleMemory[0x19DF], 0xFF);
  // Three passes and one more, each shown once, as no frame skip is set.
  EXPECT_EQ(fakes_.display.flips, 4);
  EXPECT_EQ(Picture.Pixels, nullptr);  // unlocked between passes
}

TEST_F(SpineMainLoopTest, FrameSkipAndRecordingDecideWhichPassesAreShown) {
  ASSERT_TRUE(Start({Game("run.bin").string()}));
  // A setting of n shows one pass in n + 1: with 1, six passes give three flips; with 12, 26
  // passes give two.
  Loop.SkipSetting = 1;
  Passes(6);
  EXPECT_EQ(fakes_.display.flips, 3);
  Loop.SkipSetting = 12;
  // The skip count starts from zero again, so that the 26 passes are exactly two rounds of 13.
  Loop.SkipCounter = 0;
  fakes_.display.flips = 0;
  Passes(26);
  EXPECT_EQ(fakes_.display.flips, 2);
  // The skip setting is still 12 here, which alone would show at most one of five passes.
  // Recording overrides it and shows them all.
  Shell.Recording = 1;
  fakes_.display.flips = 0;
  Passes(5);
  EXPECT_EQ(fakes_.display.flips, 5);
}

TEST_F(SpineMainLoopTest, BlinkCounterAndIarMask) {
  ASSERT_TRUE(Start({Game("run.bin").string()}));
  Shell.Paused = 1;  // the processor stays where it is
  // 60 is the last value the counter takes: 59 goes to 60, and the pass after that brings it back
  // to 0.
  Loop.BlinkCounter = 59;
  // The mask keeps the low 15 bits, $8005 & $7FFF = $0005, and is applied even while the processor
  // is paused.
  Cpu.IAR = 0x8005;
  Passes(1);
  EXPECT_EQ(Loop.BlinkCounter, 60);
  EXPECT_EQ(Cpu.IAR, 0x0005);
  Passes(1);
  EXPECT_EQ(Loop.BlinkCounter, 0);
  EXPECT_TRUE(BlinkOn());
  // The pass raises this to 36 before BlinkOn is asked, and at 36 the blink is off.
  Loop.BlinkCounter = 35;
  Passes(1);
  EXPECT_FALSE(BlinkOn());
}

TEST_F(SpineMainLoopTest, ALongPauseIdles) {
  ASSERT_TRUE(Start({Game("run.bin").string()}));
  Shell.Paused = 1;
  // Sixty paused passes run at full speed. From the 61st on each one waits 50, so the three that
  // follow leave three delays.
  Passes(60);
  EXPECT_TRUE(fakes_.clock.delays.empty());
  Passes(3);
  EXPECT_EQ(fakes_.clock.delays, std::vector<int>({50, 50, 50}));
  Shell.Paused = 0;
  Passes(1);
  // Going on clears the count, so a later pause gets its own sixty passes before it idles.
  EXPECT_EQ(Loop.PausedPasses, 0);
}

TEST_F(SpineMainLoopTest, PendingOpenRunsTheDialogAtTheEndOfThePass) {
  ASSERT_TRUE(Start());
  const fs::path game = Game("chosen.bin");
  // The answer has to be queued before the pass, because the dialog opens and returns inside
  // RunPass.
  fakes_.dialogs.answers = {game.string()};
  Shell.PendingAction = 1;
  Passes(1);
  EXPECT_EQ(Shell.PendingAction, 0);
  EXPECT_EQ(Shell.RomSize, 4096);
  // Action 1 opens a file and action 2 saves a snapshot; the name given without an extension gains
  // .sna.
  Shell.PendingAction = 2;
  fakes_.dialogs.answers = {(dir_ / "snap").string()};
  Passes(1);
  EXPECT_TRUE(fs::exists(dir_ / "snap.sna"));
}

// Input whose user presses Escape during the given pass.
struct EscapeDuringPass : platform::fake::FakeInput {
  explicit EscapeDuringPass(int pass) : passes_left(pass) {}
  // Tapping after the base class has polled puts the key into this same poll. The count passes
  // zero only once, so Escape is tapped a single time.
  void Poll() override {
    FakeInput::Poll();
    if (--passes_left == 0) Tap(platform::vk::Escape);
  }
  int passes_left;
};

TEST_F(SpineMainLoopTest, EscapeOrClosingEndsTheLoopAndSaves) {
  fs::create_directory(dir_ / "bin");
  const fs::path game = Game("run.bin");
  EscapeDuringPass input(3);
  // Only the input is exchanged; the other four backends stay the fixture's own, so flips can
  // still be counted on fakes_.display.
  platform::Use({&fakes_.display, &input, &fakes_.audio, &fakes_.dialogs, &fakes_.clock});
  EXPECT_EQ(MainProgram({(dir_ / "morva").string(), game.string()}), 0);
  // The pass in which Escape arrives is still finished and shown: a tap in the third poll gives
  // three flips.
  EXPECT_EQ(fakes_.display.flips, 3);
  // 53 header bytes, then 4 + 4096 for the ROM block and 4 + 768 for the RAM block, make 4925.
  EXPECT_EQ(fs::file_size(dir_ / "bin" / "savestate.sna"), 4925u);
  const std::vector<uint8_t> cfg = ReadBytes(dir_ / "bin" / "cfg.txt");
  EXPECT_EQ(std::string(cfg.begin(), cfg.end()),
            "version=1.0.0\r\nwindow_mode=8\r\nsmooth=0\r\nsave=1\r\nmenu=2\r\nmonitor=0\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "savestate.sna"));
  EXPECT_FALSE(fs::exists(dir_ / "cfg.txt"));

  // Closing the window: no pass at all, the files go beside the program without bin/.
  fs::remove_all(dir_ / "bin");
  ResetShellState();
  ResetMainLoopState();
  Loop.AppDir = dir_.string();
  // Puts the fixture's input back in place of the local one; otherwise MainProgram would keep
  // polling that and miss the quit request made next.
  fakes_.Install();
  fakes_.input.RequestQuit();
  EXPECT_EQ(MainProgram({(dir_ / "morva").string(), game.string()}), 0);
  EXPECT_TRUE(fs::exists(dir_ / "savestate.sna"));
  EXPECT_TRUE(fs::exists(dir_ / "cfg.txt"));
}

TEST_F(SpineMainLoopTest, HoldingCWritesNothing) {
  fs::create_directory(dir_ / "bin");
  WriteText(dir_ / "bin" / "cfg.txt", "window_mode=2\r\n");
  ASSERT_TRUE(Start({Game("run.bin").string()}));
  Passes(2);
  // With C down at exit, neither file is touched: the one-line cfg.txt keeps its text, where a
  // save would have written all six lines.
  fakes_.input.Press(kKeyC);
  SaveAtExit();
  EXPECT_FALSE(fs::exists(dir_ / "bin" / "savestate.sna"));
  const std::vector<uint8_t> cfg = ReadBytes(dir_ / "bin" / "cfg.txt");
  EXPECT_EQ(std::string(cfg.begin(), cfg.end()), "window_mode=2\r\n");
  fakes_.input.Release(kKeyC);
  // The same call with the key released does write, so the held key was all that stopped it.
  EXPECT_TRUE(SaveAtExit());
  EXPECT_TRUE(fs::exists(dir_ / "bin" / "savestate.sna"));
}

TEST_F(SpineMainLoopTest, AFailedSaveIsLoggedAndKeepsTheOtherFile) {
  fs::create_directory(dir_ / "bin");
  // A folder standing where the file should go makes the write fail whatever rights the test runs
  // with.
  fs::create_directory(dir_ / "bin" / "savestate.sna");  // the snapshot cannot be written
  ASSERT_TRUE(Start({Game("run.bin").string()}));
  Passes(1);
  // One failed file makes the result false, but the other is still written. The two halves of the
  // test fail each file in turn, so neither save may depend on the other.
  EXPECT_FALSE(SaveAtExit());
  EXPECT_TRUE(fs::is_directory(dir_ / "bin" / "savestate.sna"));
  EXPECT_TRUE(fs::exists(dir_ / "bin" / "cfg.txt"));
  EXPECT_EQ(LogLines.Lines[LogLines.Count - 1].rfind("ERR:Cannot write file " + (dir_ / "bin" / "savestate.sna").string(), 0), 0u);

  // The other way round: cfg.txt fails, the snapshot is written.
  fs::remove(dir_ / "bin" / "savestate.sna");
  fs::remove(dir_ / "bin" / "cfg.txt");
  fs::create_directory(dir_ / "bin" / "cfg.txt");
  EXPECT_FALSE(SaveAtExit());
  EXPECT_TRUE(fs::is_regular_file(dir_ / "bin" / "savestate.sna"));
  EXPECT_TRUE(fs::is_directory(dir_ / "bin" / "cfg.txt"));
  EXPECT_EQ(LogLines.Lines[LogLines.Count - 1].rfind("ERR:Cannot write file " + (dir_ / "bin" / "cfg.txt").string(), 0), 0u);
}

TEST_F(SpineMainLoopTest, TheNextStartResumesWhereTheLastEnded) {
  fs::create_directory(dir_ / "bin");
  ASSERT_TRUE(Start({Game("run.bin").string()}));
  Passes(5);
  // Both copies are taken before the save. The RAM range, $1800 to $1AFF, is the 768 bytes that a
  // snapshot stores.
  const CpuState cpu = Cpu;
  const std::vector<uint8_t> ram(ConsoleMemory + 0x1800, ConsoleMemory + 0x1B00);
  SaveAtExit();

  ResetShellState();
  ResetMainLoopState();
  Loop.AppDir = dir_.string();
  // Processor and memory are wiped by hand, so that every match below has to come from
  // savestate.sna.
  Cpu = CpuState{};
  std::memset(ConsoleMemory, 0, sizeof ConsoleMemory);
  ASSERT_TRUE(Start());
  EXPECT_EQ(Shell.LibraryShown, 0);
  EXPECT_EQ(Cpu.IAR, cpu.IAR);
  EXPECT_EQ(Cpu.R, cpu.R);
  EXPECT_EQ(Cpu.PSL, cpu.PSL);
  EXPECT_TRUE(std::equal(ram.begin(), ram.end(), ConsoleMemory + 0x1800));
  const int count = ConsoleMemory[0x18D1];
  Passes(1);
  EXPECT_NE(ConsoleMemory[0x18D1], count);  // and it goes on running
}

// Where the folder the state goes into beside the program cannot be written,
// the state lives in the user's state folder, with a bin/ of its own; the
// files shipped beside the program are read until the user has their own.
TEST_F(SpineMainLoopTest, AProgramFolderThatCannotBeWrittenKeepsTheStateInTheUserStateFolder) {
  const fs::path user = dir_ / "user-state" / "morva" / "bin";
  const fs::path writable_bin = dir_ / "writable-bin";
  fs::create_directory(writable_bin);
  struct Case {
    const char* name;
    bool bin_link;        // AppDir/bin: a link to a folder that can be written
    bool read_only_bin;   // AppDir (writable) with AppDir/bin on a read-only file system
    bool to_user_folder;
  } const cases[] = {
      {"read-only program folder", false, false, true},
      {"read-only program folder with a bin/ that can be written", true, false, false},
      {"read-only bin/ in a program folder that can be written", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A read-only mount refuses writes even to root, which permission bits would not do. Each case
    // mounts a fresh one, and the test is skipped where mounting is not possible.
    suite::testing::TinyFileSystem fs_(std::string("size=1m"));
    if (!fs_.ok()) GTEST_SKIP() << "no tmpfs can be mounted here";
    fs::remove_all(dir_ / "user-state");
    fs::remove_all(dir_ / "app");
    // This folder outlives the cases, so files saved in one must go before the next looks for its
    // own.
    for (const auto& entry : fs::directory_iterator(writable_bin)) fs::remove(entry.path());
    fs::path app = fs_.path();
    fs::path shipped = app;
    if (c.bin_link) fs::create_directory_symlink(writable_bin, app / "bin");
    // Here the roles swap: the program folder is an ordinary one, and its bin/ links to the mount.
    // shipped still names the mount, so cfg.txt lands in bin/ this time.
    if (c.read_only_bin) {
      app = dir_ / "app";
      fs::create_directory(app);
      fs::create_directory_symlink(fs_.path(), app / "bin");
    }
    WriteText(shipped / "cfg.txt", "window_mode=3\r\n");   // shipped beside the program
    // Links and the shipped file have to be in place first, as nothing can be added to the mount
    // after this.
    ASSERT_TRUE(fs_.SetReadOnly(true));

    ResetMorvaState();
    Loop.AppDir = app.string();
    ASSERT_TRUE(Start({Game("run.bin").string()}));
    EXPECT_EQ(Shell.WindowMode, 3);
    Passes(3);
    // Changed from the shipped 3 to 5, so the next start shows whether the user's own file wins
    // over the shipped one.
    Shell.WindowMode = 5;
    // Emptied so that the count below covers only what the save itself logs.
    ClearLog();
    EXPECT_TRUE(SaveAtExit());
    EXPECT_EQ(LogLines.Count, 0) << LogLines.Lines[0];
    const fs::path where = c.to_user_folder ? user : writable_bin;
    EXPECT_EQ(fs::file_size(where / "savestate.sna"), 4925u);
    EXPECT_TRUE(fs::is_regular_file(where / "cfg.txt"));
    // Checked both ways: the user folder must not even be created when bin/ can be written.
    EXPECT_EQ(fs::exists(user), c.to_user_folder);

    // The next start resumes from there.
    const std::vector<uint8_t> ram(ConsoleMemory + 0x1800, ConsoleMemory + 0x1B00);
    ResetMorvaState();
    Loop.AppDir = app.string();
    ASSERT_TRUE(Start());
    EXPECT_EQ(Shell.LibraryShown, 0);
    EXPECT_EQ(Shell.WindowMode, 5);
    EXPECT_TRUE(std::equal(ram.begin(), ram.end(), ConsoleMemory + 0x1800));
    ASSERT_TRUE(fs_.SetReadOnly(false));
  }
}

// Without $XDG_STATE_HOME (or with a relative one) the state folder is
// ~/.local/state/morva.
TEST_F(SpineMainLoopTest, TheUserStateFolderFollowsTheEnvironment) {
  suite::testing::TinyFileSystem fs_(std::string("size=64k"));
  // The program folder has to refuse writes, or the state would stay there and the environment
  // would not matter.
  if (!fs_.ok() || !fs_.SetReadOnly(true)) GTEST_SKIP() << "no tmpfs can be mounted here";
  ::setenv("HOME", (dir_ / "home").c_str(), 1);
  // An empty value and a relative path must both count as not set.
  for (const char* xdg : {"", "relative/state"}) {
    SCOPED_TRACE(xdg);
    ::setenv("XDG_STATE_HOME", xdg, 1);
    ResetMainLoopState();
    Loop.AppDir = fs_.path();
    EXPECT_EQ(StateFileToWrite("cfg.txt"), (dir_ / "home" / ".local" / "state" / "morva" / "bin" / "cfg.txt").string());
  }
  ::unsetenv("XDG_STATE_HOME");
  ResetMainLoopState();
  Loop.AppDir = fs_.path();
  // StateFolder ends at morva; the bin/ and the file name in the path above are added by
  // StateFileToWrite.
  EXPECT_EQ(StateFolder(), (dir_ / "home" / ".local" / "state" / "morva").string());
  ASSERT_TRUE(fs_.SetReadOnly(false));
}

TEST_F(SpineMainLoopTest, ADisplayThatCannotOpenStopsStartUp) {
  fakes_.display.fail_open = true;
  EXPECT_FALSE(Start());
  // A start that failed ends with code 1 and skips the save at exit, so no configuration appears
  // on disk.
  EXPECT_EQ(MainProgram({(dir_ / "morva").string()}), 1);
  EXPECT_FALSE(fs::exists(dir_ / "cfg.txt"));
}

}  // namespace
}  // namespace spine

namespace spine {
namespace {

// Writes HELLO in yellow on blue in the first character row and loops.
std::vector<uint8_t> HelloProgram() {
  std::vector<uint8_t> rom = {0x04, 0x0E, 0xCC, 0x19, 0xF9, 0x04, 0xDF, 0xCC, 0x18, 0xFC,
                              0x04, 0x21, 0xCC, 0x18, 0x00, 0x04, 0x1E, 0xCC, 0x18, 0x01,
                              0x04, 0x25, 0xCC, 0x18, 0x02, 0x04, 0x25, 0xCC, 0x18, 0x03,
                              0x04, 0x28, 0xCC, 0x18, 0x04, 0x1F, 0x00, 0x23};
  // Zeros fill the image up to 4096 bytes.
  rom.resize(4096, 0);
  return rom;
}

// Looks at each canvas pixel and adds the comparison as 0 or 1, so only exact matches of the
// colour count.
int CountColour(const platform::Display& display, uint32_t rgb) {
  int n = 0;
  const platform::Size size = display.CanvasSize();
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x) n += display.CanvasPixel(x, y) == rgb;
  return n;
}

TEST_F(SpineMainLoopTest, TheProgramsTextReachesTheWindowAndTheFullScreen) {
  WriteBytes(dir_ / "hello.bin", HelloProgram());
  for (bool full : {false, true}) {
    SCOPED_TRACE(full ? "full screen" : "window");
    ResetShellState();
    std::vector<std::string> args = {(dir_ / "hello.bin").string()};
    if (full) args.insert(args.begin(), "-full");
    ASSERT_TRUE(Start(args));
    // Twelve rounds of 25 passes with a check after each one: the text has to stay on screen, not
    // just appear once.
    for (int pass = 0; pass < 300; pass += 25) {
      Passes(25);
      // A lower limit instead of an exact count lets one check serve both the window and the full
      // screen.
      EXPECT_GT(CountColour(fakes_.display, 0xFFFF00), 100) << "pass " << pass;
    }
    EXPECT_GT(CountColour(fakes_.display, 0x0000FF), 1000);
  }
}

}  // namespace
}  // namespace spine
