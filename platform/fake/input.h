// Input for tests: scripted keys, mouse, joysticks and quit. Use the Feed*
// calls of Input or the shortcuts below.
#pragma once

#include <array>
#include <vector>

#include "platform/input.h"

namespace platform::fake {

class FakeInput : public Input {
 public:
  void Press(int vk) { FeedKey(vk, true); }
  void Release(int vk) { FeedKey(vk, false); }
  void Tap(int vk) { FeedKey(vk, true); FeedKey(vk, false); }  // hit, not held
  void Type(int code) { FeedChar(code); }
  void MoveMouse(int x, int y) { FeedMouseMove(x, y); }
  void Click(int x, int y) {  // one left press and release at (x, y)
    FeedMouseMove(x, y);
    FeedMouseButton(vk::LButton, true);
    FeedMouseButton(vk::LButton, false);
  }
  void RequestQuit() { FeedQuit(); }

  void Poll() override { ++polls; }
  int polls = 0;

  struct Joystick {
    std::array<float, 8> axes{};
    std::vector<bool> buttons = std::vector<bool>(16, false);
  };
  std::vector<Joystick> joysticks;  // the attached joysticks

  int JoystickCount() const override { return static_cast<int>(joysticks.size()); }
  float JoystickAxis(int j, int axis) const override;
  bool JoystickButton(int j, int button) const override;
  int JoystickButtonCount(int j) const override;
};

}  // namespace platform::fake
