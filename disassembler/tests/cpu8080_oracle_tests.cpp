// The 8080 and 8085 modules against tools nobody here wrote. No Debian
// assembler reads Intel's 8080 mnemonics, but the 8080 encodes its
// instructions as the Z80 does: the test program (Intel mnemonics) and
// pelto's output are written in Zilog mnemonics by the harness, assembled by
// z80asm and pasmo, and the bytes compared. dz80 -80 and -85 decode every
// documented opcode as pelto does. A tool that is not installed skips its
// test (scripts/setup installs them).
#include <gtest/gtest.h>

#include "cpu8080_support.h"

namespace {

using namespace i80_test;

const std::string kData = std::string(TEST_DATA_DIR) + "/8080";
constexpr uint32_t kOrigin = 0x8000;

// The test program assembled by `tool`, disassembled by pelto -a for both
// processors (every byte code; threaded from its start) and reassembled.
void RoundTrip(const char* tool) {
  TempDir dir;
  std::string source = ToZ80Assembler(ReadFile(kData + "/roundtrip.asm"), true);
  ASSERT_EQ(source.find('?'), std::string::npos) << source;
  Assembled image = AssembleZ80(tool, source, dir.path());
  ASSERT_TRUE(image.ok) << image.log << source;

  // Every opcode of the 8085 table is in the program.
  LoadBytes("8085", kOrigin, image.bytes, kClassUnknown);
  std::set<int> seen;
  for (uint32_t address = kOrigin; address < kOrigin + image.bytes.size();) {
    OpcodeEntry entry{};
    FetchOpcode8085(address, entry);
    seen.insert(Pelto.image[address]);
    address += entry.length;
  }
  for (const Opcode& opcode : DefinedOpcodes("8085"))
    EXPECT_TRUE(seen.count(opcode.key[0])) << "the test program lacks opcode " << int(opcode.key[0]);

  for (const char* cpu : {"-c8080", "-c8085"}) {
    for (bool threaded : {false, true}) {
      SCOPED_TRACE(std::string(cpu) + (threaded ? " threaded" : ""));
      std::vector<std::string> options = {cpu, "-o0x8000"};
      if (threaded) options.insert(options.end(), {"-t", "-e0x8000"});
      ExpectReassemblesToSameBytes(tool, image.bytes, kOrigin, options, true, dir.path());
    }
  }
}

TEST(Cpu8080Oracle, RoundTripThroughZ80asm) {
  if (FindTool("z80asm").empty()) GTEST_SKIP() << "z80asm not installed";
  RoundTrip("z80asm");
}

TEST(Cpu8080Oracle, RoundTripThroughPasmo) {
  if (FindTool("pasmo").empty()) GTEST_SKIP() << "pasmo not installed";
  RoundTrip("pasmo");
}

TEST(Cpu8080Oracle, ThreadingReachesTheWholeProgram) {
  if (FindTool("z80asm").empty()) GTEST_SKIP() << "z80asm not installed";
  TempDir dir;
  Assembled image = AssembleZ80("z80asm", ToZ80Assembler(ReadFile(kData + "/roundtrip.asm"), true), dir.path());
  ASSERT_TRUE(image.ok) << image.log;
  ExpectThreadingReachesAllButTheTable(image.bytes, {"-t", "-c8085", "-o0x8000", "-e0x8000", "rom.bin"}, dir.path());
}

// Every documented opcode decoded by pelto and by dz80 with `option`.
void ExpectSameDecodeAsDz80(const char* cpu, const std::string& option, const std::string& extension) {
  ExpectSameDecodeAsTool(cpu, DefinedOpcodes(cpu), 0xFB, {"dz80", option, "-d", "image.bin"}, "image." + extension,
                         "; ([0-9a-f]{4})  ");
}

TEST(Cpu8080Oracle, DecodeMatchesDz80) {
  if (FindTool("dz80").empty()) GTEST_SKIP() << "dz80 not installed";
  ExpectSameDecodeAsDz80("8080", "-80", "d80");
  ExpectSameDecodeAsDz80("8085", "-85", "d85");
}

}  // namespace
