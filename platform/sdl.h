// The real display, input and audio on SDL2. One System per process; it
// starts SDL's video, audio and joystick parts, counts the joysticks once,
// and installs the SIGINT/SIGTERM quit flag. Runs under SDL's offscreen and
// dummy drivers (SDL_VIDEODRIVER=offscreen, SDL_AUDIODRIVER=dummy) too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends.h"

namespace platform::sdl {

class System {
 public:
  System();
  ~System();
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  // False when SDL's video could not start; Error tells why.
  bool Ok() const;
  std::string Error() const;

  Display& display();
  Input& input();
  Audio& audio();

  // These three plus the given dialogs and the system clock.
  Backends MakeBackends(Dialogs* dialogs);

  // What the window shows now (the canvas as scaled into the window), read
  // back from the renderer: width * height pixels 0x00RRGGBB. For tests.
  bool ReadWindow(std::vector<uint32_t>& pixels, int& width, int& height);
  // The render driver in use ("opengl", "software", ...); "" when closed.
  std::string RendererName() const;

  // For dialogs that belong to the window: its X11 window id (0 when it is
  // not open or not on X11), and showing its picture again, wholly or only
  // where it was uncovered since the last time (without taking any other
  // event from the queue).
  uint64_t X11Window() const;
  void Repaint(bool whole);
  // Waits (two seconds at most) until no mouse button is down, taking in
  // the releases: called before a dialog shows, so that the release of the
  // click that asked for it comes to the window and not to the dialog.
  void AwaitButtonsUp();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The Windows virtual-key code of an SDL scancode (a USB HID usage number),
// 0 for keys without one. Keypad keys by position, whatever NumLock says;
// keypad Enter gives vk::Return.
int VirtualKeyFromScancode(int scancode);

}  // namespace platform::sdl
