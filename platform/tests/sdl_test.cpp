// The SDL backends under SDL's offscreen video and dummy/disk audio drivers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/sdl.h"

#ifdef PLATFORM_TEST_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace {

// Runs the SDL backends for real and judges them by what comes out: pixels read back from the
// window, window geometry asked of the X server, input state after pushed SDL events, and sound
// written to a file. The fixture picks default drivers once, before a test builds a System,
// because SDL reads these variables when it starts. Each test builds its own System and works
// through the display, input or audio it hands out. A test that needs another driver changes the
// variable before building its System and puts it back afterwards.
class PlatformSdl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // a display given from outside wins
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
};

TEST_F(PlatformSdl, DrawnRectangleReachesTheWindowAndStays) {
  platform::sdl::System sys;
  ASSERT_TRUE(sys.Ok()) << sys.Error();
  platform::Display& d = sys.display();
  ASSERT_TRUE(d.Open({64, 48, false, 60, platform::Driver::OpenGL})) << d.LastError();
  EXPECT_FALSE(sys.RendererName().empty());
  d.SetTitle("platform test");
  d.SetColour(255, 0, 0);
  d.FillRect(10, 10, 20, 5);
  d.Flip();
  d.Flip();  // nothing drawn in between: the canvas is kept

  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(sys.ReadWindow(px, w, h));
  ASSERT_EQ(w, 64);
  ASSERT_EQ(h, 48);
  // The rectangle covers columns 10 to 29 and rows 10 to 14. Tested are a point inside, its last
  // corner (29, 14), then the points just above it (15, 9) and just right of it (30, 12), so a
  // size wrong by one shows.
  EXPECT_EQ(px[12 * w + 15], 0xFF0000u);
  EXPECT_EQ(px[29 + 14 * w], 0xFF0000u);
  EXPECT_EQ(px[9 * w + 15], 0u);
  EXPECT_EQ(px[12 * w + 30], 0u);

  // The other driver choice reopens with another renderer; same canvas size
  // keeps the content.
  ASSERT_TRUE(d.Open({64, 48, false, 60, platform::Driver::Direct3D})) << d.LastError();
  ASSERT_TRUE(sys.ReadWindow(px, w, h));
  EXPECT_EQ(px[12 * w + 15], 0xFF0000u);
  EXPECT_GT(d.DesktopSize().width, 0);
  d.CentreWindow();
}

TEST_F(PlatformSdl, FullScreenScalesTheCanvasToFitAndMapsTheMouse) {
  platform::sdl::System sys;
  ASSERT_TRUE(sys.Ok()) << sys.Error();
  platform::Display& d = sys.display();
  ASSERT_TRUE(d.Open({40, 20, true, 60, platform::Driver::OpenGL})) << d.LastError();
  EXPECT_EQ(d.CanvasSize().width, 40);
  d.SetColour(0, 0, 255);
  d.FillRect(0, 0, 40, 20);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  // No flip came before this, so ReadWindow itself has to bring the window up to what has been
  // drawn.
  ASSERT_TRUE(sys.ReadWindow(px, w, h));
  if (w < 80 || h < 80) GTEST_SKIP() << "no full screen here: " << w << "x" << h;
  EXPECT_EQ(px[(h / 2) * w + w / 2], 0x0000FFu) << w << "x" << h;
  EXPECT_EQ(px[2 * w + w / 2], 0u) << "bars above and below keep the aspect";

  // A window point maps back into the canvas (after the pointer events that
  // the window's move on a real display brings).
  for (int i = 0; i < 5; ++i) d.Flip();
  // The same fit as on the screen: the smaller scale wins and the rest is split into two bars. On
  // 1024 x 768 that is min(25.6, 38.4) = 25.6, a picture 512 high and top = 128.
  double s = std::min(w / 40.0, h / 20.0);
  int top = static_cast<int>((h - 20 * s) / 2);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  // Aims at the middle of canvas pixel (10, 5), so that rounding down on the way there and back
  // can't land on a neighbour. At scale 25.6, x is 268, and 268 / 25.6 = 10.47 gives 10 again.
  e.motion.x = static_cast<int>(10.5 * s);
  e.motion.y = top + static_cast<int>(5.5 * s);
  SDL_PushEvent(&e);
  sys.input().Poll();
  EXPECT_EQ(sys.input().Mouse().x, 10);
  EXPECT_EQ(sys.input().Mouse().y, 5);
}

