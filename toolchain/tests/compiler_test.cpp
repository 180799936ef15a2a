// Console BASIC compiler: statements to assembler lines and to bytes, the
// variable placement, labels past the first block, the messages, hostile
// sources, and a compiled program run on the processor core.
#include <random>

#include "toolchain/tests/fixture.h"

namespace toolchain_test {
namespace {

class ToolchainBasicTest : public ToolchainTest {
 protected:
  struct LinesCase {
    std::vector<std::string> program;
    std::vector<std::string> lines;
  };
  // Compares generated assembler lines, not bytes. A program must not be empty, since a failing
  // check prints its front().
  void ExpectLines(const std::vector<LinesCase>& cases) {
    for (const LinesCase& c : cases) {
      SetUp();
      Compile(c.program);
      EXPECT_EQ(AsmLines(), c.lines) << c.program.front();
      EXPECT_EQ(Messages(), std::vector<std::string>{}) << c.program.front();
      TearDown();
    }
  }
};

// Expressions are worked out left to right in R3 and then stored. Variables get addresses in the
// order they first appear, from $18D0 on, so the same letter can sit at different addresses in
// different programs. A constant keeps its low byte: 1000 is 0x3E8, used as $E8. A condition
// becomes a branch that skips the body when it fails, BCFR, and not turns this into BCTR.
TEST_F(ToolchainBasicTest, StatementsToLines) {
  // The branch targets follow from instruction sizes: immediate and relative forms take two bytes,
  // absolute ones three. In if a=1 then b=2 the test takes $0000 to $0006 and the body five bytes,
  // so the skip goes to $000C. In the first until case a failed test branches to $0012, where an
  // absolute jump returns to $0000; a met one falls into the jump to $0015. The loop body is thus
  // not bound by the reach of a relative branch.
  ExpectLines({
      {{"a=5"}, {"LODI,R3 $05", "STRA R3,$18D0"}},
      {{"a=5", "b=a+1-a"},
       {"LODI,R3 $05", "STRA R3,$18D0", "LODA,R3 $18D0", "ADDI,R3 $01", "SUBA,R3 $18D0",
        "STRA R3,$18D1"}},
      {{"x = $ff + %00000011 ; set x"}, {"LODI,R3 $FF", "ADDI,R3 $03", "STRA R3,$18D0"}},
      {{"c=red+1000"}, {"LODI,R3 $05", "ADDI,R3 $E8", "STRA R3,$18D0"}},
      // Names are kept as written: "lives" is not read as L + "ives".
      {{"lives=3", "a=lives"}, {"LODI,R3 $03", "STRA R3,$18D0", "LODA,R3 $18D0", "STRA R3,$18D1"}},
      {{"rem a comment", "remainder=1", "' quote", "/ slash", "  ; semicolon", "", "nop", "halt",
        "return"},
       {"NOP", "HALT", "RETC,UN"}},
      {{"a=1:b=2"}, {"LODI,R3 $01", "STRA R3,$18D0", "LODI,R3 $02", "STRA R3,$18D1"}},
      {{"if a=1 then b=2", "c=3"},
       {"LODA,R3 $18D0", "COMI,R3 $01", "BCFREQ $000C", "LODI,R3 $02", "STRA R3,$18D1",
        "LODI,R3 $03", "STRA R3,$18D2"}},
      {{"if not a=1 then b=2"},
       {"LODA,R3 $18D0", "COMI,R3 $01", "BCTREQ $000C", "LODI,R3 $02", "STRA R3,$18D1"}},
      {{"if a then b=2"},
       {"LODA,R3 $18D0", "COMI,R3 $00", "BCFREQ $000C", "LODI,R3 $02", "STRA R3,$18D1"}},
      {{"if 7>a then b=2:c=a"},
       {"LODI,R3 $07", "COMA,R3 $18D0", "BCFRGT $0012", "LODI,R3 $02", "STRA R3,$18D1",
        "LODA,R3 $18D0", "STRA R3,$18D2"}},
      {{"if a<5", "b=1", "endif", "c=2"},
       {"LODA,R3 $18D0", "COMI,R3 $05", "BCFRLT $000C", "LODI,R3 $01", "STRA R3,$18D1",
        "LODI,R3 $02", "STRA R3,$18D2"}},
      {{"if a<5 {", "}", "c=2"},
       {"LODA,R3 $18D0", "COMI,R3 $05", "BCFRLT $0007", "LODI,R3 $02", "STRA R3,$18D1"}},
      // Nested blocks whose endif lines follow one another.
      {{"if a=1", "if b=2", "c=3", "endif", "endif", "d=4"},
       {"LODA,R3 $18D0", "COMI,R3 $01", "BCFREQ $0013", "LODA,R3 $18D1", "COMI,R3 $02",
        "BCFREQ $0013", "LODI,R3 $03", "STRA R3,$18D2", "LODI,R3 $04", "STRA R3,$18D3"}},
      // A one-line if inside a one-line if.
      {{"if a=1 then if b=2 then c=3", "d=4"},
       {"LODA,R3 $18D0", "COMI,R3 $01", "BCFREQ $0013", "LODA,R3 $18D1", "COMI,R3 $02",
        "BCFREQ $0013", "LODI,R3 $03", "STRA R3,$18D2", "LODI,R3 $04", "STRA R3,$18D3"}},
      {{".top", "gosub sub1", "goto top", "#sub1", "return"},
       {"BSTA,UN $0006", "BCTA,UN $0000", "RETC,UN"}},
      {{"call x", "jump x", "branch x", "sub x", ".x"},
       {"BSTA,UN $000C", "BCTA,UN $000C", "BCTA,UN $000C", "BSTA,UN $000C"}},
      {{"repeat", "a=a+1", "until a=10", "b=1"},
       {"LODA,R3 $18D0", "ADDI,R3 $01", "STRA R3,$18D0", "LODA,R3 $18D0", "COMI,R3 $0A",
        "BCFREQ $0012", "BCTA,UN $0015", "BCTA,UN $0000", "LODI,R3 $01", "STRA R3,$18D1"}},
      {{"repeat", "a=a+1", "forever"},
       {"LODA,R3 $18D0", "ADDI,R3 $01", "STRA R3,$18D0", "BCTA,UN $0000"}},
      // Loops of one kind nest: each closer takes the innermost open loop.
      {{"repeat", "repeat", "a=1", "until a=1", "forever"},
       {"LODI,R3 $01", "STRA R3,$18D0", "LODA,R3 $18D0", "COMI,R3 $01", "BCFREQ $000F",
        "BCTA,UN $0012", "BCTA,UN $0000", "BCTA,UN $0000"}},
      {{"while", "a=1", "wend"}, {"LODI,R3 $01", "STRA R3,$18D0", "BCTA,UN $0000"}},
  });
}

TEST_F(ToolchainBasicTest, LinesToBytes) {
  Compile({"if a=1 then b=2", "c=3", ".x", "gosub x"});
  // BCFR at $0005 counts from $0007, so the skip to $000C is stored as 5. Label x stands at the
  // gosub's own address, $0011, which makes the last instruction 3F 00 11; its third byte is the
  // first one checked at $0013.
  EXPECT_EQ(Memory(0, 0x13), (Bytes{0x0F, 0x18, 0xD0, 0xE7, 0x01, 0x98, 0x05, 0x07, 0x02, 0xCF,
                                    0x18, 0xD1, 0x07, 0x03, 0xCF, 0x18, 0xD2, 0x3F, 0x00}));
  EXPECT_EQ(Memory(0x13, 2), (Bytes{0x11, 0x00}));
  // A compile reports an 8 KB image although just 20 bytes of code came out.
  EXPECT_EQ(Shell.RomSize, 0x2000);
  EXPECT_EQ(Toolchain.CompileMode, 0);
  EXPECT_EQ(LogLines.Lines[0].substr(0, 38), "OK: Arcadia 2001 console RESET applied");
  EXPECT_EQ(Cpu.IAR, 0);
}

TEST_F(ToolchainBasicTest, VariablesInFreeRam) {
  std::vector<std::string> program;
  // Free RAM is three separate ranges: $18D0 to $18EF with 32 bytes, $18F8 to $18FB with 4 and
  // $1AD0 to $1AFF with 48. Together they hold 84 variables, so number 85 must be refused instead
  // of landing outside.
  for (int i = 1; i <= 85; ++i) program.push_back("v" + std::to_string(i) + "=1");
  Compile(program);
  auto address = [](int n) { return Toolchain.BasicVariables[static_cast<size_t>(n - 1)].Address; };
  EXPECT_EQ(address(1), 0x18D0);
  EXPECT_EQ(address(2), 0x18D1);
  EXPECT_EQ(address(32), 0x18EF);
  EXPECT_EQ(address(33), 0x18F8);
  EXPECT_EQ(address(36), 0x18FB);
  EXPECT_EQ(address(37), 0x1AD0);
  EXPECT_EQ(address(84), 0x1AFF);
  EXPECT_EQ(Toolchain.BasicVariables.size(), 84u);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Code Error - Too many variables!  V85"});
  // No store reaches past free RAM.
  for (const std::string& line : AsmLines()) EXPECT_EQ(line.find("$1B"), std::string::npos) << line;
}

TEST_F(ToolchainBasicTest, Messages) {
  struct Case {
    std::vector<std::string> program;
    std::string message;
  };
  // Messages quote a statement in the compiler's working form: blanks are gone, some carry marks
  // such as + or > in front, and operands appear in upper case. Changing that form changes these
  // texts. An operand starts after the first operator, so a=b=c leaves B=C and a<=5 leaves =5.
  const std::vector<Case> cases = {
      {{".x", "a=1", ".x"}, "Code Error - Duplicate label!  #x"},
      {{"goto y"}, "Code Error - Branch label Missing!  Y"},
      {{"gosub"}, "Code Error - Branch label Missing!  "},
      {{"frobnicate"}, "Syntax Error - Unknown command!  frobnicate"},
      {{"endif"}, "Syntax Error - Unknown command!  endif"},
      {{"if a=1 then b=2 : if c=1"}, "Syntax Error - Unknown command!  +ifc=1"},
      {{"if a=1 : b=2 then c=3"}, "Syntax Error - Unknown command!  >b=2"},
      // Constructs that would compile wrong.
      {{"if a=1 and b=2 then c=3"}, "Syntax Error - Unsupported construct!  >andb=2"},
      {{"if a=1 or b=2 then c=3"}, "Syntax Error - Unsupported construct!  >orb=2"},
      {{"if a=1 not b=2 then c=3"}, "Syntax Error - Unsupported construct!  >ifa=1"},
      {{"if score=1 then a=1"}, "Syntax Error - Unsupported construct!  >ore=1"},
      // Names in an if-line are cut at and/or/not/then, commands too.
      {{"if a=1 then setscreencolorred"}, "Syntax Error - Unknown command!  +>setscreencol"},
      {{"while a<5", "a=a+1", "wend"}, "Syntax Error - Unsupported construct!  whilea<5"},
      {{"if a=1", "repeat", "a=a+1", "until a=9", "endif"}, "Syntax Error - Unsupported construct!  +repeat"},
      {{"if a=1", "until a=9", "endif"}, "Syntax Error - Unsupported construct!  +$untila=9"},
      {{"if a=1 then while"}, "Syntax Error - Unsupported construct!  +while"},
      // Operands: only numbers, colour words, labels and identifiers.
      {{"a=b+"}, "Syntax Error - Bad operand!  =B+"},
      {{"a=-5"}, "Syntax Error - Bad operand!  -5"},
      {{"a=1x"}, "Syntax Error - Bad operand!  1X"},
      {{"a=123456"}, "Syntax Error - Bad operand!  123456"},
      {{"a=b=c"}, "Syntax Error - Bad operand!  B=C"},
      {{"a=b|c"}, "Syntax Error - Bad operand!  B|C"},
      {{"3a=1"}, "Syntax Error - Bad operand!  3A"},
      {{"if a<=5 then b=1"}, "Syntax Error - Bad operand!  =5"},
      {{"if =5 then b=1"}, "Syntax Error - Bad operand!  =5"},
      {{"setscreencolor\"x\""}, "Syntax Error - Bad operand!  \"X\""},
      // Only the first message of a compile is shown.
      {{"frobnicate", "goto nowhere"}, "Syntax Error - Unknown command!  frobnicate"},
  };
  for (const Case& c : cases) {
    SetUp();
    Compile(c.program);
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << c.program.front();
    TearDown();
  }
}

TEST_F(ToolchainBasicTest, RelativeBranchOutOfReach) {
  std::vector<std::string> program = {"if a=1"};
  // A b=1 compiles to LODI and STRA, five bytes. Thirteen of them put the end 65 bytes past the
  // branch, over the limit of 63; the message names the if, where the branch stands.
  program.insert(program.end(), 13, "b=1");   // 65 bytes of body
  program.push_back("endif");
  Compile(program);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Code Error - Branch out of range!  >ifa=1"});

  SetUp();
  program.erase(program.begin() + 1);           // 60 bytes: in reach
  Compile(program);
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// The compiler counts addresses with the assembler's block rule, so a label
// past $0FFF is where the assembler put its code.
TEST_F(ToolchainBasicTest, LabelsPastTheFirstBlock) {
  std::vector<std::string> program = {"gosub far"};
  // The call takes 3 bytes and 818 assignments bring the address to $0FFD. The next LODI ends at
  // $0FFE, its three-byte STRA no longer fits and moves to $2000, and the remaining 81 assignments
  // end at $2198, where the label lands. A compiler that counted straight on would miss the jump
  // from $0FFF to $2000.
  program.insert(program.end(), 900, "a=1");
  program.push_back(".far");
  program.push_back("return");
  Compile(program);
  const std::string call = AsmLines().front();
  ASSERT_EQ(call.substr(0, 9), "BSTA,UN $");
  const int target = std::stoi(call.substr(9), nullptr, 16);
  EXPECT_GT(target, 0x2000);
  EXPECT_EQ(ConsoleMemory[target], 0x17);   // RETC,UN
  EXPECT_EQ(Memory(0, 3), (Bytes{0x3F, target >> 8, target & 0xFF}));
  // Code in the second block cannot reach RAM at the page-relative addresses.
  EXPECT_EQ(Messages(), std::vector<std::string>{"Code Error - Program too large!  $a=1"});
}

TEST_F(ToolchainBasicTest, CompileModeEndsWithTheCompile) {
  Compile({"a=10"});
  EXPECT_EQ(Toolchain.CompileMode, 0);
  EXPECT_EQ(Memory(0, 2), (Bytes{0x07, 0x0A}));
  // There is no SetUp in between: the assembler run must work on what the compile left behind. In
  // BASIC 10 is decimal, 0x0A, while in an assembler source the same digits are 0x10.
  Assemble({"LODI,R0 10"});
  EXPECT_EQ(Memory(0, 2), (Bytes{0x04, 0x10}));
  EXPECT_EQ(Toolchain.AsmSymbolTable.Count(), 0);
}

TEST_F(ToolchainBasicTest, HostileSources) {
  Compile({std::string(5000, 'a') + "=1"});
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "Code Error - Source too long!  line 1 has more than 4096 characters"});

