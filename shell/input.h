// Console input: once a frame, at the end of scanline 200, the keypads
// ($1900-$1907), the console buttons ($1908) and the pots ($19FE-$19FF) are
// rewritten from the keyboard (through `KeyMap`), one joystick, the toolbar's
// button pulses, the auto-fire pulse or a playing recording. The same step
// hands the frame's direction and button bytes to an active recording.
//
// Driven by `ConsoleInputStep`; the toolbar and hotkeys set the pulses and
// toggles in `InputState`. `ResetInputState` puts everything back to start.
#pragma once

#include <array>
#include <cstdint>

// Key codes (Windows virtual-key codes) by player (0 = A, 1 = B) and slot 0-20.
inline constexpr int kKeyMapPlayers = 2;
inline constexpr int kKeyMapSlots = 21;
using KeyMapTable = std::array<std::array<int, kKeyMapSlots>, kKeyMapPlayers>;
extern KeyMapTable KeyMap;

// Fills `KeyMap` with the default keys.
void FillDefaultKeyMap();

// Recording layout of one frame's input.
// Direction byte: set 1 left, right, up, down in bits 0-3, set 2 in bits 4-7.
// Button byte: bit 0 fire of set 1, bit 1 fire of set 2, bit 2 console
// button 2, bit 3 console button 3, bit 4 console button 1.
struct RecordedInput {
  uint8_t Direction = 0;
  uint8_t Buttons = 0;
};

// Input state kept across frames.
struct InputState {
  // Toolbar console buttons: button 1 is held for a countdown of frames,
  // buttons 2 and 3 for one frame.
  int Button1Countdown = 0;   // 0-8
  int Button2Pulse = 0;
  int Button3Pulse = 0;
  // F7 toggle; the controllers are swapped when it differs from SwapControllers.
  int ControllerSwap = 0;
  // The debugger's analogue-pots toggle (Ctrl+A); either it or AnaloguePots
  // makes the pots move gradually.
  int AnaloguePotsToggle = 0;
  int AutoFirePhase = 0;      // 0-6; the pulse is on in phase 1
  // Analogue pot positions: set 1 X, set 1 Y, set 2 X, set 2 Y.
  std::array<int, 4> PotPositions{};
  // Joysticks attached, counted once at start-up.
  int JoystickCount = 0;
  // The last frame's input in the recording layout.
  RecordedInput LastFrame;
};

extern InputState ConsoleInput;

// Takes the joystick count from the platform (once, at start-up).
void CountJoysticks();

// Restores the start values of `ConsoleInput` (the joystick count included).
void ResetInputState();

// 1 when the two players' keypads and pots are exchanged this frame.
int ControllersSwapped();

// Writes the frame's input registers (end of scanline 200).
void ConsoleInputStep();

// Hooks into the input recorder (defined with it).
// Loads the recording chosen for playback (`Playback` is 2 when called).
void RecordingHookLoadPlayback();
// Steps the playback one frame and gives the input in force.
RecordedInput RecordingHookNextEntry();
// Takes this frame's input into the running recording.
void RecordingHookAppendEntry(RecordedInput input);