// Full screen shows only what changed again; that must look exactly like
// the whole canvas scaled anew, the picture stretched on it included.
TEST_F(PlatformSdl, FullScreenChangesMatchAWholeRedraw) {
  platform::sdl::System sys;
  ASSERT_TRUE(sys.Ok()) << sys.Error();
  platform::Display& d = sys.display();
  ASSERT_TRUE(d.Open({30, 20, true, 60, platform::Driver::OpenGL})) << d.LastError();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      // Gives every canvas pixel its own colour, so a row or column shown one off can't pass
      // unseen. The largest values, 29 * 8 = 232 and 19 * 12 = 228, stay within a byte.
      d.SetColour(x * 8, y * 12, 90);
      d.Plot(x, y);
    }
  d.Flip();
  d.SetColour(255, 255, 0);
  d.FillRect(12, 7, 3, 2);
  d.Flip();
  // The last canvas pixel, where a changed area cut one short would lose it.
  d.SetColour(0, 0, 255);
  d.Plot(29, 19);
  auto picture = platform::MakeImage(6, 4);
  auto paint = [&](uint32_t colour) {
    uint32_t* p = picture->Lock();
    for (int i = 0; i < 24; ++i) p[i] = colour + static_cast<uint32_t>(i) * 0x0A0B0Cu;
    picture->Unlock();
  };
  paint(0x102030);
  d.SetColour(255, 255, 255);
  d.DrawImageStretched(*picture, 2, 3, 25, 15);
  d.Flip();
  // One picture pixel changes: in a picture 6 wide, index 8 is row 1, column 2. Only the part of
  // the screen that shows it has a reason to be made again.
  picture->Lock()[8] = 0xFFFFFF;
  picture->Unlock();
  d.DrawImageStretched(*picture, 2, 3, 25, 15);
  d.SetColour(0, 255, 0);
  d.FillRect(20, 4, 5, 2);  // drawn over it
  d.Flip();
  // Every picture pixel changes now, and drawing it again also has to wipe out the green box.
  paint(0x403020);
  d.SetColour(255, 255, 255);
  d.DrawImageStretched(*picture, 2, 3, 25, 15);
  std::vector<uint32_t> changed, whole;
  int w = 0, h = 0, w2 = 0, h2 = 0;
  ASSERT_TRUE(sys.ReadWindow(changed, w, h));
  if (w < 80 || h < 80) GTEST_SKIP() << "no full screen here: " << w << "x" << h;
  // The canvas size is the same, so its content is kept and both reads show the same drawing, once
  // built up from changes and once made whole.
  ASSERT_TRUE(d.Open({30, 20, true, 60, platform::Driver::OpenGL}));  // shows everything anew
  ASSERT_TRUE(sys.ReadWindow(whole, w2, h2));
  ASSERT_EQ(w, w2);
  ASSERT_EQ(h, h2);
  int differ = 0;
  for (size_t i = 0; i < whole.size(); ++i) differ += changed[i] != whole[i];
  EXPECT_EQ(differ, 0);
}

#ifdef PLATFORM_TEST_X11
// These run on the X display the tests are given (DISPLAY), whatever video
// driver the others use, and wait for the X server to show each change.
class OnX11 {
 public:
  // Must be built before the System, as SDL picks its driver on starting. The old value is copied
  // into a string, since the pointer from getenv may not outlast the setenv below. An empty
  // optional means the variable was not set at all, which the destructor restores by unsetting it.
  OnX11() {
    const char* display = std::getenv("DISPLAY");
    available_ = display != nullptr && *display != '\0';
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    saved_ = driver ? std::optional<std::string>(driver) : std::nullopt;
    if (available_) setenv("SDL_VIDEODRIVER", "x11", 1);
  }
  ~OnX11() {
    if (saved_) setenv("SDL_VIDEODRIVER", saved_->c_str(), 1);
    else unsetenv("SDL_VIDEODRIVER");
  }
  bool Available() const { return available_; }

