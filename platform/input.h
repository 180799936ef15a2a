// Polled keyboard, mouse and joysticks. Keys are Windows virtual-key codes
// (vk:: below); the mouse buttons are keys 1 (left), 2 (right) and 4
// (middle). A backend feeds events in through the Feed* calls; the state and
// its "since last asked" rules live here so every backend behaves alike.
#pragma once

#include <array>
#include <csignal>
#include <cstdint>
#include <deque>

namespace platform {

namespace vk {
constexpr int LButton = 0x01, RButton = 0x02, MButton = 0x04;
constexpr int Back = 0x08, Tab = 0x09, Return = 0x0D;
constexpr int Shift = 0x10, Control = 0x11, Menu = 0x12, Pause = 0x13, Capital = 0x14;
constexpr int Escape = 0x1B, Space = 0x20;
constexpr int Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24;  // Prior = Page Up, Next = Page Down
constexpr int Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28;
constexpr int Snapshot = 0x2C, Insert = 0x2D, Delete = 0x2E;
// Digits '0'..'9' are 0x30-0x39 and letters 'A'..'Z' are 0x41-0x5A.
constexpr int Key0 = 0x30;
constexpr int KeyA = 0x41;
constexpr int LWin = 0x5B, RWin = 0x5C, Apps = 0x5D;
constexpr int Numpad0 = 0x60;  // Numpad0 + n for keypad digit n
constexpr int Multiply = 0x6A, Add = 0x6B, Separator = 0x6C, Subtract = 0x6D, Decimal = 0x6E,
              Divide = 0x6F;
constexpr int F1 = 0x70, F2 = 0x71, F3 = 0x72, F4 = 0x73, F5 = 0x74, F6 = 0x75, F7 = 0x76,
              F8 = 0x77, F9 = 0x78, F10 = 0x79, F11 = 0x7A, F12 = 0x7B;  // up to F24 = 0x87
constexpr int NumLock = 0x90, Scroll = 0x91;
constexpr int LShift = 0xA0, RShift = 0xA1, LControl = 0xA2, RControl = 0xA3, LMenu = 0xA4,
              RMenu = 0xA5;
constexpr int Oem1 = 0xBA /* ;: */, OemPlus = 0xBB, OemComma = 0xBC, OemMinus = 0xBD,
              OemPeriod = 0xBE, Oem2 = 0xBF /* /? */, Oem3 = 0xC0 /* `~ */, Oem4 = 0xDB /* [{ */,
              Oem5 = 0xDC /* \| */, Oem6 = 0xDD /* ]} */, Oem7 = 0xDE /* '" */,
              Oem102 = 0xE2 /* <> */;
constexpr int Count = 256;
}  // namespace vk

struct MousePosition {
  int x = 0;  // canvas coordinates
  int y = 0;
};

class Input {
 public:
  virtual ~Input() = default;

  // Takes the pending events of the window. Display::Flip does it too.
  virtual void Poll() {}

  // Down now.
  bool KeyHeld(int vk) const;
  // Pressed since the last time this key was asked about (clears it).
  bool KeyHit(int vk);
  // Pressed while Control (or, unless told otherwise, the right mouse button)
  // was down, since the last time asked (clears it): a tap of both between two
  // polls still counts.
  bool ControlHit(int vk, bool right_button_too = true);
  // Forgets key presses and typed characters not yet asked about.
  void DiscardKeys();

  // Next typed character code, 0 when none is waiting.
  int NextChar();

  MousePosition Mouse() const { return mouse_; }
  // Left-button presses since the last call (clears the count).
  int TakeLeftPresses();
  void DiscardMousePresses();

  // Window closed, SIGINT or SIGTERM.
  bool QuitRequested() const;

  // Joysticks: the count is taken once at start-up. Axes -1.0..1.0.
  virtual int JoystickCount() const { return 0; }
  virtual float JoystickAxis(int joystick, int axis) const { (void)joystick, (void)axis; return 0.0f; }
  virtual bool JoystickButton(int joystick, int button) const { (void)joystick, (void)button; return false; }
  virtual int JoystickButtonCount(int joystick) const { (void)joystick; return 0; }
  // True when any button of the joystick is down.
  bool AnyJoystickButton(int joystick) const;

  // Event feed, used by the backends and by tests.
  void FeedKey(int vk, bool down);
  void FeedChar(int code);
  void FeedMouseMove(int x, int y);
  void FeedMouseButton(int vk_button, bool down);  // vk::LButton, RButton or MButton
  void FeedQuit() { quit_ = true; }
  void ResetState();  // nothing held, hit, typed or requested

 private:
  std::array<uint8_t, vk::Count> held_{};   // number of sources holding the code
  std::array<bool, vk::Count> hit_{};
  std::array<uint8_t, vk::Count> control_hit_{};  // 1 with Control, 2 with the right button
  std::deque<int> chars_;
  MousePosition mouse_;
  int left_presses_ = 0;
  bool quit_ = false;
};

// Set by SIGINT/SIGTERM once InstallQuitSignals has run; QuitRequested reads it.
void InstallQuitSignals();
extern volatile std::sig_atomic_t QuitSignalled;

// The input of the backends in use (see backends.h).
Input& input();

}  // namespace platform
