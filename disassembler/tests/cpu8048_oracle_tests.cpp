// The 8048 module checked without an assembler (Debian has none for it): the
// listing of an image of every opcode, compared whole with a golden listing
// that was checked by hand against Intel's MCS-48 opcode map; and every
// documented opcode decoded by pelto and by d48 alike. UPDATE_GOLDEN=1
// rewrites the golden listing from the current program instead of comparing.
// Without d48 its test is skipped (scripts/setup installs it).
#include <gtest/gtest.h>

#include <cstdlib>

#include "cpu8080_support.h"

namespace {

using namespace i80_test;
using pelto_test::ReadFile;
using pelto_test::TempDir;

const std::string kData = std::string(TEST_DATA_DIR) + "/8048";

TEST(Cpu8048Oracle, ListingOfEveryOpcode) {
  TempDir dir;
  pelto_test::WriteFile(dir / "opcodes.bin", pelto_test::BytesFromHex(ReadFile(kData + "/image.hex")));
  pelto_test::RunResult run = pelto_test::RunProgram({"-c8048", "-o0", "opcodes.bin"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  std::string listing = pelto_test::MaskDate(ReadFile(dir / "opcodes.lst"));
  const std::string golden = kData + "/image.lst";
  const char* update = std::getenv("UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    pelto_test::WriteFile(golden, listing);
    return;
  }
  ASSERT_TRUE(pelto_test::FileExists(golden)) << golden << " is missing; run with UPDATE_GOLDEN=1";
  EXPECT_EQ(listing, ReadFile(golden)) << "differs from " << golden;
}

TEST(Cpu8048Oracle, DecodeMatchesD48) {
  if (FindTool("d48").empty()) GTEST_SKIP() << "d48 not installed";
  std::vector<uint32_t> starts;
  // clr a around the image: d48 drops leading and trailing $00 and $FF bytes.
  std::vector<uint8_t> image = InstructionImage(DefinedOpcodes("8048"), 0, {0x27}, starts);
  TempDir dir;
  pelto_test::WriteFile(dir / "image.bin", image);
  pelto_test::RunResult run = RunTool({"d48", "-d", "image.bin"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.out;
  std::map<uint32_t, std::string> lines = ToolLines(ReadFile(dir / "image.d48"), "; ([0-9a-f]{4}) - ");
  ASSERT_GT(lines.size(), starts.size() / 2);
  LoadBytes("8048", 0, image, kClassUnknown);
  EXPECT_EQ(CompareWithTool(starts, lines), "");
}

}  // namespace
