// The 8048 module checked without an assembler (Debian has none for it): the
// listing of an image of every opcode, compared whole with a golden listing
// that was checked by hand against Intel's MCS-48 opcode map; and every
// documented opcode decoded by pelto and by d48 alike. UPDATE_GOLDEN=1
// rewrites the golden listing from the current program instead of comparing.
// Without d48 its test is skipped (scripts/setup installs it).
#include <gtest/gtest.h>

#include "cpu8080_support.h"

namespace {

using namespace i80_test;

const std::string kData = std::string(TEST_DATA_DIR) + "/8048";

TEST(Cpu8048Oracle, ListingOfEveryOpcode) {
  TempDir dir;
  WriteFile(dir / "opcodes.bin", BytesFromHex(ReadFile(kData + "/image.hex")));
  RunResult run = RunProgram({"-c8048", "-o0", "opcodes.bin"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectMatchesGolden(kData + "/image.lst", MaskDate(ReadFile(dir / "opcodes.lst")));
}

TEST(Cpu8048Oracle, DecodeMatchesD48) {
  if (FindTool("d48").empty()) GTEST_SKIP() << "d48 not installed";
  // clr a around the image: d48 drops leading and trailing $00 and $FF bytes.
  ExpectSameDecodeAsTool("8048", DefinedOpcodes("8048"), 0x27, {"d48", "-d", "image.bin"}, "image.d48",
                         "; ([0-9a-f]{4}) - ");
}

}  // namespace
