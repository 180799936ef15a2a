// The SDL-backed machine under SDL's offscreen video and dummy audio drivers:
// key events reach interrupt 9 one transition per look, also through a poll,
// which sees a closed window too, a second read of the same BIOS tick waits
// for the next one, and the picture fills the window.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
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

// The window shows the picture stretched over all of it, each window pixel
// the picture pixel under its centre, also after a row of the picture
// changed and after the window was made larger.
TEST_F(DosSdlMachine, WindowShowsThePictureByNearestPixel) {
  SdlMachine m;
  ASSERT_TRUE(m.Ok()) << m.Error();
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; id < 100 && !window; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_NE(window, nullptr);
  m.SetVideoMode(0x13);
  uint8_t* vram = m.VideoMemory();
  for (int i = 0; i < 320 * 200; ++i) vram[i] = static_cast<uint8_t>((i * 7 + i / 320) % 16);
  auto shows_picture = [&](const char* step) {
    SDL_Delay(20);  // the window is looked at no more than about 60 times a second
    m.Idle();
    std::vector<uint32_t> picture;
    int pw = 0, ph = 0;
    m.Screen(picture, pw, ph);
    SDL_Surface* s = SDL_GetWindowSurface(window);
    ASSERT_NE(s, nullptr);
    std::vector<uint32_t> shown(static_cast<size_t>(s->w) * s->h);
    ASSERT_EQ(SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch,
                                SDL_PIXELFORMAT_RGB888, shown.data(), s->w * 4), 0);
    int wrong = 0;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        const int u = static_cast<int>(std::floor((x + 0.5) * pw / s->w));
        const int v = static_cast<int>(std::floor((y + 0.5) * ph / s->h));
        if ((shown[static_cast<size_t>(y) * s->w + x] & 0xFFFFFF) !=
                picture[static_cast<size_t>(v) * pw + u] && wrong++ < 3)
          ADD_FAILURE() << step << ": " << x << "," << y << " of " << s->w << "x" << s->h;
      }
    EXPECT_EQ(wrong, 0) << step;
  };
  shows_picture("first");
  for (int x = 0; x < 320; ++x) vram[77 * 320 + x] = 15;
  shows_picture("a row changed");
  SDL_SetWindowSize(window, 1000, 700);
  SDL_PumpEvents();
  shows_picture("a larger window");
}

}  // namespace
}  // namespace dos
