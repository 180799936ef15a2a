// Start-up, ROM loading, "2001.Ini" and the step loop.
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>

#include "fixture.h"

namespace pmemu::testing {
namespace {

namespace fs = std::filesystem;

class PmemuEmulatorTest : public PmemuTest {
 protected:
  void SetUp() override {
    PmemuTest::SetUp();
    old_dir = fs::current_path();
    dir = fs::temp_directory_path() /
          ("pmemu_test_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(old_dir);
    fs::remove_all(dir);
    PmemuTest::TearDown();
  }
  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void WriteText(const std::string& name, const std::string& text) {
    WriteFile(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  // Runs pmemu on a ROM on machine m; each wait of the program takes the
  // next of `keys`, which stay the caller's (what is left can be looked at
  // afterwards); a wait with none left throws `none_left`.
  int RunOn(dos::FakeMachine& m, const std::vector<uint8_t>& rom,
            std::deque<std::function<void(dos::FakeMachine&)>>& keys,
            const char* none_left = "pmemu waits for more keys") {
    WriteFile("game.bin", rom);
    m.on_idle = [&keys, none_left](dos::FakeMachine& fm) {
      if (keys.empty()) throw std::runtime_error(none_left);
      keys.front()(fm);
      keys.pop_front();
    };
    const char* argv[] = {"pmemu", "game.bin"};
    return StartEmulator(2, argv);
  }
  // Runs pmemu on a ROM; `keys` are taken one per wait of the program.
  int Run(const std::vector<uint8_t>& rom, std::deque<std::function<void(dos::FakeMachine&)>> keys) {
    keys_ = std::move(keys);
    return RunOn(machine, rom, keys_);
  }
  static std::function<void(dos::FakeMachine&)> Press(uint8_t k) {
    return [k](dos::FakeMachine& m) { m.Press(k); };
  }
  static std::function<void(dos::FakeMachine&)> Release(uint8_t k) {
    return [k](dos::FakeMachine& m) { m.Release(k); };
  }
  // Leave the monitor with F9 and hold Esc, so the first frame end quits.
  static std::deque<std::function<void(dos::FakeMachine&)>> RunThenQuit() {
    return {Press(scan::F9), [](dos::FakeMachine& m) {
              m.Release(scan::F9);
              m.Press(scan::Esc);
            }};
  }
  // A ROM whose code loops at 0 and whose other bytes count up.
  static std::vector<uint8_t> Rom(size_t size) {
    std::vector<uint8_t> rom(size);
    for (size_t i = 0; i < size; ++i) rom[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    const uint8_t loop[] = {0x1F, 0x00, 0x00};  // bcta un,$0000
    std::memcpy(rom.data(), loop, std::min(size, sizeof loop));
    return rom;
  }
  fs::path dir, old_dir;
  std::deque<std::function<void(dos::FakeMachine&)>> keys_;  // Run's
};

TEST_F(PmemuEmulatorTest, WrongArgumentCountPrintsOnlyTheBanner) {
  const char* one[] = {"pmemu"};
  const char* three[] = {"pmemu", "a.bin", "b.bin"};
  EXPECT_EQ(StartEmulator(1, one), 0);
  EXPECT_EQ(StartEmulator(3, three), 0);
  EXPECT_EQ(machine.Printed(),
            "Emerson Arcadia 2001 Emulator Beta 5 (23-July-98)\r\n"
            "Emerson Arcadia 2001 Emulator Beta 5 (23-July-98)\r\n");
  EXPECT_TRUE(machine.Writes().empty());
  EXPECT_EQ(machine.GetKeyboardVector(), nullptr);
  EXPECT_EQ(machine.VideoMode(), 0x03);
  EXPECT_TRUE(machine.Terminated());
}

TEST_F(PmemuEmulatorTest, MissingOrEmptyRomTakesTheExitPath) {
  for (const char* name : {"none.bin", "empty.bin", "."}) {  // "." cannot be read
    WriteFile("empty.bin", {});
    machine.SetVideoMode(0x13);
    const char* argv[] = {"pmemu", name};
    EXPECT_EQ(StartEmulator(2, argv), 0);
    EXPECT_EQ(machine.VideoMode(), 0x03) << name;
    EXPECT_EQ(machine.GetKeyboardVector(), nullptr) << name;
    EXPECT_EQ(machine.ExitStatus(), 0);
  }
  EXPECT_EQ(machine.Printed().size(), 3 * std::strlen("Emerson Arcadia 2001 Emulator Beta 5 (23-July-98)\r\n"));
}

TEST_F(PmemuEmulatorTest, EightKilobyteRom) {
  std::vector<uint8_t> rom = Rom(0x2000);
  EXPECT_EQ(Run(rom, RunThenQuit()), 0);
  for (uint32_t a = 0; a < 0x1800; ++a) ASSERT_EQ(g.memory[a], rom[a]) << a;
  for (uint32_t a = 0x1B00; a < 0x2000; ++a) ASSERT_EQ(g.memory[a], rom[a]) << a;
  for (uint32_t a = 0x2000; a < 0x3000; ++a) ASSERT_EQ(g.memory[a], rom[a - 0x1000]) << a;
  for (uint32_t a = 0x3000; a < 0x4000; ++a) ASSERT_EQ(g.memory[a], 0x55) << a;
  for (uint32_t a = 0x1A00; a < 0x1AFF; ++a) ASSERT_EQ(g.memory[a], 0xFF) << a;  // $1AFF: line
  for (uint32_t a = 0x1910; a < 0x1980; ++a) ASSERT_EQ(g.memory[a], 0x00) << a;
  EXPECT_EQ(machine.Printed(), "Emerson Arcadia 2001 Emulator Beta 5 (23-July-98)\r\n");
  EXPECT_EQ(machine.VideoMode(), 0x03);
  EXPECT_EQ(machine.GetKeyboardVector(), nullptr);
}

TEST_F(PmemuEmulatorTest, ClosingTheWindowEndsAsEscDoes) {
  // Closed while the monitor waits for a key, and while the game runs.
  const auto close_now = [](dos::FakeMachine& m) { m.RequestQuit(); };
  std::vector<uint8_t> rom = Rom(0x1000);
  for (int running = 0; running < 2; ++running) {
    SCOPED_TRACE(running ? "running" : "in the monitor");
    ResetGlobals();
    dos::FakeMachine fresh;
    dos::Use(&fresh);
    std::deque<std::function<void(dos::FakeMachine&)>> keys;
    if (running) {
      keys = {Press(scan::F9), Release(scan::F9)};
      fresh.on_ticks = close_now;  // at a frame end
    } else {
      keys = {close_now};
    }
    EXPECT_EQ(RunOn(fresh, rom, keys, "still waiting after the window closed"), 0);
    EXPECT_EQ(fresh.Printed(), "Emerson Arcadia 2001 Emulator Beta 5 (23-July-98)\r\n");
    EXPECT_EQ(fresh.VideoMode(), 0x03);
    EXPECT_EQ(fresh.GetKeyboardVector(), nullptr);
    EXPECT_TRUE(fresh.Terminated());
    EXPECT_EQ(fresh.ExitStatus(), 0);
    EXPECT_EQ(g.emu.frame_counter > 0, running == 1);
    dos::Use(&machine);
  }
}

TEST_F(PmemuEmulatorTest, QuitsBetweenFrameEndsWhateverTheIniSays) {
  // Frames run with scanlines as long as 2001.Ini asks (or as short); Esc, a
  // closed window and F10 are looked at every 16 lines, not only at frame ends.
  struct Way {
    const char* name;
    std::function<void(dos::FakeMachine&)> act;
  };
  const Way ways[] = {
      {"Esc", Press(scan::Esc)},
      {"window closed", [](dos::FakeMachine& m) { m.RequestQuit(); }},
      {"F10, then F9 and Esc", Press(scan::F10)},
  };
  std::vector<uint8_t> rom = Rom(0x1000);
  for (const char* cycles : {"$7FFFFFFF", "$80000000", "$2AAAAAAA3", "0"}) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(cycles) + ", " + way.name);
      ResetGlobals();
      dos::FakeMachine fresh;
      dos::Use(&fresh);
      WriteText("2001.Ini", std::string("CYCLESPERSCANLINE=") + cycles + "\n");
      int acted_at_line = -1, monitor_at_line = -1;
      fresh.on_poll = [&](dos::FakeMachine& m) {
        if (acted_at_line < 0 && g.emu.frame_counter >= 2) {
          acted_at_line = g.emu.line;
          way.act(m);
        }
      };
      fresh.on_ticks = [](dos::FakeMachine&) {
        if (g.emu.frame_counter > 100) throw std::runtime_error("nothing looked for a quit");
      };
      std::deque<std::function<void(dos::FakeMachine&)>> keys = {
          Press(scan::F9), Release(scan::F9),
          [&](dos::FakeMachine& m) {  // back in the monitor after F10
            monitor_at_line = g.emu.line;
            m.Release(scan::F10);
            m.Press(scan::F9);
          },
          [](dos::FakeMachine& m) {
            m.Release(scan::F9);
            m.Press(scan::Esc);
          }};
      EXPECT_EQ(RunOn(fresh, rom, keys), 0);
      dos::Use(&machine);
      EXPECT_TRUE(fresh.Terminated());
      EXPECT_EQ(fresh.VideoMode(), 0x03);
      EXPECT_EQ(fresh.Printed(), "Emerson Arcadia 2001 Emulator Beta 5 (23-July-98)\r\n");
      EXPECT_GE(g.emu.frame_counter, 2u);
      // Seen at the next look, in the middle of a frame.
      EXPECT_EQ(acted_at_line % 16, 0);
      EXPECT_NE(acted_at_line, 0);
      if (way.name[0] == 'F') {
        EXPECT_EQ(monitor_at_line, acted_at_line);
        EXPECT_TRUE(keys.empty());
      } else {
        EXPECT_EQ(g.emu.line, acted_at_line);
        EXPECT_EQ(keys.size(), 2u);
      }
      EXPECT_EQ(g.emu.CYCLESPERSCANLINE, cycles[0] == '0' ? 0u : 65535u);
      EXPECT_EQ(fresh.logged.size(), cycles[0] == '0' ? 0u : 1u);
    }
  }
}

TEST_F(PmemuEmulatorTest, TheBudgetNeverLeavesItsRange) {
  // Whatever CYCLESPERSCANLINE holds, the scanline arithmetic stays in range
  // (the sanitizer build checks it): a budget owed by lines of 0 cycles stops
  // falling far from its end, and the largest setting is not wrapped negative.
  InstallKeyboardHandler();
  StartVideo();
  std::memset(g.memory, 0xC0, 0x1000);  // nops
  ResetMachineState();
  g.emu.cycle_budget = INT32_MIN + 100;
  for (int i = 0; i < 1000; ++i) StepEmulation();
  EXPECT_GE(g.emu.cycle_budget, INT32_MIN / 2 - 4);
  EXPECT_LT(g.emu.cycle_budget, 0);
  g.emu.CYCLESPERSCANLINE = UINT32_MAX;
  StepEmulation();
  EXPECT_EQ(g.emu.cycle_budget, INT32_MAX);
  StepEmulation();
  EXPECT_EQ(g.emu.cycle_budget, INT32_MAX - 2);
}

TEST_F(PmemuEmulatorTest, LargeRomsKeepSixteenKilobytes) {
  for (size_t size : {size_t{0x4000}, size_t{0x5000}, size_t{1}}) {
    ResetGlobals();
    std::vector<uint8_t> rom = Rom(size);
    if (size == 1) rom[0] = 0x1B;
    WriteFile("big.bin", rom);
    FillCartridgeSpace();
    uint32_t n = ReadWholeFile("big.bin", g.memory);
    EXPECT_EQ(n, std::min<size_t>(size, 0x4000));
    CopySecondBlock();
    if (size >= 0x4000) {
      for (uint32_t a = 0x2000; a < 0x3000; ++a) ASSERT_EQ(g.memory[a], rom[a - 0x1000]);
      for (uint32_t a = 0x3000; a < 0x4000; ++a) ASSERT_EQ(g.memory[a], rom[a]);
    } else {
      EXPECT_EQ(g.memory[0], 0x1B);
      EXPECT_EQ(g.memory[1], 0x55);
    }
  }
}

TEST_F(PmemuEmulatorTest, IniLines) {
  struct Case { std::string text; uint16_t adlib; uint32_t cycles; uint8_t skip, tweak; };
  const Case cases[] = {
      {" adlibport = $388 ; the card\r\n", 0x388, 0, 0, 0},
      {"ADLIBPORT=904", 904, 0, 0, 0},
      {"CYCLESPERSCANLINE=\n", 0, 0, 0, 0},
      {"[Video]\nTWEAKVGA=1\n[TWEAKVGA=2]\n", 0, 0, 0, 1},
      {"XADLIBPORT=5\nADLIBPORTX=5\nADLIBPORTX =5\n", 0, 0, 0, 0},
      {"ADLIBPORT=\t5\n", 0, 0, 0, 0},
      {"\n\n\r\nCYCLESPERSCANLINE=$1f4\n\n", 0, 0x1F4, 0, 0},
      {"CYCLESPERSCANLINE=12ABC", 0, 12, 0, 0},
      {"CYCLESPERSCANLINE=$", 0, 0, 0, 0},
      {"CYCLESPERSCANLINE=65535", 0, 65535, 0, 0},
      {"FRAMESKIP=2\nFRAMESKIP=7", 0, 0, 7, 0},
      {"FRAMESKIP=255\nTWEAKVGA=$FF", 0, 0, 255, 255},
      {"ADLIBPORT=-5", 0, 0, 0, 0},
      {";ADLIBPORT=5\nADLIBPORT=6;=7", 6, 0, 0, 0},
      {"A D L I B P O R T = 2 2 0", 220, 0, 0, 0},
      {"ADLIBPORT=$FFFF", 0xFFFF, 0, 0, 0},
  };
  for (const Case& c : cases) {
    g.emu = EmulatorState{};
    std::string text = c.text;
    ApplyIniText(text.data());
    EXPECT_EQ(g.emu.ADLIBPORT, c.adlib) << c.text;
    EXPECT_EQ(g.emu.CYCLESPERSCANLINE, c.cycles) << c.text;
    EXPECT_EQ(g.emu.FRAMESKIP, c.skip) << c.text;
    EXPECT_EQ(g.emu.TWEAKVGA, c.tweak) << c.text;
  }
  EXPECT_TRUE(machine.logged.empty());
}

TEST_F(PmemuEmulatorTest, IniValuesTooLargeAreTheMostAndLogged) {
  // Never the low bits of a value too large for its setting: the most it
  // takes, and a line in the log. A scanline takes at most 65535 cycles.
  struct Case { std::string text; uint16_t adlib; uint32_t cycles; uint8_t skip, tweak; std::string log; };
  const Case cases[] = {
      {"CYCLESPERSCANLINE=$80000000", 0, 65535, 0, 0,
       "2001.Ini: CYCLESPERSCANLINE=$80000000 is too large; CYCLESPERSCANLINE=65535 is used"},
      {"cyclesperscanline = $7fffffff ; no end", 0, 65535, 0, 0,
       "2001.Ini: CYCLESPERSCANLINE=$7FFFFFFF is too large; CYCLESPERSCANLINE=65535 is used"},
      {"CYCLESPERSCANLINE=$2AAAAAAA3", 0, 65535, 0, 0,
       "2001.Ini: CYCLESPERSCANLINE=$2AAAAAAA3 is too large; CYCLESPERSCANLINE=65535 is used"},
      {"CYCLESPERSCANLINE=4294967297", 0, 65535, 0, 0,
       "2001.Ini: CYCLESPERSCANLINE=4294967297 is too large; CYCLESPERSCANLINE=65535 is used"},
      {"CYCLESPERSCANLINE=65536", 0, 65535, 0, 0,
       "2001.Ini: CYCLESPERSCANLINE=65536 is too large; CYCLESPERSCANLINE=65535 is used"},
      {"FRAMESKIP=300\n", 0, 0, 255, 0, "2001.Ini: FRAMESKIP=300 is too large; FRAMESKIP=255 is used"},
      {"TWEAKVGA=256", 0, 0, 0, 255, "2001.Ini: TWEAKVGA=256 is too large; TWEAKVGA=255 is used"},
      {"ADLIBPORT=$10388X", 0xFFFF, 0, 0, 0,
       "2001.Ini: ADLIBPORT=$10388 is too large; ADLIBPORT=65535 is used"},
      {"ADLIBPORT=" + std::string(100, '9'), 0xFFFF, 0, 0, 0,
       "2001.Ini: ADLIBPORT=" + std::string(30, '9') + "... is too large; ADLIBPORT=65535 is used"},
  };
  for (const Case& c : cases) {
    g.emu = EmulatorState{};
    machine.logged.clear();
    std::string text = c.text;
    ApplyIniText(text.data());
    EXPECT_EQ(g.emu.ADLIBPORT, c.adlib) << c.text;
    EXPECT_EQ(g.emu.CYCLESPERSCANLINE, c.cycles) << c.text;
    EXPECT_EQ(g.emu.FRAMESKIP, c.skip) << c.text;
    EXPECT_EQ(g.emu.TWEAKVGA, c.tweak) << c.text;
    EXPECT_EQ(machine.logged, std::vector<std::string>{c.log}) << c.text;
  }
}

TEST_F(PmemuEmulatorTest, IniFileFromTheCurrentFolder) {
  ResetMachineState();
  ReadIniFile();  // none: everything stays 0
  EXPECT_EQ(g.emu.ADLIBPORT, 0);
  WriteText("2001.Ini", "[pmemu]\r\nADLIBPORT=$388\r\nCYCLESPERSCANLINE=32\r\nFRAMESKIP=3");
  ReadIniFile();
  EXPECT_EQ(g.emu.ADLIBPORT, 0x388);
  EXPECT_EQ(g.emu.CYCLESPERSCANLINE, 32u);
  EXPECT_EQ(g.emu.FRAMESKIP, 3);
  // Only the first 16384 bytes count; a zero byte ends the text.
  std::string big(20000, ' ');
  big.replace(16370, 20, "\nTWEAKVGA=1\nFRAMESKIP=9\n");
  std::string with_zero = "FRAMESKIP=5\n";
  with_zero += '\0';
  with_zero += "TWEAKVGA=1\n";
  WriteText("2001.Ini", big);
  ResetMachineState();
  ReadIniFile();
  EXPECT_EQ(g.emu.TWEAKVGA, 1);
  EXPECT_EQ(g.emu.FRAMESKIP, 0);
  WriteText("2001.Ini", with_zero);
  ResetMachineState();
  ReadIniFile();
  EXPECT_EQ(g.emu.FRAMESKIP, 5);
  EXPECT_EQ(g.emu.TWEAKVGA, 0);
}

TEST_F(PmemuEmulatorTest, GarbledIniNeverLeavesItsBuffer) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> bytes(rng() % 20000);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>("=$;[\r\n\t AF09x"[rng() % 14] ^ ((rng() % 9) ? 0 : rng()));
    WriteFile("2001.Ini", bytes);
    ResetMachineState();
    ReadIniFile();
  }
  SUCCEED() << "seed 1234";
}

class PmemuStepTest : public PmemuEmulatorTest {
 protected:
  void SetUp() override {
    PmemuEmulatorTest::SetUp();
    InstallKeyboardHandler();
    StartVideo();
    FillCartridgeSpace();
    std::memset(g.memory, 0xC0, 0x1000);  // nops
    g.memory[0x0FFD] = 0x1F;              // bcta un,$0000
    g.memory[0x0FFE] = 0x00;
    g.memory[0x0FFF] = 0x00;
    ResetMachineState();
  }
  // Steps until the frame counter moves on.
  void RunFrame() {
    uint32_t f = g.emu.frame_counter;
    for (int i = 0; i < 1000000 && g.emu.frame_counter == f; ++i) StepEmulation();
  }
};

TEST_F(PmemuStepTest, ScanlinesFollowTheBudget) {
  g.emu.CYCLESPERSCANLINE = 32;
  std::vector<int> ends;
  for (int i = 1; i <= 40; ++i) {
    uint8_t before = g.emu.line;
    StepEmulation();
    if (g.emu.line != before) ends.push_back(i);
  }
  EXPECT_EQ(ends, (std::vector<int>{1, 17, 33}));
  EXPECT_EQ(g.memory[0x18FF], 3);
}

TEST_F(PmemuStepTest, LineRegisterAndSenseBit) {
  g.emu.CYCLESPERSCANLINE = 0;  // every instruction ends a line
  StepEmulation();
  EXPECT_EQ(g.memory[0x18FF], 1);
  for (int i = 2; i < 40; ++i) StepEmulation();
  EXPECT_FALSE(g.emu.PSU & kSense);
  StepEmulation();
  EXPECT_EQ(g.emu.line, 40);
  EXPECT_TRUE(g.emu.PSU & kSense);
  while (g.emu.line != 255) StepEmulation();
  EXPECT_TRUE(g.emu.PSU & kSense);
  StepEmulation();
  EXPECT_EQ(g.memory[0x18FF], 0);
  EXPECT_FALSE(g.emu.PSU & kSense);
  EXPECT_EQ(g.emu.frame_counter, 1u);
}

TEST_F(PmemuStepTest, FrameSkipAndSpeedLimit) {
  for (uint8_t skip : {uint8_t{3}, uint8_t{0}, uint8_t{200}}) {
    g.emu.FRAMESKIP = skip;
    g.frame_skip_countdown = 0;
    std::vector<int> drawn, waited;
    for (int frame = 1; frame <= 9; ++frame) {
      g.memory[0x19FC] = 0x00;
      uint16_t tick = g.last_tick;
      RunFrame();
      if (g.memory[0x19FC] == 0xFF) drawn.push_back(frame);
      if (g.last_tick != tick) waited.push_back(frame);
    }
    if (skip == 3) {
      EXPECT_EQ(drawn, (std::vector<int>{1, 4, 7}));
    } else {
      EXPECT_EQ(drawn.size(), 9u) << int(skip);
    }
    EXPECT_EQ(waited.size(), 3u);
  }
}

TEST_F(PmemuStepTest, FrameEndSetsInputAndSound) {
  machine.Press(scan::W);
  RunFrame();
  EXPECT_EQ(g.memory[0x1901], 0x04);
  EXPECT_EQ(g.emu.last_pitch, 0xFF);  // sound followed $18FD
}

TEST_F(PmemuStepTest, HotKeys) {
  machine.Press(scan::F10);
  EXPECT_THROW(RunFrame(), MonitorEntry);
  machine.Press(scan::Esc);  // Esc wins over F10
  EXPECT_THROW(RunFrame(), ProgramExit);
  EXPECT_EQ(machine.VideoMode(), 0x03);
  InstallKeyboardHandler();  // the exit path gave the keyboard back
  machine.Press(scan::F5);
  EXPECT_THROW(RunFrame(), ResetRequest);
  machine.Release(scan::F5);

  // F9 counts one extra frame and pauses until released.
  machine.Press(scan::F9);
  int idles = 0;
  machine.on_idle = [&](dos::FakeMachine& m) {
    if (++idles == 3) m.Release(scan::F9);
  };
  uint32_t before = g.emu.frame_counter;
  RunFrame();
  EXPECT_EQ(g.emu.frame_counter, before + 2);
  EXPECT_EQ(idles, 3);
}

// Random programs of short loops, of the kinds whose iterations may be
// skipped and of kinds that rule it out, run a frame at a time by whole
// scanlines and step by step; state and memory must agree after each frame.
class PmemuLoopTest : public PmemuStepTest {
 protected:
  struct Snapshot {
    EmulatorState e;
    std::vector<uint8_t> memory;
    bool monitor;
  };
  static Snapshot Take(bool monitor) {
    return {g.emu, std::vector<uint8_t>(g.memory, g.memory + kMemorySize), monitor};
  }
  struct Setting {
    uint32_t cycles;  // a line
    int frames;
  };
  static constexpr Setting kLineLengths[] = {{0, 40}, {1, 20},  {3, 12},
                                             {73, 8}, {500, 4}, {100000, 1}};
  // Runs the program `load` puts in place (over nops at $0000-$0FFF) for
  // the frames of `setting`, by whole scanlines and by steps.
  void ExpectSameRuns(const Setting& setting, const std::string& name,
                      const std::function<void()>& load) {
    std::vector<Snapshot> runs[2];
    for (int stepped = 0; stepped < 2; ++stepped) {
      ResetMachineState();
      std::memset(g.memory, 0xC0, 0x1000);
      g.emu.CYCLESPERSCANLINE = setting.cycles;
      g.frame_skip_countdown = 0;
      g.speed_countdown = 1;
      load();
      try {
        for (int f = 0; f < setting.frames; ++f) {
          const uint32_t frame = g.emu.frame_counter;
          if (stepped) {
            while (g.emu.frame_counter == frame) StepEmulation();
          } else {
            RunEmulatedFrame();
          }
          runs[stepped].push_back(Take(false));
        }
      } catch (const MonitorEntry&) {
        runs[stepped].push_back(Take(true));
      }
    }
    const std::string where = name + ", " + std::to_string(setting.cycles) + " cycles a line";
    ASSERT_EQ(runs[0].size(), runs[1].size()) << where;
    for (size_t f = 0; f < runs[0].size(); ++f)
      ExpectSame(runs[0][f], runs[1][f], where + ", frame " + std::to_string(f + 1));
  }
  static void ExpectSame(const Snapshot& a, const Snapshot& b, const std::string& where) {
    const EmulatorState &x = a.e, &y = b.e;
    ASSERT_EQ(a.monitor, b.monitor) << where;
    for (int i = 0; i < 4; ++i) ASSERT_EQ(x.R[i], y.R[i]) << where << ": R" << i;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(x.Rb[i], y.Rb[i]) << where << ": R" << i + 1 << "'";
    for (int i = 0; i < 8; ++i)
      ASSERT_EQ(x.return_stack[i], y.return_stack[i]) << where << ": stack " << i;
    ASSERT_EQ(x.PC, y.PC) << where;
    ASSERT_EQ(x.cycle_budget, y.cycle_budget) << where;
    ASSERT_EQ(x.PSU, y.PSU) << where;
    ASSERT_EQ(x.PSL, y.PSL) << where;
    ASSERT_EQ(x.line, y.line) << where;
    ASSERT_EQ(x.frame_counter, y.frame_counter) << where;
    for (uint32_t i = 0; i < kMemorySize; ++i)
      ASSERT_EQ(a.memory[i], b.memory[i]) << where << ": $" << std::hex << i;
  }
};

// Builds a program at `origin`: register set-up, loops, and a branch back.
class LoopProgram {
 public:
  static constexpr uint16_t kSubroutine = 0x0F80;  // addi,r3 1; retc,un
  static constexpr uint16_t kPointers = 0x0F00;    // $18FF, then loop heads
  static constexpr uint16_t kData = 0x0E00;

