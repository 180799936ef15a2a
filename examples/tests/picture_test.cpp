// Every example ROM shows its picture in morva, varnoss and pmemu: each
// program runs on fake backends from its own start-up, a screenshot is taken
// after a second of frames, and it must not be blank. Blank is a picture of
// one colour for an example that draws (text or sprites), and for every
// example the picture that the same emulator shows for a program that draws
// nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "dos_emulator/pmemu.h"
#include "early_emulator/front_end.h"
#include "platform/dos/pc.h"
#include "platform/fake/backends.h"
#include "shell/display.h"
#include "shell/main_loop.h"
#include "shell/picture.h"
#include "shell/state.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 60;

struct Shot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB

  size_t Colours() const {
    std::set<uint32_t> seen(pixels.begin(), pixels.end());
    return seen.size();
  }
  bool operator==(const Shot&) const = default;
};

// The canvas from `top` down, taken at a flip.
Shot CanvasShot(const platform::Display& display, int top) {
  Shot s;
  const platform::Size size = display.CanvasSize();
  s.width = size.width;
  s.height = std::max(0, size.height - top);
  for (int y = top; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x) s.pixels.push_back(display.CanvasPixel(x, y) & 0xFFFFFF);
  return s;
}

// A display that takes a screenshot at its n-th flip and then asks the
// program to quit, as closing the window would.
class ShotDisplay : public platform::fake::FakeDisplay {
 public:
  ShotDisplay(platform::fake::FakeInput& input, int at, std::function<int()> top)
      : input_(input), at_(at), top_(std::move(top)) {}
  void Flip() override {
    FakeDisplay::Flip();
    if (flips == at_) {
      shot = CanvasShot(*this, top_());
      input_.RequestQuit();
    }
  }
  Shot shot;

 private:
  platform::fake::FakeInput& input_;
  int at_;
  std::function<int()> top_;
};

class ExamplePictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("example_pictures_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // A program that draws nothing: NOP, then a branch back to it.
    empty_ = (dir_ / "empty.bin").string();
    std::ofstream(empty_, std::ios::binary).write("\xC0\x1B\x7D", 3);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Rom(const std::string& name) {
    return std::string(EXAMPLES_BINARY_DIR) + "/" + name + ".bin";
  }

  Shot Morva(const std::string& rom) {
    platform::fake::FakeBackends fakes;
    ShotDisplay display(fakes.input, kFrames, [] { return Shell.MenuBarHeight; });
    platform::Use({&display, &fakes.input, &fakes.audio, &fakes.dialogs, &fakes.clock});
    ResetMorvaState();
    const fs::path home = dir_ / "morva";
    fs::remove_all(home);
    fs::create_directories(home);
    Loop.AppDir = home.string();
    EXPECT_EQ(MainProgram({(home / "morva").string(), rom}), 0);
    Screen = DisplayState{};
    platform::Use({});
    return display.shot;
  }

  Shot Varnoss(const std::string& rom) {
    platform::fake::FakeBackends fakes;
    // The toolbar strip is 29 lines high.
    ShotDisplay display(fakes.input, kFrames, [] { return 30; });
    platform::Use({&display, &fakes.input, &fakes.audio, &fakes.dialogs, &fakes.clock});
    Cpu = CpuState{};
    EXPECT_EQ(early::VarnossMain({(dir_ / "varnoss").string(), rom}), 0);
    Screen = DisplayState{};
    platform::Use({});
    return display.shot;
  }

  Shot Pmemu(const std::string& rom) {
    dos::FakeMachine machine;
    pmemu::ResetGlobals();
    dos::Use(&machine);
    Shot shot;
    // The monitor takes F9 on its release; frame ends read the tick.
    int idles = 0;
    machine.on_idle = [&idles](dos::FakeMachine& m) {
      if (idles == 0) m.Press(pmemu::scan::F9);
      if (idles == 1) m.Release(pmemu::scan::F9);
      ++idles;
    };
    machine.on_ticks = [&shot](dos::FakeMachine& m) {
      if (pmemu::g.emu.frame_counter < static_cast<uint32_t>(kFrames) || !shot.pixels.empty()) return;
      m.Screen(shot.pixels, shot.width, shot.height);
      m.Press(pmemu::scan::Esc);
    };
    const char* argv[] = {"pmemu", rom.c_str()};
    EXPECT_EQ(pmemu::StartEmulator(2, argv), 0);
    dos::Use(nullptr);
    return shot;
  }

  fs::path dir_;
  std::string empty_;
};

struct Example {
  const char* name;
  bool draws;  // text or sprites; shared_counter only shows its result as the screen colour
};

constexpr Example kExamples[] = {
    {"sprite", true}, {"keypad", true}, {"tone", true},
    {"scroll", true}, {"game", true},   {"shared_counter", false},
};

TEST_F(ExamplePictureTest, EveryExampleShowsAPictureInEveryEmulator) {
  const struct {
    const char* emulator;
    std::function<Shot(const std::string&)> run;
  } emulators[] = {{"morva", [this](const std::string& rom) { return Morva(rom); }},
                   {"varnoss", [this](const std::string& rom) { return Varnoss(rom); }},
                   {"pmemu", [this](const std::string& rom) { return Pmemu(rom); }}};
  for (const auto& e : emulators) {
    const Shot blank = e.run(empty_);
    ASSERT_FALSE(blank.pixels.empty()) << e.emulator << " took no screenshot";
    for (const Example& x : kExamples) {
      SCOPED_TRACE(std::string(e.emulator) + " " + x.name);
      const Shot shot = e.run(Rom(x.name));
      ASSERT_FALSE(shot.pixels.empty()) << "no screenshot";
      EXPECT_FALSE(shot == blank) << "the picture of a program that draws nothing";
      if (x.draws) {
        EXPECT_GE(shot.Colours(), 2u) << "a picture of one colour";
      }
    }
  }
}

}  // namespace