  SetUp();
  Compile(std::vector<std::string>(9000, "nop"));
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "Code Error - Source too long!  more than 8191 statements"});

  // Lines that take no bytes (a user command of two ORG lines) reach the
  // limit of generated lines before the program outgrows its block.
  SetUp();
  // Each blank expands to two ORG lines, so 4100 statements give 8200 lines. That passes the limit
  // of 8191 assembler lines while staying under the limit of 8191 statements.
  LoadMacroFileFrom(WriteFile("modules.txt", "#BLANK\nORG\nORG\n"));
  CompileBasicFile(WriteFile("p.txt", Join(std::vector<std::string>(4100, "blank"))));
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "Code Error - Source too long!  more than 8191 assembler lines"});

  SetUp();
  // Twenty ifs without an endif stay open at once, three more than the compiler's limit.
  std::vector<std::string> deep(20, "if a=1");
  Compile(deep);
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "Syntax Error - Unsupported construct!  ifa=1  (more than 17 nested ifs)"});

  SetUp();
  std::string garbage;
  // Adding i / 7 shifts the pattern, which would otherwise repeat after 256 bytes.
  for (int i = 0; i < 50000; ++i) garbage.push_back(static_cast<char>((i * 7919 + i / 7) % 256));
  CompileBasicFile(WriteFile("garbage.txt", garbage));
  EXPECT_LE(Messages().size(), 1u);
  EXPECT_EQ(Toolchain.CompileMode, 0);

  SetUp();
  CompileBasicFile((dir / "missing.txt").string());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Cannot Assemble file!"});
}

