// Key, mouse and quit state shared by every input backend.
#include "platform/input.h"

#include <algorithm>

namespace platform {

// The handler does nothing but store this flag, because little else is allowed inside a signal
// handler; volatile sig_atomic_t is a type it may write.
volatile std::sig_atomic_t QuitSignalled = 0;

namespace {
void OnQuitSignal(int) { QuitSignalled = 1; }

// The generic code that a left or right modifier also holds.
int GenericOf(int vk) {
  switch (vk) {
    case vk::LShift: case vk::RShift: return vk::Shift;
    case vk::LControl: case vk::RControl: return vk::Control;
    case vk::LMenu: case vk::RMenu: return vk::Menu;
    default: return 0;
  }
}
}  // namespace

void InstallQuitSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnQuitSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

bool Input::KeyHeld(int code) const {
  return code > 0 && code < vk::Count && held_[code] > 0;
}

bool Input::KeyHit(int code) {
  if (code <= 0 || code >= vk::Count) return false;
  bool hit = hit_[code];
  hit_[code] = false;
  return hit;
}

bool Input::ControlHit(int code, bool right_button_too) {
  if (code <= 0 || code >= vk::Count) return false;
  const bool hit = (control_hit_[code] & (right_button_too ? 3 : 1)) != 0;
  // Both bits go, whichever was asked for: a press made with only the right button down is used up
  // even when right_button_too is false.
  control_hit_[code] = 0;
  return hit;
}

// Held counts stay, so a key that is still down gives no new hit until it has been released and
// pressed again.
void Input::DiscardKeys() {
  hit_.fill(false);
  control_hit_.fill(0);
  chars_.clear();
}

int Input::NextChar() {
  if (chars_.empty()) return 0;
  int c = chars_.front();
  chars_.pop_front();
  return c;
}

int Input::TakeLeftPresses() {
  int n = left_presses_;
  left_presses_ = 0;
  return n;
}

void Input::DiscardMousePresses() {
  left_presses_ = 0;
  hit_[vk::LButton] = hit_[vk::RButton] = hit_[vk::MButton] = false;
}

bool Input::QuitRequested() const { return quit_ || QuitSignalled != 0; }

bool Input::AnyJoystickButton(int joystick) const {
  for (int b = 0, n = JoystickButtonCount(joystick); b < n; ++b)
    if (JoystickButton(joystick, b)) return true;
  return false;
}

void Input::FeedKey(int code, bool down) {
  if (code <= 0 || code >= vk::Count) return;
  // Tested before the counts below change, so Control going down does not count as pressed with
  // itself.
  if (down && held_[code] == 0)
    control_hit_[code] |= (held_[vk::Control] > 0 ? 1 : 0) | (held_[vk::RButton] > 0 ? 2 : 0);
  int generic = GenericOf(code);
  // The generic code counts its sides: left then right Shift take held_[vk::Shift] to 1, then 2,
  // with a hit only at the first. Releasing one leaves 1, so Shift still reads as held.
  for (int c : {code, generic}) {
    if (c == 0) continue;
    if (down) {
      if (held_[c] == 0) hit_[c] = true;
      // Stops at 255, since a wrap to 0 would make a held key look released.
      if (held_[c] < 255) ++held_[c];
    } else if (held_[c] > 0) {
      --held_[c];
    }
  }
}

void Input::FeedChar(int code) {
  if (code <= 0) return;
  if (chars_.size() >= 256) chars_.pop_front();  // nobody is reading: keep the newest
  chars_.push_back(code);
}

void Input::FeedMouseMove(int x, int y) { mouse_ = {x, y}; }

void Input::FeedMouseButton(int vk_button, bool down) {
  if (vk_button != vk::LButton && vk_button != vk::RButton && vk_button != vk::MButton) return;
  // Must come before FeedKey, which raises the held count that tells a new press from a repeated
  // one.
  if (down && vk_button == vk::LButton && held_[vk::LButton] == 0) ++left_presses_;
  FeedKey(vk_button, down);
}

void Input::ResetState() {
  held_.fill(0);
  hit_.fill(false);
  control_hit_.fill(0);
  chars_.clear();
  mouse_ = {};
  left_presses_ = 0;
  quit_ = false;
}

}  // namespace platform
