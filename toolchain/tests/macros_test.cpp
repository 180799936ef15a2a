// Command macro file: the embedded default file, loading the user file, and
// command expansion into assembler lines and address counts.
#include "platform/embed.h"
#include "toolchain/tests/fixture.h"

namespace toolchain_test {
namespace {

class ToolchainMacroTest : public ToolchainTest {};

// Order matters: the tests compare entries with Toolchain.Macros by index, and the same lines also
// rebuild the embedded file's text. EXPRESSION marks where a command's argument goes.
const std::vector<std::pair<std::string, std::vector<std::string>>> kDefaults = {
    {"SETSCREENCOLOR", {"LODA,R0 $19F9", "ANDI,R0 $F8", "IORI,R0 EXPRESSION", "STRA,R0 $19F9"}},
    {"SETSOUNDVOLUME", {"LODA,R0 $18FE", "ANDI,R0 $F8", "IORI,R0 EXPRESSION", "STRA,R0 $18FE"}},
    {"SETSOUNDPITCH", {"LODA,R0 $18FD", "ANDI,R0 $80", "IORI,R0 EXPRESSION", "STRA,R0 $18FD"}},
    {"SETSOUNDOFF", {"LODA,R0 $18FE", "ANDI,R0 $F8", "STRA,R0 $18FE"}},
    {"SETSOUNDON", {"LODA,R0 $18FE", "IORI,R0 $08", "STRA,R0 $18FE"}},
    {"SETNOISEOFF", {"LODA,R0 $18FE", "ANDI,R0 $EF", "STRA,R0 $18FE"}},
    {"SETNOISEON", {"LODA,R0 $18FE", "IORI,R0 $10", "STRA,R0 $18FE"}},
    {"SETVERTICALSCROLL", {"LODI,R0 EXPRESSION", "STRA,R0 $18FC"}},
    {"SETHORIZONTALSCROLL", {"LODA,R0 $18FE", "ANDI,R0 $0F", "IORI,R0 EXPRESSION", "STRA,R0 $18FE"}},
};

TEST_F(ToolchainMacroTest, EmbeddedDefaultFileByteForByte) {
  std::string expected;
  for (const auto& [name, body] : kDefaults) {
    // A blank line stands between commands but not after the last one, so the separator goes in
    // front of every heading except the first.
    if (!expected.empty()) expected += "\r\n";
    expected += "#" + name + "\r\n";
    for (const std::string& line : body) expected += line + "\r\n";
  }
  const auto bytes = platform::FindEmbedded("morva commands.txt");
  EXPECT_EQ(bytes.size(), 621u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), expected);

