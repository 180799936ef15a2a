#include "shell/main_loop.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cpu/cpu.h"
#include "platform/appdir.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/input.h"
#include "shell/config.h"
#include "shell/display.h"
#include "shell/files.h"
#include "shell/pending.h"
#include "shell/picture.h"
#include "shell/snapshot.h"
#include "shell/state.h"
#include "toolchain/toolchain.h"

MainLoopState Loop;

namespace {

constexpr int kKeyC = platform::vk::KeyA + ('C' - 'A');

std::string AppDirectory() {
  if (Loop.AppDir.empty()) Loop.AppDir = platform::AppDir();
  return Loop.AppDir;
}

}  // namespace

void ResetMainLoopState() { Loop = MainLoopState{}; }

void ResetMorvaState() {
  ResetShellState();
  ResetMainLoopState();
  Cpu = CpuState{};
  std::memset(ConsoleMemory, 0, sizeof ConsoleMemory);
  Screen = DisplayState{};
  Picture = LockedPicture{};
}

bool BlinkOn() { return Loop.BlinkCounter < 36; }

std::string StateFolder() {
  if (!Loop.StateDir.empty()) return Loop.StateDir;
  namespace fs = std::filesystem;
  const std::string app = AppDirectory();
  std::error_code ec;
  const fs::path bin = fs::path(app) / "bin";
  const std::string target = fs::is_directory(bin, ec) ? bin.string() : app;
  std::string folder = app;
  if (!platform::FolderWritable(target)) {
    const std::string user = platform::UserStateDir("morva");
    if (!user.empty()) folder = user;
  }
  Loop.StateDir = folder;
  return folder;
}

namespace {

std::string FileIn(const std::filesystem::path& dir, const std::string& name) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(dir / "bin" / name, ec)) return (dir / "bin" / name).string();
  if (std::filesystem::is_regular_file(dir / name, ec)) return (dir / name).string();
  return "";
}

}  // namespace

std::string StateFileToRead(const std::string& name) {
  const std::string folder = StateFolder();
  std::string path = FileIn(folder, name);
  if (path.empty() && folder != AppDirectory()) path = FileIn(AppDirectory(), name);
  return path;
}

std::string StateFileToWrite(const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path dir = StateFolder();
  std::error_code ec;
  // The user's state folder gets a bin/ of its own; a failure shows when writing.
  if (dir != AppDirectory()) fs::create_directories(dir / "bin", ec);
  if (fs::is_directory(dir / "bin", ec)) return (dir / "bin" / name).string();
  return (dir / name).string();
}

bool StartUp(const std::vector<std::string>& args) {
  auto& display = platform::display();
  display.SetTitle("morva");

  // 1. Tables and buffers (console memory and the processor and assembler tables are static).
  FillPanelFont();
  ResetToolbarState();
  Shell.DisplayMode = 0;

  // 2. The state saved at the last exit.
  const std::string snapshot = StateFileToRead("savestate.sna");
  if (!snapshot.empty()) {
    Shell.LibraryShown = 0;
    Screen.ZoomX = Screen.ZoomY = 1.0f;
    ReadSnapshot(snapshot);
  }

  // 3-5. Window size for the desktop, then the configuration file.
  const platform::Size desktop = display.DesktopSize();
  if (FirstWindowMode(desktop) == 8) Shell.WindowMode = 8;
  const std::string config = StateFileToRead("cfg.txt");
  if (!config.empty()) ReadConfig(config);
  Shell.WindowMode = CappedWindowMode(Shell.WindowMode, desktop);

  // 6. Command line: options and files, after the configuration so they win.
  for (size_t i = 1; i < args.size(); ++i)
    if (!args[i].empty()) HandleArgument(args[i]);

  // 7-8. Colours, keys, bit table; the embedded files are registered by the program.
  FillPalette();
  FillDefaultKeyMap();
  BuildBitTable();

  // 9. The window.
  if (!SetWindowMode(Shell.WindowMode)) {
    std::fprintf(stderr, "morva: cannot open the display: %s\n", display.LastError().c_str());
    return false;
  }
  display.SetTitle("morva");
  CentreActiveWindow();
  DrawMenuStrip();
  CountJoysticks();

  // 10. Library and character generator.
  RegisterRomLibrary();
  FillCharacterGenerator();

  // 11. The picture in a window starts in display mode 0.
  if (Shell.FullScreen == 0) {
    Shell.DisplayMode = 0;
    Shell.PictureWidth = 144;
    Shell.PictureHeight = 232;
    CreateImages();
  }

  // 12. The two looping samples; without a sound device the program runs silent.
  auto& audio = platform::audio();
  if (!audio.IsOpen() && !audio.Open())
    std::fprintf(stderr, "morva: no sound device, running silent\n");
  CreateSoundSamples();
  return true;
}

