// The life of morva: start-up (saved state, cfg.txt, command line, window,
// tables, samples), one pass of the main loop per emulated frame, and the exit
// that saves "savestate.sna" and "cfg.txt". The pass is a function of its own
// so a test can drive frames on the fake backends; MainProgram only strings
// start-up, passes and exit together.
#pragma once

#include <string>
#include <vector>

// State the main loop keeps from one pass to the next.
struct MainLoopState {
  int BlinkCounter = 0;     // 0..60; the blink phase is on while below 36
  int BlinkCounter16 = 0;   // 0..15
  int SkipSetting = 0;      // frame skip: 0 draws every pass
  int SkipCounter = 0;
  bool DrawnPass = true;    // this pass is drawn and flipped
  int PausedPasses = 0;
  int MouseX = 0;           // read once a pass
  int MouseY = 0;
  int LeftPresses = 0;      // left-button presses since the last pass
  std::string AppDir;       // folder of the program; empty: asked of the platform
  std::string StateDir;     // StateFolder() once found; empty: not yet
};

extern MainLoopState Loop;

// Restores the loop's state to its start values (AppDir included).
void ResetMainLoopState();
// Restores what a fresh start of morva finds: shell and loop state, the
// processor, console memory, the display state and no locked picture.
void ResetMorvaState();

bool BlinkOn();

// "savestate.sna" and "cfg.txt" live in StateFolder()/bin, or else in
// StateFolder(). That is AppDir when the folder written into there (AppDir/bin
// when it exists, else AppDir) can be written; else the user's state folder
// $XDG_STATE_HOME/morva (~/.local/state/morva), whose bin/ is made at exit.
std::string StateFolder();
// The file to read: StateFolder()/bin/name, else StateFolder()/name; when the
// state folder is not AppDir and holds neither, AppDir/bin/name or
// AppDir/name. "" when none is a file.
std::string StateFileToRead(const std::string& name);
// Where to write: StateFolder()/bin/name when that folder exists, else
// StateFolder()/name.
std::string StateFileToWrite(const std::string& name);

// Start-up up to the first pass; args[0] is the program's own path.
// False (with a message on standard error) when the display cannot be opened.
bool StartUp(const std::vector<std::string>& args);

// One pass: one whole emulated frame. False once Escape asks to leave.
// With `window` false nothing goes to the window and nothing waits: the
// frame, the picture image, input, hotkeys, sound and pending actions run,
// but no toolbar, picture blit, FPS counter, panels, library view, sprite
// editor, pause idling or flip (benchmarks run passes so).
bool RunPass(bool window = true);

// True while the loop should go on: no quit request, display open.
bool LoopGoesOn();

// Saves the snapshot and the configuration unless the C key is held; false
// when either could not be written.
bool SaveAtExit();

// Start-up, passes until Escape, window close or SIGTERM/SIGINT, then exit.
// Gives the program's exit status.
int MainProgram(const std::vector<std::string>& args);