  // The fixture has already loaded the defaults once. Loading again must still give nine entries,
  // so each load rebuilds the table instead of adding to it.
  LoadMacroFileFrom("");
  ASSERT_EQ(Toolchain.Macros.size(), kDefaults.size());
  for (size_t i = 0; i < kDefaults.size(); ++i) {
    EXPECT_EQ(Toolchain.Macros[i].Name, kDefaults[i].first);
    EXPECT_EQ(Toolchain.Macros[i].Body, kDefaults[i].second);
  }
}

// Statements with commands, then a label whose address shows the count.
TEST_F(ToolchainMacroTest, Expansion) {
  struct Case {
    std::vector<std::string> program;
    std::vector<std::string> lines;   // generated, before the final jump
    int label;
  };
  // Each label is the sum of the instruction sizes, with code starting at address 0. For
  // setscreencolorred that is LODA 3 + ANDI 2 + IORI 2 + STRA 3 = 10, so the jump reads $000A.
  // With the variable a, the row LODI,R0 EXPRESSION becomes LODA,R0 $18D0, one byte longer: 2 + 3
  // + 3 + 3 = 11.
  const std::vector<Case> cases = {
      {{"setscreencolorred"},
       {"LODA,R0 $19F9", "ANDI,R0 $F8", "IORI,R0 $05", "STRA,R0 $19F9"}, 10},
      {{"setsoundpitch 200"},
       {"LODA,R0 $18FD", "ANDI,R0 $80", "IORI,R0 $C8", "STRA,R0 $18FD"}, 10},
      {{"setsoundvolume $7"},
       {"LODA,R0 $18FE", "ANDI,R0 $F8", "IORI,R0 $07", "STRA,R0 $18FE"}, 10},
      {{"a=3", "setverticalscroll a"},
       {"LODI,R3 $03", "STRA R3,$18D0", "LODA,R0 $18D0", "STRA,R0 $18FC"}, 11},
      {{"sethorizontalscroll %01100000"},
       {"LODA,R0 $18FE", "ANDI,R0 $0F", "IORI,R0 $60", "STRA,R0 $18FE"}, 10},
      {{"setsoundon", "setsoundoff"},
       {"LODA,R0 $18FE", "IORI,R0 $08", "STRA,R0 $18FE", "LODA,R0 $18FE", "ANDI,R0 $F8",
        "STRA,R0 $18FE"}, 16},
      {{"setnoiseon", "setnoiseoff"},
       {"LODA,R0 $18FE", "IORI,R0 $10", "STRA,R0 $18FE", "LODA,R0 $18FE", "ANDI,R0 $EF",
        "STRA,R0 $18FE"}, 16},
  };
  for (const Case& c : cases) {
    // All cases share one test, so the fixture is reset by hand. Without this, a variable from an
    // earlier case would keep its address and an earlier message would still be listed.
    SetUp();
    std::vector<std::string> program = c.program;
    program.push_back(".end");
    program.push_back("goto end");
    Compile(program);
    std::vector<std::string> expected = c.lines;
    expected.push_back("BCTA,UN $" + toolchain::Hex(c.label, 4));
    EXPECT_EQ(AsmLines(), expected) << c.program.back();
    EXPECT_EQ(Messages(), std::vector<std::string>{}) << c.program.back();
    TearDown();
  }
}

TEST_F(ToolchainMacroTest, UserFile) {
  // Headings, padding, letter case and line endings are mixed on purpose; the loader has to trim
  // and upper-case what it keeps.
  const std::string user = WriteFile("modules.txt",
                                     "lodi,r1 $01\n"          // before any heading: ignored
                                     "#setscreencolor\r\n"    // a second body for a default name
                                     "nop\r\n"
                                     "#\n"                    // no name: ignored with its body
                                     "halt\n"
                                     "#  flash  \n"
                                     "  lodi,r0 expression  \n"
                                     "\n"
                                     "strr,r0 $0000\n");
  LoadMacroFileFrom(user);
  // Nine defaults plus the second SETSCREENCOLOR and FLASH; the heading without a name adds no
  // entry.
  ASSERT_EQ(Toolchain.Macros.size(), 11u);
  EXPECT_EQ(Toolchain.Macros[8].Body, kDefaults[8].second);   // not overwritten
  EXPECT_EQ(Toolchain.Macros[9].Name, "SETSCREENCOLOR");
  EXPECT_EQ(Toolchain.Macros[9].Body, std::vector<std::string>{"NOP"});
  EXPECT_EQ(Toolchain.Macros[10].Name, "FLASH");

  // CompileBasicFile is called directly because the Compile helper reloads the macros from an
  // empty path, which would drop the user commands.
  BeginToolchainRun();
  CompileBasicFile(WriteFile("p.txt", "setscreencolorblue\nflash 1\n.end\ngoto end\n"));
  // Both SETSCREENCOLOR bodies are expanded, in table order, so NOP follows the four default
  // lines. The label lands at 10 + 1 + 2 + 2 = 15, or $000F.
  EXPECT_EQ(AsmLines(), (std::vector<std::string>{"LODA,R0 $19F9", "ANDI,R0 $F8", "IORI,R0 $06",
                                                  "STRA,R0 $19F9", "NOP", "LODI,R0 $01",
                                                  "STRR,R0 $0000", "BCTA,UN $000F"}));
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  // The first 11 bytes are the colour command and NOP, so FLASH starts at $0B. STRR is relative to
  // the next instruction at $0F: 0 - 15 = -15, which is $71 in seven bits. The closing $1F is the
  // opcode of the jump.
  EXPECT_EQ(Memory(0x0B, 5), (Bytes{0x04, 0x01, 0xC8, 0x71, 0x1F}));
}

TEST_F(ToolchainMacroTest, MissingUserFileAndLimits) {
  // A user file that cannot be opened is not an error: the defaults stay and no message appears.
  LoadMacroFileFrom((dir / "none.txt").string());
  EXPECT_EQ(Toolchain.Macros.size(), 9u);
  EXPECT_TRUE(Messages().empty());

  std::string many;
  for (int i = 0; i < 300; ++i) many += "#CMD" + std::to_string(i) + "\nNOP\n";
  LoadMacroFileFrom(WriteFile("many.txt", many));
  // The defaults count towards the limit, so 246 of the 300 user commands fit, CMD0 to CMD245.
  EXPECT_EQ(Toolchain.Macros.size(), 255u);
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "Code Error - Macro file too large!  modules.txt: more than 255 commands"});

  // Only the first message of a run is shown, so the second overflow needs fresh state to be seen.
  SetUp();
  LoadMacroFileFrom(WriteFile("long.txt", "#LONG\n" + Join(std::vector<std::string>(300, "NOP"))));
  // The overlong body is cut at the limit and the command itself is kept.
  EXPECT_EQ(Toolchain.Macros.back().Body.size(), 255u);
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "Code Error - Macro file too large!  LONG: more than 255 lines"});
}

// CPSU takes an immediate operand but has no form that reads from an address, so a variable cannot
// replace EXPRESSION as it does for LODI. The message quotes the statement in upper case without
// its space.
TEST_F(ToolchainMacroTest, VariableArgumentNeedsAnImmediateRow) {
  LoadMacroFileFrom(WriteFile("m.txt", "#PITCH\nCPSU EXPRESSION\n"));
  CompileBasicFile(WriteFile("p.txt", "pitch x\n"));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Syntax Error - Bad operand!  PITCHX"});
}

}  // namespace
}  // namespace toolchain_test