  LoopProgram(std::mt19937& rng, uint16_t origin) : rng_(rng), origin_(origin) {
    const bool in_ram = origin >= 0x1800;
    for (int r = 0; r < 4; ++r) Emit({0x04 | r, Any()});            // lodi
    Emit({0x75, 0xFF});                                               // cpsl: all clear
    if (Chance(2)) Emit({0x77, Any() & 0x3B});                        // ppsl: RS WC COM C ...
    const int loops = 2 + Pick(5);
    for (int i = 0; i < loops; ++i) {
      Loop(i);
      if (in_ram && !operands_.empty() && Chance(2)) {
        // Change an immediate operand of a loop met before.
        const int r = 1 + Pick(3);
        Emit({0x04 | r, Any()});
        Absolute(0xCC | r, operands_[rng_() % operands_.size()]);
      }
    }
    Absolute(0x1F, origin);  // bcta,un
  }
  const std::vector<uint8_t>& Code() const { return code_; }
  const std::vector<uint8_t>& Heads() const { return heads_; }

 private:
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  bool Chance(int n) { return Pick(n) == 0; }
  int Any() { return Pick(256); }
  uint16_t Here() const { return static_cast<uint16_t>(origin_ + code_.size()); }
  void Emit(std::initializer_list<int> bytes) {
    for (int b : bytes) code_.push_back(static_cast<uint8_t>(b));
  }
  void Immediate(int op) {
    operands_.push_back(static_cast<uint16_t>(Here() + 1));
    Emit({op, Any()});
  }
  void Absolute(int op, int address) { Emit({op, address >> 8, address & 0xFF}); }
  int Readable() {
    switch (Pick(4)) {
      case 0: return 0x18FF;
      case 1: return 0x18F0 + Pick(16);
      case 2: return kData + Pick(256);
      default: return Here();
    }
  }

