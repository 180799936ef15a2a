// Whole outputs of pelto on the 6809 test image (data/6809/program.hex with
// its symbol file), compared with golden files beside it; the header's date
// is masked. UPDATE_GOLDEN=1 rewrites the golden files instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support.h"

namespace {

using namespace pelto_test;

const std::string kData = std::string(TEST_DATA_DIR) + "/6809";

void ExpectGolden(const std::string& name, const std::string& actual) {
  std::string path = kData + "/" + name;
  const char* update = std::getenv("UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    WriteFile(path, actual);
    return;
  }
  ASSERT_TRUE(FileExists(path)) << path << " is missing; run with UPDATE_GOLDEN=1";
  EXPECT_EQ(actual, ReadFile(path)) << "differs from " << path;
}

TEST(Cpu6809Program, WholeOutputs) {
  struct Case {
    const char* name;                 // golden files <name>.out and <name>.run
    std::vector<std::string> args;
    const char* output;
  } cases[] = {
      {"program_threaded", {"-t", "program.bin"}, "program.lst"},
      {"program_assembler", {"-a", "program"}, "program.asm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "program.bin", BytesFromHex(ReadFile(kData + "/program.hex")));
    WriteFile(dir / "program.sym", ReadFile(kData + "/program.sym"));
    RunResult run = RunProgram(c.args, dir.path());
    ExpectGolden(std::string(c.name) + ".run", "status " + std::to_string(run.status) +
                                                   "\n--- standard output\n" + run.out +
                                                   "--- standard error\n" + run.err);
    ExpectGolden(std::string(c.name) + ".out", MaskDate(ReadFile(dir / c.output)));
  }
}

}  // namespace
