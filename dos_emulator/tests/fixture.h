// Shared fixture: a fresh pmemu state on a FakeMachine.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "dos_emulator/pmemu.h"
#include "platform/dos/pc.h"

namespace pmemu::testing {

class PmemuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    dos::Use(&machine);
  }
  void TearDown() override { dos::Use(nullptr); }

  // Start-up of the video side as the program does it.
  void StartVideo() {
    LoadPalette();
    InitVideo();
  }

  // Writes to one port since the last ClearWrites.
  std::vector<uint8_t> WritesTo(uint16_t port) const {
    std::vector<uint8_t> out;
    for (const auto& w : machine.Writes())
      if (w.port == port) out.push_back(w.value);
    return out;
  }

  std::array<uint8_t, 3> Colour(int console_colour) const {
    return {kConsoleDac[console_colour][0], kConsoleDac[console_colour][1],
            kConsoleDac[console_colour][2]};
  }

  dos::FakeMachine machine;
};

}  // namespace pmemu::testing