  void BodyInstruction(bool clean) {
    const int r = Pick(4);
    switch (Pick(clean ? 17 : 21)) {
      case 0: Immediate(0x04 | r); break;                                       // lodi
      case 1: case 2: Immediate(0x84 | r); break;                               // addi
      case 3: Immediate(0xA4 | r); break;                                       // subi
      case 4: Immediate((0x20 << Pick(2)) | 0x04 | r); break;                   // eori andi
      case 5: Immediate(0x64 | r); break;                                       // iori
      case 6: Immediate(0xE4 | r); break;                                       // comi
      case 7: {  // register forms ($C0 nop, $C1-$C3 strz), halt left out
        const int op = (0x20 * Pick(8)) | r;
        Emit({op == 0x40 ? 0x41 : op});
        break;
      }
      case 8: Emit({0xC0}); break;                                              // nop
      case 9: Immediate(0xF4 | r); break;                                       // tmi
      case 10: Emit({0xB4, Chance(2) ? 0x80 : Any()}); break;                   // tpsu
      case 11: Emit({0xB5, Any()}); break;                                      // tpsl
      case 12: Emit({Chance(2) ? 0x12 : 0x13}); break;                          // spsu spsl
      case 13: Emit({(Chance(2) ? 0x50 : 0xD0) | r}); break;                    // rrr rrl
      case 14: Emit({0x94 | r}); break;                                         // dar
      case 15: {  // absolute reads, indexed or not
        const int op = std::array{0x0C, 0x2C, 0x4C, 0x6C, 0x8C, 0xAC, 0xEC}[rng_() % 7];
        Absolute(op | r, (Readable() & 0x1FFF) | (Pick(4) << 13));
        break;
      }
      case 16:
        if (Chance(2)) Absolute(0x0C | r, 0x8000 | kPointers);                   // loda indirect
        else Emit({0x08 | r, Pick(0x80)});                                      // lodr
        break;
      case 17: Absolute(0xCC | r, 0x1800 + Pick(0xE0)); break;                  // stra
      case 18: Emit({Chance(2) ? 0x75 : 0x77, Any()}); break;                   // cpsl ppsl
      case 19: Absolute(0x3F, kSubroutine); break;                              // bsta,un
      default: Emit({0x93}); break;                                             // lpsl
    }
  }

