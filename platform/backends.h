// The backends in use. A program's main installs the real ones, a test the
// fakes (platform/fake/backends.h). Until Use is called, the accessors give
// a built-in set of fakes, so nothing touches a window or a device.
#pragma once

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/display.h"
#include "platform/input.h"

namespace platform {

struct Backends {
  Display* display = nullptr;
  Input* input = nullptr;
  Audio* audio = nullptr;
  Dialogs* dialogs = nullptr;
  Clock* clock = nullptr;
};

// Null members keep the built-in fake for that interface.
void Use(const Backends& backends);

}  // namespace platform
