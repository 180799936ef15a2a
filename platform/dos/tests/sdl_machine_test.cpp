// The SDL-backed machine under SDL's offscreen video and dummy audio drivers:
// key events reach interrupt 9 one transition per look, also through a poll,
// which sees a closed window too, and a second read of the same BIOS tick
// waits for the next one.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/dos/sdl_machine.h"

namespace dos {
namespace {

SdlMachine* g_machine = nullptr;
std::vector<uint8_t> g_codes;
void KeyHandler() {
  g_codes.push_back(g_machine->In(0x60));
  g_machine->Out(0x20, 0x20);
}

class DosSdlMachine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  void TearDown() override { g_machine = nullptr; }
};

void PushKey(SDL_Scancode sc, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = sc;
  SDL_PushEvent(&e);
}

TEST_F(DosSdlMachine, KeyTappedBetweenTwoLooksIsSeenPressedFirst) {
  SdlMachine m;
  ASSERT_TRUE(m.Ok()) << m.Error();
  g_machine = &m;
  g_codes.clear();
  m.SetKeyboardVector(&KeyHandler);
  PushKey(SDL_SCANCODE_F9, true);
  PushKey(SDL_SCANCODE_F9, false);
  PushKey(SDL_SCANCODE_A, true);
  m.Idle();
  EXPECT_EQ(g_codes, (std::vector<uint8_t>{0x43}));
  m.Idle();
  EXPECT_EQ(g_codes, (std::vector<uint8_t>{0x43, 0xC3, 0x1E}));
  m.Idle();
  EXPECT_EQ(g_codes.size(), 3u);
}

TEST_F(DosSdlMachine, PollDeliversKeysAndTheQuitRequest) {
  SdlMachine m;
  ASSERT_TRUE(m.Ok()) << m.Error();
  g_machine = &m;
  g_codes.clear();
  m.SetKeyboardVector(&KeyHandler);
  PushKey(SDL_SCANCODE_ESCAPE, true);
  SDL_Delay(6);  // a poll looks at most every 5 ms
  m.Poll();
  EXPECT_EQ(g_codes, (std::vector<uint8_t>{0x01}));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  SDL_Delay(6);
  m.Poll();
  EXPECT_TRUE(m.QuitRequested());
}

TEST_F(DosSdlMachine, ReadingTheSameTickAgainWaitsForTheNext) {
  SdlMachine m;
  ASSERT_TRUE(m.Ok()) << m.Error();
  uint32_t first = m.ReadTicks();
  uint32_t second = m.ReadTicks();
  EXPECT_GT(second, first);
}

}  // namespace
}  // namespace dos