  void Loop(int index) {
    const int r = Pick(4);
    if (Chance(2)) Emit({0x04 | r, std::array{0, 1, 255, Any()}[rng_() % 4]});  // lodi
    const uint16_t head = Here();
    heads_.push_back(static_cast<uint8_t>(head >> 8));
    heads_.push_back(static_cast<uint8_t>(head));
    const bool clean = !Chance(4);
    switch (Pick(7)) {
      case 0:  // wait for a line
        Absolute(0x0C | r, 0x18FF);
        Immediate(0xE4 | r);
        break;
      case 1:
        Emit({0xB4, 0x80});  // tpsu: the sense bit
        break;
      case 2: case 3: {  // a counter among instructions on other registers
        const int counter = Pick(4);
        const int other = (counter + 1 + Pick(3)) & 3;
        const int before = Pick(3), after = Pick(2);
        for (int n = 0; n < before + after + 1; ++n) {
          if (n == before) {
            Immediate((Chance(2) ? 0x84 : 0xA4) | counter);
            continue;
          }
          switch (Pick(6)) {
            case 0: Immediate(0x04 | other); break;                 // lodi
            case 1: Immediate(0xE4 | other); break;                 // comi
            case 2: Absolute(0x0C | other, Readable()); break;     // loda
            case 3: Emit({0xB4, 0x80}); break;                      // tpsu
            case 4: Immediate(0x44 | other); break;                 // andi
            default: BodyInstruction(clean); break;
          }
        }
        break;
      }
      default:
        for (int n = Pick(4); n > 0; --n) BodyInstruction(clean);
        break;
    }
    // The closing branch, relative or absolute, back to the head.
    const int kind = std::array{0x18, 0x98, 0x58, 0xD8, 0xF8, 0xF8, 0xD8, 0x38}[rng_() % 8] | r;
    if (Chance(2)) {
      // Now and then indirect, through the head's pointer.
      Absolute(kind | 0x04, Chance(6) ? 0x8000 | (kPointers + 2 + 2 * index) : head);
    } else {
      Emit({kind, (head - (Here() + 2)) & 0x7F});
    }
  }

