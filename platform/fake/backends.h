// One set of fake backends; Install makes them the ones in use. A test
// fixture keeps one and installs it in SetUp.
#pragma once

#include "platform/backends.h"
#include "platform/fake/audio.h"
#include "platform/fake/clock.h"
#include "platform/fake/dialogs.h"
#include "platform/fake/display.h"
#include "platform/fake/input.h"

namespace platform::fake {

struct FakeBackends {
  FakeDisplay display;
  FakeInput input;
  FakeAudio audio;
  FakeDialogs dialogs;
  FakeClock clock;

  void Install() { Use({&display, &input, &audio, &dialogs, &clock}); }
};

}  // namespace platform::fake
