// The 6800-family module against tools nobody here wrote: the test image
// assembled by crasm for the 6800 and for the 6801, disassembled by pelto -a
// under every name that uses the table, and reassembled (by crasm, and by
// dasm for the 6803) to the same bytes. A tool that is not installed skips
// its test (scripts/setup installs them).
#include <gtest/gtest.h>

#include "cpu6502_support.h"

namespace {

using namespace m68_test;

const std::string kData = std::string(TEST_DATA_DIR) + "/6800";
constexpr uint32_t kOrigin = 0xFA00;

// The test source for one table: the "cpu" line, then every line outside the
// marked sections and the lines of the sections marked for `table`.
std::string SourceFor(const std::string& cpu, const std::string& table) {
  std::string source = "\tcpu\t" + cpu + "\n\toutput\tscode\n";
  std::istringstream lines(ReadFile(kData + "/roundtrip.asm"));
  std::string line;
  bool keep = true;
  while (std::getline(lines, line)) {
    if (line.rfind("; [end]", 0) == 0) {
      keep = true;
    } else if (line.rfind("; [", 0) == 0) {
      keep = line.rfind("; [" + table + "]", 0) == 0;
    } else if (keep) {
      source += line + "\n";
    }
  }
  return source;
}

struct FamilyCase {
  const char* table;                 // crasm's cpu for the test image
  std::vector<const char*> names;    // pelto's rows that use the table
};

const FamilyCase kFamily[] = {
    {"6800", {"6800", "6802", "6808"}},
    {"6801", {"6801", "6803"}},
};

TEST(Cpu6800Oracle, RoundTripThroughAssemblers) {
  if (FindTool("crasm").empty()) GTEST_SKIP() << "crasm not installed";
  bool haveDasm = !FindTool("dasm").empty();
  TempDir dir;
  std::string symbols = ReadFile(kData + "/roundtrip.sym");
  for (const FamilyCase& family : kFamily) {
    SCOPED_TRACE(family.table);
    Assembled image = AssembleCrasm(SourceFor(family.table, family.table), dir.path());
    ASSERT_TRUE(image.ok) << image.log;
    ASSERT_EQ(image.origin, kOrigin);
    ASSERT_EQ(image.bytes.size(), 0x10000u - kOrigin);

    for (const char* name : family.names) {
      for (bool threaded : {false, true}) {
        SCOPED_TRACE(testing::Message() << "-c" << name << (threaded ? " -t" : ""));
        std::vector<std::string> options = {std::string("-c") + name};
        if (threaded) options.push_back("-t");
        std::string source = DisassembleToSource(image.bytes, options, symbols, dir.path());
        // Every opcode of the table was written as an instruction.
        if (!threaded) {
          EXPECT_EQ(InstructionMnemonics(source), TableMnemonics(name));
        }

        Assembled crasm = AssembleCrasm(ConvertSource(source, CrasmDialect(family.table)), dir.path());
        ASSERT_TRUE(crasm.ok) << crasm.log;
        EXPECT_EQ(crasm.origin, kOrigin);
        EXPECT_EQ(FirstDifference(image.bytes, crasm.bytes, kOrigin), "");

        // dasm knows the 6801 instruction set as the 6803's.
        if (haveDasm && std::string(family.table) == "6801") {
          Assembled dasm = AssembleDasm(ConvertSource(source, DasmDialect("6803")), kOrigin, dir.path());
          ASSERT_TRUE(dasm.ok) << dasm.log;
          EXPECT_EQ(FirstDifference(image.bytes, dasm.bytes, kOrigin), "");
        }
      }
    }
  }
}

}  // namespace
