// Start-up, ROM loading, "2001.Ini" and the step loop.
#include <unistd.h>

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
  // Runs pmemu on a ROM; `keys` are taken one per wait of the program.
  int Run(const std::vector<uint8_t>& rom, std::deque<std::function<void(dos::FakeMachine&)>> keys) {
    WriteFile("game.bin", rom);
    machine.on_idle = [keys](dos::FakeMachine& m) mutable {
      if (keys.empty()) throw std::runtime_error("pmemu waits for more keys");
      keys.front()(m);
      keys.pop_front();
    };
    const char* argv[] = {"pmemu", "game.bin"};
    return StartEmulator(2, argv);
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
    WriteFile("game.bin", rom);
    fresh.on_idle = [&keys](dos::FakeMachine& m) {
      if (keys.empty()) throw std::runtime_error("still waiting after the window closed");
      keys.front()(m);
      keys.pop_front();
    };
    const char* argv[] = {"pmemu", "game.bin"};
    EXPECT_EQ(StartEmulator(2, argv), 0);
    EXPECT_EQ(fresh.Printed(), "Emerson Arcadia 2001 Emulator Beta 5 (23-July-98)\r\n");
    EXPECT_EQ(fresh.VideoMode(), 0x03);
    EXPECT_EQ(fresh.GetKeyboardVector(), nullptr);
    EXPECT_TRUE(fresh.Terminated());
    EXPECT_EQ(fresh.ExitStatus(), 0);
    EXPECT_EQ(g.emu.frame_counter > 0, running == 1);
    dos::Use(&machine);
  }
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
      {"FRAMESKIP=300\n", 0, 0, 44, 0},
      {"CYCLESPERSCANLINE=\n", 0, 0, 0, 0},
      {"[Video]\nTWEAKVGA=1\n[TWEAKVGA=2]\n", 0, 0, 0, 1},
      {"XADLIBPORT=5\nADLIBPORTX=5\nADLIBPORTX =5\n", 0, 0, 0, 0},
      {"ADLIBPORT=\t5\n", 0, 0, 0, 0},
      {"\n\n\r\nCYCLESPERSCANLINE=$1f4\n\n", 0, 0x1F4, 0, 0},
      {"CYCLESPERSCANLINE=12ABC", 0, 12, 0, 0},
      {"CYCLESPERSCANLINE=$", 0, 0, 0, 0},
      {"CYCLESPERSCANLINE=4294967297", 0, 1, 0, 0},
      {"FRAMESKIP=2\nFRAMESKIP=7", 0, 0, 7, 0},
      {"ADLIBPORT=-5", 0, 0, 0, 0},
      {";ADLIBPORT=5\nADLIBPORT=6;=7", 6, 0, 0, 0},
      {"A D L I B P O R T = 2 2 0", 220, 0, 0, 0},
      {"ADLIBPORT=$FFFFF", 0xFFFF, 0, 0, 0},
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