  std::mt19937& rng_;
  uint16_t origin_;
  std::vector<uint8_t> code_;
  std::vector<uint8_t> heads_;      // pointers to the loops' heads
  std::vector<uint16_t> operands_;  // immediate operands
};

TEST_F(PmemuLoopTest, LoopsAtTheEdgesOfSkipping) {
  struct Case {
    const char* name;
    uint16_t origin;
    std::vector<uint8_t> code;
  };
  const Case cases[] = {
      // The loop is left and entered again within a line, where it arrives
      // as it did before it was left.
      {"entered again", 0x0000,
       {0x07, 0x08,    // start: lodi,r3 8
        0x87, 0x01,    // loop:  addi,r3 1
        0xE7, 0x0A,    //        comi,r3 10
        0x98, 0x7A,    //        bcfr,eq loop
        0x1B, 0x76}},  //        bctr,un start
      // The counter's flags, stale after a skip, are rewritten before a
      // line can end.
      {"counter second", 0x0000,
       {0x06, 0x05,    // loop: lodi,r2 5
        0x84, 0x5B,    //       addi,r0 $5B
        0x1B, 0x7A}},  //       bctr,un loop
      // Registers repeat, CC does not.
      {"flags alternate", 0x0000,
       {0x07, 0x00,    // start: lodi,r3 0
        0xB5, 0x80,    // loop:  tpsl $80
        0xFB, 0x7C,    //        bdrr,r3 loop
        0x1B, 0x78}},  //        bctr,un start
      // Code in RAM turns the load into a store indexed by the counter.
      {"code changed", 0x1A00,
       {0x84, 0x01,          // start: addi,r0 1
        0x07, 0x40,          //        lodi,r3 $40
        0x85, 0x01,          // loop:  addi,r1 1
        0x0E, 0x1A, 0x60,    //        loda,r2 $1A60 (then stra,r0 $1800,r1)
        0xFB, 0x79,          //        bdrr,r3 loop
        0x06, 0xCD, 0xCE, 0x1A, 0x06,  // lodi,r2 $CD  stra,r2 $1A06
        0x06, 0x78, 0xCE, 0x1A, 0x07,  // lodi,r2 $78  stra,r2 $1A07
        0x06, 0x00, 0xCE, 0x1A, 0x08,  // lodi,r2 0    stra,r2 $1A08
        0x1F, 0x1A, 0x00}},  //        bcta,un start
  };
  for (const Case& c : cases) {
    for (const Setting& setting : kLineLengths) {
      ExpectSameRuns(setting, c.name, [&] {
        std::memcpy(g.memory + c.origin, c.code.data(), c.code.size());
        g.emu.PC = c.origin;
      });
      if (HasFatalFailure()) return;
    }
  }
}

TEST_F(PmemuLoopTest, RandomLoops) {
  unsigned seed = 20261217;
  if (const char* s = std::getenv("PMEMU_LOOP_SEED")) seed = static_cast<unsigned>(std::stoul(s));
  std::printf("seed %u (PMEMU_LOOP_SEED)\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  for (int program = 0; program < 120; ++program) {
    const Setting& setting = kLineLengths[program % 6];
    const uint16_t origins[] = {0x0000, 0x0123, 0x1A00};
    const uint16_t origin = origins[rng() % 3];
    const LoopProgram built(rng, origin);
    if (built.Code().size() > 0xF0) continue;
    std::vector<uint8_t> data(256);
    for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
    const auto start_budget = static_cast<int32_t>(rng() % 200);
    char where[40];
    std::snprintf(where, sizeof where, "program %d at $%04X", program, origin);
    ExpectSameRuns(setting, where, [&] {
      std::memcpy(g.memory + origin, built.Code().data(), built.Code().size());
      std::memcpy(g.memory + LoopProgram::kData, data.data(), data.size());
      g.memory[LoopProgram::kPointers] = 0x18;
      g.memory[LoopProgram::kPointers + 1] = 0xFF;
      std::memcpy(g.memory + LoopProgram::kPointers + 2, built.Heads().data(),
                  built.Heads().size());
      const uint8_t subroutine[] = {0x87, 0x01, 0x17};
      std::memcpy(g.memory + LoopProgram::kSubroutine, subroutine, sizeof subroutine);
      g.emu.PC = origin;
      g.emu.cycle_budget = start_budget;
    });
    if (HasFatalFailure()) return;
  }
}

TEST_F(PmemuEmulatorTest, HaltReturnsToTheMonitorAndF5Resets) {
  WriteText("2001.Ini", "ADLIBPORT=$388\nCYCLESPERSCANLINE=50\n");
  // 0: halt  1: lodi r1,#1  3: stra r1,$1800  6: bctr un,6
  std::vector<uint8_t> rom = {0x40, 0x05, 0x01, 0xCD, 0x18, 0x00, 0x1B, 0x7E};
  std::vector<uint16_t> monitor_pcs;
  auto note = [&](dos::FakeMachine&) { monitor_pcs.push_back(g.emu.PC); };
  std::deque<std::function<void(dos::FakeMachine&)>> keys = {
      [&](dos::FakeMachine& m) { note(m); m.Press(scan::F9); },
      Release(scan::F9),                                     // runs into the halt
      [&](dos::FakeMachine& m) { note(m); m.Press(scan::F9); },
      [](dos::FakeMachine& m) {
        m.Release(scan::F9);
        m.on_ticks = [](dos::FakeMachine& mm) {  // F5 while running: reset at a frame end
          mm.Press(scan::F5);
          mm.on_ticks = nullptr;
        };
      },
      [&](dos::FakeMachine& m) { note(m); m.Release(scan::F5); },
      [](dos::FakeMachine& m) { m.Press(scan::F9); },
      [](dos::FakeMachine& m) { m.Release(scan::F9); m.Press(scan::Esc); },  // halt again
      Press(scan::F9),
      Release(scan::F9),  // Esc still held: quits at the frame end
  };
  EXPECT_EQ(Run(rom, keys), 0);
  EXPECT_EQ(monitor_pcs, (std::vector<uint16_t>{0, 1, 0}));
  EXPECT_EQ(g.memory[0x1800], 0x01);
  EXPECT_EQ(g.emu.CYCLESPERSCANLINE, 50u);
  // The exit path silenced the card last.
  ASSERT_GE(machine.Writes().size(), 2u);
  const auto& w = machine.Writes();
  EXPECT_EQ(w[w.size() - 2], (dos::PortWrite{0x388, 0x43}));
  EXPECT_EQ(w[w.size() - 1], (dos::PortWrite{0x389, 63}));
}

}  // namespace
}  // namespace pmemu::testing
