// Run tests of the example programs: each ROM built by pellandro runs on the
// 2650 core for some frames; the tests check the values the program computed
// in its variables, the console registers and screen memory. Variable
// addresses come from compiling the same source again.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "compiler/compiler.h"
#include "cpu/cpu.h"
#include "frame_runner.h"
#include "shell/state.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.is_open()) << path;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ExampleTest : public ::testing::Test {
 protected:
  // Loads the built ROM of an example and learns its variables.
  void Load(const std::string& name) {
    const Bytes rom = ReadFile(std::string(EXAMPLES_BINARY_DIR) + "/" + name + ".bin");
    const Bytes source = ReadFile(std::string(EXAMPLES_SOURCE_DIR) + "/" + name + ".txt");
    const CompileResult again =
        CompileSource(std::string(source.begin(), source.end()), EXAMPLES_BINARY_DIR);
    ASSERT_TRUE(again.ok) << again.message;
    ASSERT_EQ(again.image, rom) << "the built ROM is not what the source compiles to";
    variables_.clear();
    for (const Variable& v : Compiler.Variables) variables_[v.Name] = v.Address;
    LoadRomImage(rom);
  }

  int Var(const std::string& name) {
    auto it = variables_.find(name);
    EXPECT_NE(it, variables_.end()) << "no variable " << name;
    return it == variables_.end() ? -1 : ConsoleMemory[it->second];
  }

  // Runs until the variable holds the value; fails after `frames` frames.
  void RunUntil(const std::string& name, int value, int frames) {
    const int address = variables_.at(name);
    RunFrames(frames, [&] { return ConsoleMemory[address] == value; });
    ASSERT_EQ(ConsoleMemory[address], value) << name << " never reached " << value;
  }

  static int Mem(int address) { return ConsoleMemory[address]; }

  // Screen memory holds the rows of a level file.
  static void ExpectScreenOf(const std::string& level_file) {
    const Bytes level = ReadFile(std::string(EXAMPLES_BINARY_DIR) + "/" + level_file);
    ASSERT_EQ(level.size(), 546u);
    for (int i = 0; i < 208; ++i) {
      ASSERT_EQ(Mem(0x1800 + i), level[130 + static_cast<size_t>(i)]) << "upper row byte " << i;
      ASSERT_EQ(Mem(0x1A00 + i), level[338 + static_cast<size_t>(i)]) << "lower row byte " << i;
    }
  }

  // The compiled code stores only into console RAM and registers.
  void TearDown() override {
    for (int i = 0; i < LogLines.Count; ++i)
      EXPECT_NE(LogLines.Lines[static_cast<size_t>(i)].rfind("ERR:", 0), 0u) << LogLines.Lines[static_cast<size_t>(i)];
  }

  std::map<std::string, int> variables_;
};

TEST_F(ExampleTest, SpriteBouncesOffTheBlockAndTheWall) {
  Load("sprite");
  RunUntil("ticks", 100, 120);
  // 92 steps right to the block (x = 112), then 8 back.
  EXPECT_EQ(Var("x"), 104);
  EXPECT_EQ(Var("hits"), 1);
  EXPECT_EQ(Var("dx"), 255);
  EXPECT_EQ(Mem(0x18F1), 104);  // sprite 0 x, y
  EXPECT_EQ(Mem(0x18F0), 100);
  EXPECT_EQ(Mem(0x18F3), 120);  // the block
  EXPECT_EQ(Mem(0x18F2), 100);
  EXPECT_EQ(Mem(0x18FD), 1);            // pitch = hits
  EXPECT_EQ(Mem(0x18FE) & 0x0F, 0x0B);  // tone on, volume 3
  EXPECT_EQ(Mem(0x19F9) & 7, 6);        // blue
  const int ball[] = {0x3C, 0x7E, 0xFF, 0xFF, 0xFF, 0xFF, 0x7E, 0x3C};
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(Mem(0x1980 + r), ball[r]);
    EXPECT_EQ(Mem(0x1988 + r), 0xFF);
  }
  RunUntil("ticks", 200, 120);
  // Back at the wall after 184 steps, then 16 to the right.
  EXPECT_EQ(Var("x"), 36);
  EXPECT_EQ(Var("hits"), 2);
  EXPECT_EQ(Var("dx"), 1);
  EXPECT_EQ(Mem(0x18F1), 36);
}

