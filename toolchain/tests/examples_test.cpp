// The assembler examples under examples/asm assemble without a message, run
// on the core, and survive a round trip through the writer.
#include "toolchain/disassembler.h"
#include "toolchain/tests/fixture.h"

namespace toolchain_test {
namespace {

// TEST_DATA_DIR is toolchain/tests/data; the examples sit beside toolchain/.
const std::string kExamples =
    (std::filesystem::path(TEST_DATA_DIR).parent_path().parent_path().parent_path() / "examples" /
     "asm")
        .string() + "/";

class ToolchainAsmExampleTest : public ToolchainTest {
 protected:
  void Load(const std::string& name) {
    LoadAsmSource(kExamples + name);
    AssembleSource();
    ASSERT_EQ(Messages(), std::vector<std::string>{}) << name;
    ResetConsole();
  }
  void ExpectRoundTrip() {
    const std::vector<uint8_t> image = RomBytes(Shell.RomSize);
    LoadRom(image);
    LoadAsmSource(WriteFile("back.asm", WriteRomSource("back.asm")));
    AssembleSource();
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_EQ(RomBytes(static_cast<int>(image.size())), image);
  }
};

TEST_F(ToolchainAsmExampleTest, ScreenFill) {
  Load("screen_fill.asm");
  RunFrames(2);
  for (int k = 0; k < 0xD0; ++k) {
    ASSERT_EQ(ConsoleMemory[0x1800 + k], k) << k;
    ASSERT_EQ(ConsoleMemory[0x1A00 + k], (0xD0 + k) & 0xFF) << k;
  }
  EXPECT_EQ(ConsoleMemory[0x19F8], 0x40);
  EXPECT_EQ(ConsoleMemory[0x19F9], 0x86);
  ExpectRoundTrip();
}

TEST_F(ToolchainAsmExampleTest, SpriteMover) {
  Load("sprite_mover.asm");
  RunFrames(1);
  const int x0 = ConsoleMemory[0x18F1];
  const int y0 = ConsoleMemory[0x18F0];
  RunFrames(10);
  EXPECT_EQ(ConsoleMemory[0x18F1], x0 + 10);   // one step a frame
  EXPECT_EQ(ConsoleMemory[0x18F0], y0 + 10);
  EXPECT_EQ(Memory(0x1980, 8), (Bytes{0x3C, 0x7E, 0xFF, 0xFF, 0xFF, 0xFF, 0x7E, 0x3C}));
  int lowest = 255, highest = 0;
  for (int f = 0; f < 300; ++f) {
    RunFrames(1);
    lowest = std::min<int>(lowest, ConsoleMemory[0x18F1]);
    highest = std::max<int>(highest, ConsoleMemory[0x18F1]);
  }
  EXPECT_EQ(lowest, 0x30);    // it bounced off both edges
  EXPECT_EQ(highest, 0xA0);
  ExpectRoundTrip();
}

}  // namespace
}  // namespace toolchain_test