bool RunPass(bool window) {
  auto& input = platform::input();

  // 1.
  ConsoleMemory[0x19DE] = 0xFF;
  ConsoleMemory[0x19DF] = 0xFF;
  Toolchain.CompileMode = 0;

  // 2. Blink counters.
  Loop.BlinkCounter = Loop.BlinkCounter >= 60 ? 0 : Loop.BlinkCounter + 1;
  Loop.BlinkCounter16 = Loop.BlinkCounter16 >= 15 ? 0 : Loop.BlinkCounter16 + 1;

  // 3. Frame skip; every frame is drawn while recording.
  ++Loop.SkipCounter;
  if (Loop.SkipCounter >= Loop.SkipSetting + 1 || Shell.Recording == 1)
    Loop.SkipCounter = 0;
  const bool drawn = Loop.SkipCounter == 0;
  Loop.DrawnPass = drawn;

  // 4. Clear the picture.
  if (drawn) {
    if (Shell.LibraryShown == 1 && LibraryFadeFactor() > 0.9f) FrameBackground = 7;
    LockPicture(FrameBackground);
  }

  // 5-6. The frame's scanlines with the processor, then sprites and collisions.
  RunFrameLines(drawn);
  DrawSpritesAndCollisions(drawn);

  // 7. Mouse and text-edit mode; the picture is done.
  input.Poll();
  const platform::MousePosition mouse = input.Mouse();
  Loop.MouseX = mouse.x;
  Loop.MouseY = mouse.y;
  Loop.LeftPresses = input.TakeLeftPresses();
  TextEditStep(Loop.MouseX, Loop.MouseY);
  if (drawn) UnlockPicture();

  // 8. Toolbar and picture; hotkeys on drawn passes.
  if (drawn || Loop.LeftPresses == 1) {
    if (window && Shell.FullScreen == 0) {
      ToolbarStep(Loop.MouseX, Loop.MouseY, Loop.LeftPresses);
      BlitPicture();
    } else if (window) {
      BlitPictureFullScreen();
    }
    if (drawn) HotkeysStep();
  }

  // 9. Menu bar height, FPS counter, blinking icons.
  Shell.MenuBarHeight = Shell.MenuMode == 0 ? 0 : (Shell.MenuMode == 1 ? 29 : 59);
  if (window) {
    if (Shell.MenuMode == 2) FpsCounterStep(drawn);
    BlinkRedrawStep(BlinkOn());
  }

  // 10. Sound.
  UpdateSound();

  // 11. File action asked for during this pass.
  if (Shell.PendingAction == 1) {
    OpenFileDialog();
  } else if (Shell.PendingAction == 2) {
    if (Shell.SpriteView == 0) SaveSnapshotDialog();
    else SaveSprites();
  }
  Shell.PendingAction = 0;

  // 12-14. Panels, library view, sprite editor.
  if (window) {
    DrawDebuggerPanels();
    DrawLogPanel();
    LibraryViewStep(Loop.MouseX, Loop.MouseY);
    if (Shell.SpriteView > 0) DrawSpriteEditor();
  }

  // 15. A long pause idles.
  if (Shell.Paused == 1) {
    ++Loop.PausedPasses;
    if (Loop.PausedPasses > 60 && window) platform::timing().Delay(50);
  } else {
    Loop.PausedPasses = 0;
  }

  // 16-17.
  if (drawn && window) FlipDisplay();
  if (input.KeyHit(platform::vk::Escape)) return false;

  // 18.
  Cpu.IAR &= console::kAddressMask;
  return true;
}

bool LoopGoesOn() {
  return !platform::input().QuitRequested() && platform::display().IsOpen();
}

bool SaveAtExit() {
  if (platform::input().KeyHeld(kKeyC)) return true;
  const bool snapshot = WriteSnapshot(StateFileToWrite("savestate.sna"));
  const bool config = WriteConfig(StateFileToWrite("cfg.txt"));
  return snapshot && config;
}

int MainProgram(const std::vector<std::string>& args) {
  if (!StartUp(args)) return 1;
  while (LoopGoesOn())
    if (!RunPass()) break;
  const bool saved = SaveAtExit();
  UnlockPicture();
  return saved ? 0 : 1;  // a state not saved is no clean exit
}