TEST_F(ExampleTest, KeypadDigitIsEchoedAsABigDigit) {
  Load("keypad");
  RunUntil("ticks", 3, 10);
  EXPECT_EQ(Var("key"), 255);
  ExpectScreenOf("keypad.dat");
  EXPECT_EQ(Mem(0x19F9), 0x06);
  EXPECT_EQ(Mem(0x1980), 0);
  EXPECT_EQ(Mem(0x18F1), 76);
  EXPECT_EQ(Mem(0x18F0), 170);

  struct Key {
    int reg, bits, digit, first_row, last_row;
  } keys[] = {
      {0x1900, 1, 1, 0x18, 0x7E}, {0x1900, 2, 4, 0x0C, 0x0C}, {0x1900, 4, 7, 0x7E, 0x30},
      {0x1901, 1, 2, 0x3C, 0x7E}, {0x1901, 2, 5, 0x7E, 0x3C}, {0x1901, 4, 8, 0x3C, 0x3C},
      {0x1901, 8, 0, 0x3C, 0x3C}, {0x1902, 1, 3, 0x3C, 0x3C}, {0x1902, 2, 6, 0x3C, 0x3C},
      {0x1902, 4, 9, 0x3C, 0x38},
  };
  for (const Key& k : keys) {
    SCOPED_TRACE("key " + std::to_string(k.digit));
    ConsoleMemory[0x1900] = ConsoleMemory[0x1901] = ConsoleMemory[0x1902] = 0;
    ConsoleMemory[k.reg] = static_cast<uint8_t>(k.bits);
    const int ticks = Var("ticks");
    RunUntil("ticks", (ticks + 2) & 0xFF, 5);
    EXPECT_EQ(Var("key"), k.digit);
    EXPECT_EQ(Mem(0x1980), k.first_row);
    EXPECT_EQ(Mem(0x1986), k.last_row);
    EXPECT_EQ(Mem(0x1987), 0);
  }
  // Releasing the key keeps the last digit.
  ConsoleMemory[0x1902] = 0;
  RunFrames(3);
  EXPECT_EQ(Var("key"), 9);
}

TEST_F(ExampleTest, ToneSweepsAStepAFrame) {
  Load("tone");
  RunUntil("sweeps", 1, 100);
  EXPECT_EQ(Var("p"), 90);
  EXPECT_EQ(Mem(0x18FD), 90);
  EXPECT_EQ(Mem(0x18FE) & 0x0F, 0x0F);  // tone on, volume 7
  std::vector<int> pitches;
  for (int f = 0; f < 6; ++f) {
    RunFrames(1);
    pitches.push_back(Mem(0x18FD));
  }
  EXPECT_GE(pitches[0], 10);
  EXPECT_LE(pitches[0], 12);
  for (size_t i = 1; i < pitches.size(); ++i) EXPECT_EQ(pitches[i], pitches[i - 1] + 1);
  RunUntil("sweeps", 2, 100);
  EXPECT_EQ(Mem(0x18FD), 90);
}

TEST_F(ExampleTest, TextScreenScrollsALineAFrame) {
  Load("scroll");
  RunUntil("ticks", 10, 20);
  EXPECT_EQ(Var("v"), 245);
  EXPECT_EQ(Mem(0x18FC), 246);
  ExpectScreenOf("text.dat");
  EXPECT_EQ(Mem(0x19F8), 0x40);  // 26 rows
  EXPECT_EQ(Mem(0x19F9), 0x86);
  EXPECT_EQ(Mem(0x1800), 26 + ('C' - 'A'));  // "CONSOLE BASIC" in colour 0
  EXPECT_EQ(Mem(0x1A00), 26 + ('L' - 'A'));  // "LOWER HALF"
  RunUntil("ticks", 20, 20);
  EXPECT_EQ(Mem(0x18FC), 236);
}

TEST_F(ExampleTest, GameEndsAfterThreeMisses) {
  Load("game");
  // The paddle stays at 70; balls drop at x 30, 67, 104, 141: one catch.
  RunFrames(600, [] { return (ConsoleMemory[0x19F9] & 7) == 5; });
  EXPECT_EQ(Mem(0x19F9) & 7, 5);  // red
  EXPECT_EQ(Var("lives"), 0);
  EXPECT_EQ(Var("points"), 1);
  EXPECT_EQ(Var("ticks"), 360 & 0xFF);  // 4 drops of 90 frames, in a byte
  EXPECT_EQ(Mem(0x18F1), 70);
  EXPECT_EQ(Mem(0x18F0), 200);
  const int ticks = Var("ticks");
  RunFrames(5);
  EXPECT_EQ(Var("ticks"), ticks);  // the game loop has ended
}

TEST_F(ExampleTest, GamePaddleFollowsTheKeys) {
  Load("game");
  ConsoleMemory[0x1902] = 2;  // key 6
  RunUntil("ticks", 10, 20);
  EXPECT_EQ(Var("px"), 90);
  EXPECT_EQ(Mem(0x18F1), 90);
  EXPECT_EQ(Var("by"), 40);
  EXPECT_EQ(Mem(0x18F2), 40);  // ball y
  ConsoleMemory[0x1902] = 0;
  ConsoleMemory[0x1900] = 2;  // key 4
  RunUntil("ticks", 25, 20);
  EXPECT_EQ(Var("px"), 60);
}

}  // namespace
