// The Z80 module against tools nobody here wrote: the test program assembled
// by z80asm and by pasmo, disassembled by pelto -a and reassembled by the
// same assembler to the same bytes; and every documented instruction decoded
// by pelto, z80dasm and dz80 alike. A tool that is not installed skips its
// test (scripts/setup installs them).
#include <gtest/gtest.h>

#include "cpu8080_support.h"

namespace {

using namespace i80_test;

const std::string kData = std::string(TEST_DATA_DIR) + "/z80";
constexpr uint32_t kOrigin = 0x4000;

// The opcode bytes of each instruction met walking `image` from its start.
std::set<std::vector<uint8_t>> OpcodesIn(const std::vector<uint8_t>& image, uint32_t origin) {
  LoadBytes("Z80", origin, image, kClassUnknown);
  std::set<std::vector<uint8_t>> seen;
  for (uint32_t address = origin; address < origin + image.size();) {
    OpcodeEntry entry{};
    uint32_t operandAddress = FetchOpcodeZ80(address, entry);
    if (entry.flags == 0) {
      ++address;
      continue;
    }
    std::vector<uint8_t> key(Pelto.image.begin() + address, Pelto.image.begin() + operandAddress);
    if (key.size() == 2 && (key[0] == 0xDD || key[0] == 0xFD) && key[1] == 0xCB)
      key = {key[0], 0xCB, 0x00, Pelto.image[address + 3]};
    seen.insert(key);
    address += entry.length;
  }
  return seen;
}

// The test program assembled by `tool`, disassembled by pelto -a (every byte
// code; threaded from its start) and reassembled by `tool`.
void RoundTrip(const char* tool) {
  const std::string source = ReadFile(kData + "/roundtrip.asm");
  TempDir dir;
  Assembled image = AssembleZ80(tool, source, dir.path());
  ASSERT_TRUE(image.ok) << image.log;

  // The program holds every defined row but the second encodings of
  // ld (nn),hl and ld hl,(nn), which no assembler writes.
  std::set<std::vector<uint8_t>> seen = OpcodesIn(image.bytes, kOrigin);
  for (const Opcode& opcode : DefinedOpcodes("Z80")) {
    if (opcode.key == std::vector<uint8_t>{0xED, 0x63} || opcode.key == std::vector<uint8_t>{0xED, 0x6B}) continue;
    EXPECT_TRUE(seen.count(opcode.key)) << "the test program lacks opcode " << ::testing::PrintToString(opcode.key);
  }

  struct Mode {
    const char* what;
    std::vector<std::string> options;
  };
  const Mode modes[] = {{"every byte code", {"-cZ80", "-o0x4000"}},
                        {"threaded from start", {"-t", "-cz80", "-o0x4000", "-e0x4000"}}};
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.what);
    ExpectReassemblesToSameBytes(tool, image.bytes, kOrigin, mode.options, false, dir.path());
  }
}

TEST(CpuZ80Oracle, RoundTripThroughZ80asm) {
  if (FindTool("z80asm").empty()) GTEST_SKIP() << "z80asm not installed";
  RoundTrip("z80asm");
}

TEST(CpuZ80Oracle, RoundTripThroughPasmo) {
  if (FindTool("pasmo").empty()) GTEST_SKIP() << "pasmo not installed";
  RoundTrip("pasmo");
}

TEST(CpuZ80Oracle, ThreadingReachesTheWholeProgram) {
  if (FindTool("z80asm").empty()) GTEST_SKIP() << "z80asm not installed";
  TempDir dir;
  Assembled image = AssembleZ80("z80asm", ReadFile(kData + "/roundtrip.asm"), dir.path());
  ASSERT_TRUE(image.ok) << image.log;
  ExpectThreadingReachesAllButTheTable(image.bytes, {"-t", "-cZ80", "-o0x4000", "-e0x4000", "rom.bin"}, dir.path());
}

// Every defined instruction but $ED $63 and $ED $6B: the Zilog manual lists
// them as ld (nn),hl and ld hl,(nn) beside the shorter $22 and $2A, but
// neither z80dasm nor dz80 decodes them (the table test covers them).
std::vector<Opcode> ComparedOpcodes() {
  std::vector<Opcode> opcodes;
  for (const Opcode& opcode : DefinedOpcodes("Z80"))
    if (opcode.key != std::vector<uint8_t>{0xED, 0x63} && opcode.key != std::vector<uint8_t>{0xED, 0x6B})
      opcodes.push_back(opcode);
  return opcodes;
}

TEST(CpuZ80Oracle, DecodeMatchesZ80dasm) {
  if (FindTool("z80dasm").empty()) GTEST_SKIP() << "z80dasm not installed";
  ExpectSameDecodeAsTool("Z80", ComparedOpcodes(), 0xFB, {"z80dasm", "-a", "-g", "0", "-o", "image.asm", "image.bin"},
                         "image.asm", ";([0-9a-f]{4})\\b");
}

TEST(CpuZ80Oracle, DecodeMatchesDz80) {
  if (FindTool("dz80").empty()) GTEST_SKIP() << "dz80 not installed";
  ExpectSameDecodeAsTool("Z80", ComparedOpcodes(), 0xFB, {"dz80", "-d", "image.bin"}, "image.z80",
                         "; ([0-9a-f]{4})  ");
}

}  // namespace