 private:
  bool available_ = false;
  std::optional<std::string> saved_;
};

// SDL on the X display. Xvfb starts afresh whenever its last client leaves
// and turns clients away meanwhile: tried again until it takes us (ten
// seconds at most).
std::unique_ptr<platform::sdl::System> StartOnX11() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    auto sys = std::make_unique<platform::sdl::System>();
    // After the deadline the failed System is returned as it is, so the caller has to check Ok()
    // and can report its error.
    if (sys->Ok() || std::chrono::steady_clock::now() >= until) return sys;
    // Lets go of the failed System before the pause instead of holding it through the wait.
    sys.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Where the X server really has the window (SDL's own idea may differ).
SDL_Rect XGeometry(SDL_Window* w) {
  SDL_SysWMinfo info;
  // SDL fills in the info only if the caller has stated the version its struct was compiled with.
  SDL_VERSION(&info.version);
  // The empty rectangle given here matches none of the sizes waited for, so AwaitGeometry goes on
  // trying until its time is up.
  if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  ::Display* x = info.info.x11.display;
  // Waits until the server has handled all requests sent so far; otherwise the answer could
  // predate a resize still under way.
  XSync(x, False);
  XWindowAttributes a;
  XGetWindowAttributes(x, info.info.x11.window, &a);
  int rx = 0, ry = 0;
  ::Window child;
  // The attributes give a position relative to the parent, which may be a window manager's frame.
  // Translating the window's own (0, 0) to the root gives its place on the screen.
  XTranslateCoordinates(x, info.info.x11.window, a.root, 0, 0, &rx, &ry, &child);
  return {rx, ry, a.width, a.height};
}

// Flips until the X server has the window where `done` says (ten seconds at
// most, for a loaded machine); gives where it has it then.
template <typename Done>
SDL_Rect AwaitGeometry(platform::Display& d, SDL_Window* w, Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  SDL_Rect r = XGeometry(w);
  // A timeout is not reported: the last geometry comes back either way, so callers compare it
  // again themselves.
  while (!done(r) && std::chrono::steady_clock::now() < until) {
    // Flipping also takes in events, which lets SDL follow what the window manager does to the
    // window.
    d.Flip();
    r = XGeometry(w);
  }
  return r;
}

bool Same(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Size first, then position: a 200 x 100 window at (30, 40) reads "200x100+30+40".
std::string Text(const SDL_Rect& r) {
  return std::to_string(r.w) + "x" + std::to_string(r.h) + "+" + std::to_string(r.x) + "+" +
         std::to_string(r.y);
}

SDL_Window* TheWindow() {
  SDL_Window* w = nullptr;
  // The System is not asked for its window; it is found by SDL's ids, which count from 1. The
  // first one found is taken, so this relies on there being just one window. Null if none turns up
  // below 100.
  for (Uint32 id = 1; id < 100 && !w; ++id) w = SDL_GetWindowFromID(id);
  return w;
}

TEST_F(PlatformSdl, FullScreenToggleResizesTheRealX11Window) {
  // Declared before the System, so it is destroyed after it and the driver setting changes back
  // only once SDL is done.
  OnX11 x11;
  if (!x11.Available()) GTEST_SKIP() << "no X display";
  const auto sys = StartOnX11();
  ASSERT_TRUE(sys->Ok()) << sys->Error();
  ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  platform::Display& d = sys->display();
  ASSERT_TRUE(d.Open({200, 100, false, 60, platform::Driver::OpenGL})) << d.LastError();
  // This pointer is used through all the openings below, so the test also relies on Open keeping
  // the same window when it switches mode.
  SDL_Window* w = TheWindow();
  ASSERT_NE(w, nullptr);
  const SDL_Rect before = AwaitGeometry(d, w, [](const SDL_Rect& r) { return r.w == 200 && r.h == 100; });
  ASSERT_EQ(before.w, 200) << Text(before);
  ASSERT_EQ(before.h, 100) << Text(before);

  SDL_Rect screen;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
  // The second trip starts from a window that has already been restored once, so a position that
  // drifts with each return shows up too.
  for (int trip = 1; trip <= 2; ++trip) {
    SCOPED_TRACE("round trip " + std::to_string(trip));
    ASSERT_TRUE(d.Open({200, 100, true, 60, platform::Driver::OpenGL})) << d.LastError();
    const SDL_Rect full = AwaitGeometry(d, w, [&](const SDL_Rect& r) { return Same(r, screen); });
    EXPECT_TRUE(Same(full, screen)) << Text(full) << ", the screen " << Text(screen);

    // Back exactly where it was, every time.
    ASSERT_TRUE(d.Open({200, 100, false, 60, platform::Driver::OpenGL})) << d.LastError();
    const SDL_Rect after = AwaitGeometry(d, w, [&](const SDL_Rect& r) { return Same(r, before); });
    EXPECT_TRUE(Same(after, before)) << Text(after) << ", before " << Text(before);
  }
}

TEST_F(PlatformSdl, WindowOpenedInFullScreenCoversTheRealX11Screen) {
  OnX11 x11;
  if (!x11.Available()) GTEST_SKIP() << "no X display";
  const auto sys = StartOnX11();
  ASSERT_TRUE(sys->Ok()) << sys->Error();
  ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  platform::Display& d = sys->display();
  // Unlike the test above, there was no window before full screen, hence no old position to return
  // to. Below, only the size and staying within the screen are asked for.
  ASSERT_TRUE(d.Open({200, 100, true, 60, platform::Driver::OpenGL})) << d.LastError();
  SDL_Window* w = TheWindow();
  ASSERT_NE(w, nullptr);
  SDL_Rect screen;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
  const SDL_Rect full = AwaitGeometry(d, w, [&](const SDL_Rect& r) { return Same(r, screen); });
  EXPECT_TRUE(Same(full, screen)) << Text(full) << ", the screen " << Text(screen);

  // Leaving gives the window size asked for, wholly on the screen.
  ASSERT_TRUE(d.Open({200, 100, false, 60, platform::Driver::OpenGL})) << d.LastError();
  const SDL_Rect window = AwaitGeometry(d, w, [](const SDL_Rect& r) { return r.w == 200 && r.h == 100; });
  EXPECT_EQ(window.w, 200) << Text(window);
  EXPECT_EQ(window.h, 100) << Text(window);
  EXPECT_GE(window.x, screen.x);
  EXPECT_GE(window.y, screen.y);
  EXPECT_LE(window.x + window.w, screen.x + screen.w);
  EXPECT_LE(window.y + window.h, screen.y + screen.h);
}
#endif

TEST_F(PlatformSdl, KeyAndMouseEventsReachTheInput) {
  platform::sdl::System sys;
  ASSERT_TRUE(sys.Ok()) << sys.Error();
  ASSERT_TRUE(sys.display().Open({64, 48, false, 60, platform::Driver::OpenGL}));
  platform::Input& in = sys.input();
  auto key = [](SDL_Scancode sc, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    // Only the scancode is set and the key symbol stays 0, so the input has to recognise keys by
    // their scancode.
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat;
    SDL_PushEvent(&e);
  };
  key(SDL_SCANCODE_KP_7, true);
  key(SDL_SCANCODE_KP_7, true, true);  // auto-repeat: no new hit
  key(SDL_SCANCODE_LCTRL, true);
  key(SDL_SCANCODE_KP_ENTER, true);
  in.Poll();
  EXPECT_TRUE(in.KeyHeld(platform::vk::Numpad0 + 7));
  EXPECT_TRUE(in.KeyHit(platform::vk::Numpad0 + 7));
  EXPECT_TRUE(in.KeyHeld(platform::vk::Control));
  EXPECT_TRUE(in.KeyHeld(platform::vk::Return));
  // The keypad 7 went down first but left no character. Enter yields 13 from the key event itself,
  // as no text event was pushed.
  EXPECT_EQ(in.NextChar(), 13);
  key(SDL_SCANCODE_KP_7, false);
  in.Poll();
  EXPECT_FALSE(in.KeyHeld(platform::vk::Numpad0 + 7));
  // The hit was already read above, and the release must not bring another.
  EXPECT_FALSE(in.KeyHit(platform::vk::Numpad0 + 7));

  SDL_Event b{};
  b.type = SDL_MOUSEBUTTONDOWN;
  b.button.button = SDL_BUTTON_MIDDLE;
  b.button.x = 3, b.button.y = 4;
  SDL_PushEvent(&b);
  // SDL_PushEvent copies the event, so the same one can be changed and pushed again. Only this
  // second press may count as a left press.
  b.button.button = SDL_BUTTON_LEFT;
  SDL_PushEvent(&b);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  std::snprintf(t.text.text, sizeof t.text.text, "a\xC3\xA9");  // "a" and e-acute
  SDL_PushEvent(&t);
  in.Poll();
  EXPECT_TRUE(in.KeyHeld(platform::vk::MButton));
  EXPECT_EQ(in.TakeLeftPresses(), 1);
  EXPECT_EQ(in.Mouse().x, 3);
  EXPECT_EQ(in.NextChar(), 'a');
  // The two UTF-8 bytes come out as one character: 0xC3 gives 3, 0xA9 gives 0x29, and 3 * 64 +
  // 0x29 = 0xE9.
  EXPECT_EQ(in.NextChar(), 0xE9);

  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  sys.display().Flip();  // the flip takes events too
  EXPECT_TRUE(in.QuitRequested());
}

TEST_F(PlatformSdl, AudioOpensUnderTheDummyDriver) {
  platform::sdl::System sys;
  platform::Audio& a = sys.audio();
  ASSERT_TRUE(a.Open()) << a.LastError();
  platform::Sample s = platform::MakeSample(32, 12000);
  a.PlayLooping(0, s, 0.0f);
  a.PlayLooping(1, s, 0.0f);
  a.SetRate(0, 1.41f);
  a.SetVolume(0, 0.75f);
  // Above full volume on purpose: it reads back as 1.0 below.
  a.SetVolume(1, 2.0f);
  EXPECT_FLOAT_EQ(a.Rate(0), 1.41f);
  EXPECT_FLOAT_EQ(a.Volume(0), 0.75f);
  EXPECT_FLOAT_EQ(a.Volume(1), 1.0f);
  a.Close();
  EXPECT_FALSE(a.IsOpen());
}

TEST_F(PlatformSdl, DiskDriverWritesTheMixedSound) {
  // The process id keeps test runs going on at the same time from writing to one file.
  auto file = std::filesystem::temp_directory_path() /
              ("platform_audio_" + std::to_string(::getpid()) + ".raw");
  const char* old = std::getenv("SDL_AUDIODRIVER");
  std::string saved = old ? old : "";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  {
    // The inner block ends the System before the file is removed and the driver setting is put
    // back.
    platform::sdl::System sys;
    platform::Audio& a = sys.audio();
    ASSERT_TRUE(a.Open()) << a.LastError();
    platform::Sample s = platform::MakeSample(4, 44100);
    // Two bytes at the top and two at the bottom of the range swing as widely as a sample can, so
    // the mix can't be mistaken for silence.
    s.data = {255, 255, 0, 0};
    a.PlayLooping(0, s, 1.0f);
    // Wait (bounded) until the driver has written some sound.
    bool loud = false;
    // At most 200 * 20 ms = 4 seconds. The file is still growing, so each round reads it again
    // from the start.
    for (int i = 0; i < 200 && !loud; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::ifstream in(file, std::ios::binary);
      std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
      // Goes through whole byte pairs. Comparing k + 1 also copes with a file that is still empty,
      // where size() - 1 would wrap round, and skips an odd last byte.
      for (size_t k = 0; k + 1 < bytes.size() && !loud; k += 2)
        loud = bytes[k] != 0 || bytes[k + 1] != 0;
    }
    EXPECT_TRUE(loud);
    a.Close();
  }
  std::filesystem::remove(file);
  if (saved.empty()) unsetenv("SDL_AUDIODRIVER");
  else setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
}

}  // namespace
