// Whole outputs of the pelto program on a small 2650 image, compared with the
// files under data/golden (the header's date masked). UPDATE_GOLDEN=1 rewrites
// the golden files from the current program instead of comparing.
#include <gtest/gtest.h>

#include "support.h"

namespace {

using namespace pelto_test;

const std::string kGolden = std::string(TEST_DATA_DIR) + "/golden";

struct GoldenCase {
  const char* name;           // golden files <name>.out and <name>.run
  bool withSymbols;
  std::vector<std::string> args;
  const char* output;         // file pelto writes
};

const GoldenCase kCases[] = {
    {"listing", false, {"-c2650", "-o0x0100", "game.bin"}, "game.lst"},
    {"assembler", false, {"-a", "-c2650", "-o0x0100", "game"}, "game.asm"},
    {"listing_threaded", true, {"-t", "game.bin"}, "game.lst"},
    {"assembler_threaded", true, {"-at", "game"}, "game.asm"},
};

TEST(PeltoGolden, WholeOutputs) {
  for (const GoldenCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "game.bin", BytesFromHex(ReadFile(kGolden + "/game.hex")));
    if (c.withSymbols) WriteFile(dir / "game.sym", ReadFile(kGolden + "/game.sym"));
    RunResult run = RunProgram(c.args, dir.path());
    std::string streams = "status " + std::to_string(run.status) + "\n--- standard output\n" +
                          run.out + "--- standard error\n" + run.err;
    ExpectMatchesGolden(kGolden + "/" + c.name + ".run", streams);
    ExpectMatchesGolden(kGolden + "/" + c.name + ".out", MaskDate(ReadFile(dir / c.output)));
  }
}

}  // namespace