// Sources made of random pieces of the language: at most one message and
// nothing written outside the console's RAM and ROM areas.
TEST_F(ToolchainBasicTest, RandomSources) {
  // Pieces are joined without blanks unless the blank itself is drawn, so keywords run into names
  // and numbers. The seed is fixed, and the round number identifies a failing source.
  const std::vector<std::string> pieces = {
      "if", "then", "not", "and", "or", "endif", "{", "}", "repeat", "until", "forever", "while",
      "wend", "goto", "gosub", "return", ".", "#", "a", "b", "lives", "=", "+", "-", "<", ">",
      ":", ";", "\"", "$", "%", "1", "255", "99999", "$1ff", "%1", "red", "setscreencolor",
      "setverticalscroll", " ", "rem", "'", "x1", "_y"};
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    SetUp();
    std::vector<std::string> program;
    const int lines = static_cast<int>(random() % 40);
    for (int l = 0; l < lines; ++l) {
      std::string line;
      const int count = static_cast<int>(random() % 12);
      for (int p = 0; p < count; ++p) line += pieces[random() % pieces.size()];
      program.push_back(line);
    }
    Compile(program);
    ASSERT_LE(Messages().size(), 1u) << round;
    ASSERT_EQ(Toolchain.CompileMode, 0);
    // $1AFF is the last byte of the free ranges; a variable above it would be stored over other
    // memory.
    for (const BasicVariable& v : Toolchain.BasicVariables) ASSERT_LE(v.Address, 0x1AFF);
    TearDown();
  }
}

