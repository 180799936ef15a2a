// The 6502 module against tools nobody here wrote: the test image assembled
// by ca65, disassembled by pelto -a, reassembled (by ca65, crasm and dasm)
// to the same bytes; and every opcode decoded by pelto and by da65 alike.
// A tool that is not installed skips its test (scripts/setup installs them).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <regex>

#include "cpu6502_support.h"

namespace {

using namespace m68_test;

const std::string kData = std::string(TEST_DATA_DIR) + "/6502";
constexpr uint32_t kOrigin = 0xFC00;

TEST(Cpu6502Oracle, RoundTripThroughAssemblers) {
  if (FindTool("ca65").empty() || FindTool("ld65").empty()) GTEST_SKIP() << "ca65/ld65 not installed";
  TempDir dir;
  Assembled image = AssembleCa65(ReadFile(kData + "/roundtrip.s"), kOrigin, dir.path());
  ASSERT_TRUE(image.ok) << image.log;
  ASSERT_EQ(image.bytes.size(), 0x10000u - kOrigin);
  std::string symbols = ReadFile(kData + "/roundtrip.sym");

  struct Mode {
    const char* what;
    std::vector<std::string> options;   // no -o: the image ends at $FFFF
  };
  const Mode modes[] = {{"every byte code", {"-c6502"}}, {"threaded from the vectors", {"-t", "-c6502"}}};
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.what);
    std::string notes;
    std::string source = DisassembleToSource(image.bytes, mode.options, symbols, dir.path(), &notes);
    if (mode.options.size() == 1) {
      // Every opcode was written as an instruction, and the jump through
      // $12FF was flagged.
      EXPECT_EQ(InstructionMnemonics(source), TableMnemonics("6502"));
      EXPECT_NE(notes.find("Indirect jump across page boundary at "), std::string::npos) << notes;
    }

    Assembled again = AssembleCa65(ConvertSource(source, kCa65), kOrigin, dir.path());
    ASSERT_TRUE(again.ok) << again.log << ConvertSource(source, kCa65);
    EXPECT_EQ(FirstDifference(image.bytes, again.bytes, kOrigin), "");

    // The same source through two more assemblers.
    if (!FindTool("crasm").empty()) {
      Assembled crasm = AssembleCrasm(ConvertSource(source, CrasmDialect("6502")), dir.path());
      ASSERT_TRUE(crasm.ok) << crasm.log;
      EXPECT_EQ(crasm.origin, kOrigin);
      EXPECT_EQ(FirstDifference(image.bytes, crasm.bytes, kOrigin), "");
    }
    if (!FindTool("dasm").empty()) {
      Assembled dasm = AssembleDasm(ConvertSource(source, DasmDialect("6502")), kOrigin, dir.path());
      ASSERT_TRUE(dasm.ok) << dasm.log;
      EXPECT_EQ(FirstDifference(image.bytes, dasm.bytes, kOrigin), "");
    }
  }
}

// An operand with every number and automatic label written as "$%X" of its value.
std::string NormalizeOperand(std::string operand) {
  operand = std::regex_replace(operand, std::regex("\\ba:"), "");
  static const std::regex number("(\\$|\\b[LX])([0-9A-F]{1,4})\\b");
  return ReplaceMatches(operand, number, [](const std::smatch& match) {
    char text[8];
    std::snprintf(text, sizeof text, "$%lX", std::stoul(match[2].str(), nullptr, 16));
    return std::string(text);
  });
}

// da65's line for the instruction at `address`: mnemonic, operand and the
// count of bytes in its comment; ".byte" as the mnemonic for data.
struct Da65Line {
  std::string mnemonic, operand;
  int length = 0;
};

Da65Line Da65LineAt(const std::string& listing, uint32_t address) {
  char tag[16];
  std::snprintf(tag, sizeof tag, "; %04X ", address);
  std::istringstream lines(listing);
  std::string line;
  Da65Line found;
  while (std::getline(lines, line)) {
    size_t at = line.find(tag);
    if (at == std::string::npos) continue;
    std::string code = line.substr(0, at);
    if (size_t colon = code.find(':'); colon != std::string::npos && code[0] != ' ')
      code = code.substr(colon + 1);
    std::istringstream words(code);
    words >> found.mnemonic;
    std::getline(words, found.operand);
    found.operand = std::regex_replace(found.operand, std::regex("^\\s+|\\s+$"), "");
    // The byte column ends at the gap before the characters.
    std::string column = line.substr(at + std::strlen(tag));
    std::istringstream bytes(column.substr(0, column.find("  ")));
    std::string word;
    while (bytes >> word && word.size() == 2 && std::isxdigit(word[0]) && std::isxdigit(word[1]))
      ++found.length;
    break;
  }
  return found;
}

TEST(Cpu6502Oracle, EveryOpcodeDecodesAsDa65Does) {
  if (FindTool("da65").empty()) GTEST_SKIP() << "da65 not installed";
  TempDir dir;
  constexpr uint32_t kAt = 0x8000;
  // Operand bytes: a forward and a backward branch, zero page low and high,
  // words of both halves.
  const std::vector<std::vector<uint8_t>> operands = {{0x34, 0x12}, {0xF0, 0xA5}};
  int documented = 0;
  for (int opcode = 0; opcode < 256; ++opcode) {
    for (const auto& tail : operands) {
      std::vector<uint8_t> bytes = {static_cast<uint8_t>(opcode), tail[0], tail[1]};
      WriteFile(dir / "op.bin", bytes);
      RunResult run =
          RunTool({"da65", "--cpu", "6502", "-S", "0x8000", "--comments", "4", "op.bin"}, dir.path());
      ASSERT_EQ(run.status, 0) << run.out;
      Da65Line expected = Da65LineAt(run.out, kAt);
      ASSERT_FALSE(expected.mnemonic.empty()) << run.out;

      // Loaded as unknown, no label pass runs: every address is written as a number.
      LoadBytes("6502", kAt, bytes, kClassUnknown);
      Decoded actual;
      CaptureNotes([&] { actual = Decode(kAt); });
      SCOPED_TRACE(testing::Message() << "opcode $" << std::hex << opcode << " operand bytes $"
                                      << int(tail[0]) << " $" << int(tail[1]));
      if (expected.mnemonic == ".byte") {
        EXPECT_EQ(actual.entry.flags, 0) << actual.text.mnemonic;
        continue;
      }
      documented += tail == operands[0];
      ASSERT_NE(actual.entry.flags, 0);
      EXPECT_EQ(actual.text.mnemonic, expected.mnemonic);
      EXPECT_EQ(NormalizeOperand(actual.text.operand), NormalizeOperand(expected.operand))
          << "pelto " << actual.text.operand << ", da65 " << expected.operand;
      EXPECT_EQ(actual.entry.length, expected.length);
    }
  }
  EXPECT_EQ(documented, 151);
}

}  // namespace