// A compiled program runs on the core; the frame loop steps it as the shell does.
TEST_F(ToolchainBasicTest, ProgramRuns) {
  // Variables are numbered by first appearance, which puts e at $18D3 and d, first used after
  // .done, at $18D4. e ends as 200 only if the block under b>c runs and the body of if not b=15 is
  // skipped. The goto done loop keeps the processor from running on into .colour without a call.
  Compile({
      "a=0",
      "repeat",
      "  a=a+1",
      "until a=10",
      "b=a+5",
      "c=b-a",
      "if b>c {",
      "  e=200",
      "}",
      "if not b=15 then e=1",
      "gosub colour",
      ".done",
      "d=d+1",
      "goto done",
      ".colour",
      "setscreencolor red",
      "setsoundvolume c",
      "return",
  });
  ASSERT_EQ(Messages(), std::vector<std::string>{});
  // Three frames must suffice for the ten loop passes and the subroutine; after that the program
  // stays in the .done loop, so the results other than d no longer change.
  RunFrames(3);
  EXPECT_EQ(ConsoleMemory[0x18D0], 10);    // a
  EXPECT_EQ(ConsoleMemory[0x18D1], 15);    // b
  EXPECT_EQ(ConsoleMemory[0x18D2], 5);     // c
  EXPECT_EQ(ConsoleMemory[0x18D3], 200);   // e
  EXPECT_GT(ConsoleMemory[0x18D4], 0);     // d counts on
  // Just the low three bits are compared here and below: red is 5, and so is c.
  EXPECT_EQ(ConsoleMemory[0x19F9] & 7, 5);
  EXPECT_EQ(ConsoleMemory[0x18FE] & 7, 5);
}

}  // namespace
}  // namespace toolchain_test
