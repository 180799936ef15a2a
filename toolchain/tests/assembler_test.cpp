// Assembler: every mnemonic row and addressing mode to bytes, numbers and
// names, labels both ways, equates, data lines, the ROM block rule, the
// messages, and hostile sources.
#include <random>

#include "toolchain/tests/fixture.h"

namespace toolchain_test {
namespace {

struct LineCase {
  const char* line;
  Bytes bytes;
};

class ToolchainAssemblerTest : public ToolchainTest {
 protected:
  // Each line assembled alone from $0000.
  void ExpectLines(const std::vector<LineCase>& cases) {
    for (const LineCase& c : cases) {
      // gtest runs SetUp and TearDown once around a test, so the loop calls them itself for each
      // row; without that, the bytes, ROM size and messages of one row could show up in the next.
      SetUp();
      Assemble({c.line});
      Bytes expected = c.bytes;
      // One byte more than expected is compared and must be 0, so an instruction that comes out
      // too long fails as well: for {0x01} the memory read is {0x01, 0x00}. The ROM size check
      // covers a surplus byte that happens to be 0.
      expected.push_back(0);
      EXPECT_EQ(Memory(0, static_cast<int>(expected.size())), expected) << c.line;
      EXPECT_EQ(Shell.RomSize, static_cast<int>(c.bytes.size())) << c.line;
      EXPECT_EQ(Messages(), std::vector<std::string>{}) << c.line;
      TearDown();
    }
  }
};

// One line per row of the mnemonic table, each at $0000; relative targets
// count from the next instruction ($0002).
TEST_F(ToolchainAssemblerTest, EveryMnemonicRow) {
  // In the register and condition forms the low two bits of the opcode hold the operand, with EQ,
  // GT, LT and UN as 0 to 3: BSTR,GT is 0x38 + 1 = 0x39. Relative displacements are seven-bit
  // two's complement. BCTR,UN $0010 gives $10 - 2 = 0x0E, and EORR,R0 $0000 gives 0 - 2 = -2,
  // stored as 0x7E. ZBRR and ZBSR count from address 0 instead, so $1FF0 is -16 in the 8 KB page
  // and becomes 0x70.
  ExpectLines({
      {"LODZ R1", {0x01}},              {"LODI,R0 $12", {0x04, 0x12}},
      {"LODR,R1 $0010", {0x09, 0x0E}},   {"LODA,R2 $1234", {0x0E, 0x12, 0x34}},
      {"SPSU", {0x12}},                  {"SPSL", {0x13}},
      {"RETC,UN", {0x17}},               {"BCTR,UN $0010", {0x1B, 0x0E}},
      {"BCTA,EQ $1234", {0x1C, 0x12, 0x34}}, {"EORZ R2", {0x22}},
      {"EORI,R3 $FF", {0x27, 0xFF}},     {"EORR,R0 $0000", {0x28, 0x7E}},
      {"EORA,R1 $18D0", {0x2D, 0x18, 0xD0}}, {"REDC,R1", {0x31}},
      {"RETE,EQ", {0x34}},               {"BSTR,GT $0008", {0x39, 0x06}},
      {"BSTA,UN $0100", {0x3F, 0x01, 0x00}}, {"HALT", {0x40}},
      {"ANDZ R3", {0x43}},               {"ANDI,R1 $0F", {0x45, 0x0F}},
      {"ANDR,R2 $0004", {0x4A, 0x02}},   {"ANDA,R0 $19F9", {0x4C, 0x19, 0xF9}},
      {"RRR,R1", {0x51}},                {"REDE,R2 $10", {0x56, 0x10}},
      {"BRNR,R1 $0002", {0x59, 0x00}},   {"BRNA,R3 $0456", {0x5F, 0x04, 0x56}},
      {"IORZ R1", {0x61}},               {"IORI,R0 $08", {0x64, 0x08}},
      {"IORR,R3 $0020", {0x6B, 0x1E}},   {"IORA,R2 $1ACF", {0x6E, 0x1A, 0xCF}},
      {"REDD,R2", {0x72}},               {"CPSU $40", {0x74, 0x40}},
      {"CPSL $02", {0x75, 0x02}},        {"PPSU $40", {0x76, 0x40}},
      {"PPSL $08", {0x77, 0x08}},        {"BSNR,R2 $0041", {0x7A, 0x3F}},
      {"BSNA,R0 $0800", {0x7C, 0x08, 0x00}}, {"ADDZ R2", {0x82}},
      {"ADDI,R1 $01", {0x85, 0x01}},     {"ADDR,R0 $0003", {0x88, 0x01}},
      {"ADDA,R3 $18F0", {0x8F, 0x18, 0xF0}}, {"LPSU", {0x92}},
      {"LPSL", {0x93}},                  {"DAR    R1", {0x95}},
      {"BCFR,EQ $0012", {0x98, 0x10}},   {"ZBRR $003F", {0x9B, 0x3F}},
      {"BCFA,LT $0FF0", {0x9E, 0x0F, 0xF0}}, {"BXA,R3 $0300", {0x9F, 0x03, 0x00}},
      {"SUBZ R1", {0xA1}},               {"SUBI,R2 $05", {0xA6, 0x05}},
      {"SUBR,R1 $0000", {0xA9, 0x7E}},   {"SUBA,R0 $1900", {0xAC, 0x19, 0x00}},
      {"WRTC,R3", {0xB3}},               {"TPSU $80", {0xB4, 0x80}},
      {"TPSL $01", {0xB5, 0x01}},        {"BSFR,GT $0030", {0xB9, 0x2E}},
      {"ZBSR $1FF0", {0xBB, 0x70}},      {"BSFA,EQ $0200", {0xBC, 0x02, 0x00}},
      {"BSXA,R3 $0400", {0xBF, 0x04, 0x00}}, {"STRZ R2", {0xC2}},
      {"NOP", {0xC0}},                   {"STRR,R1 $0005", {0xC9, 0x03}},
      {"STRA,R3 $18D0", {0xCF, 0x18, 0xD0}}, {"RRL,R2", {0xD2}},
      {"WRTE,R1 $20", {0xD5, 0x20}},     {"BIRR,R1 $0000", {0xD9, 0x7E}},
      {"BIRA,R2 $0100", {0xDE, 0x01, 0x00}}, {"COMZ R3", {0xE3}},
      {"COMI,R0 $0A", {0xE4, 0x0A}},     {"COMR,R0 $0008", {0xE8, 0x06}},
      {"COMA,R1 $18D1", {0xED, 0x18, 0xD1}}, {"WRTD,R1", {0xF1}},
      {"TMI,R1 $30", {0xF5, 0x30}},      {"BDRR,R3 $0000", {0xFB, 0x7E}},
      {"BDRA,R1 $0100", {0xFD, 0x01, 0x00}},
  });
}

TEST_F(ToolchainAssemblerTest, AddressingModesAndOperands) {
  // Flags share the high operand byte with the address. For $1234 the address part is 0x12: R1+
  // adds 0x20 and gives 0x32, R2- adds 0x40 and gives 0x52, plain indexing adds 0x60 and gives
  // 0x72, and * adds 0x80. Both together, *$1234,R1+, give 0xB2. In a relative instruction * sets
  // the same top bit, so 0x0E becomes 0x8E. Binary is aligned to the left, so %1 is 0x80; a
  // missing operand counts as 0, and DB keeps the low byte of an address, 0x34 from L1234.
  ExpectLines({
      // Indexed: the opcode's field names the index register, R0 the destination.
      {"LODA,R0 $1234,R1+", {0x0D, 0x32, 0x34}},
      {"LODA,R0 $1234,R1,+", {0x0D, 0x32, 0x34}},
      {"LODA,R0 $1234,R2-", {0x0E, 0x52, 0x34}},
      {"LODA,R0 $1234,R3", {0x0F, 0x72, 0x34}},
      {"STRA,R0 $1A00,R1", {0xCD, 0x7A, 0x00}},
      // Indirect.
      {"LODA,R1 *$1234", {0x0D, 0x92, 0x34}},
      {"LODA,R0 *$1234,R1+", {0x0D, 0xB2, 0x34}},
      {"LODR,R0 *$0010", {0x08, 0x8E}},
      {"BCTA,UN *L1234", {0x1F, 0x92, 0x34}},
      {"BCTR,UN *$0010", {0x1B, 0x8E}},
      {"ZBRR *$0010", {0x9B, 0x90}},
      // Register and condition spellings; the compiler's form without a comma.
      {"LODI,R4 $01", {0x05, 0x01}}, {"LODI,R5 $01", {0x06, 0x01}},
      {"LODI,R6 $01", {0x07, 0x01}}, {"LODZ RZ", {0x00}},
      {"RETC,GT", {0x15}}, {"RETC,LT", {0x16}}, {"RETC,EQ", {0x14}},
      {"STRA R3,$18D0", {0xCF, 0x18, 0xD0}},
      {"lodi,r0 $1f ; lower case and a comment", {0x04, 0x1F}},
      {"\tLODI,R0\t$01", {0x04, 0x01}},
      // Numbers: bare hexadecimal in source files, $, % as the full 8-bit
      // pattern, "L" + hexadecimal, colour words.
      {"LODI,R1 10", {0x05, 0x10}}, {"LODI,R0 %00001111", {0x04, 0x0F}},
      {"LODI,R0 %1", {0x04, 0x80}}, {"LODI,R0 RED", {0x04, 0x05}},
      {"LODI,R0 BLACK", {0x04, 0x07}}, {"LODI,R0 WHITE", {0x04, 0x00}},
      {"BCTA,UN L5234", {0x1F, 0x52, 0x34}}, {"LODI,R0", {0x04, 0x00}},
      {"DB $7F", {0x7F}}, {"DB 12", {0x12}}, {"DB L1234", {0x34}}, {"DB %10000001", {0x81}},
      // A relative target reached by wrapping around the 8 KB page.
      {"BCTR,UN $1FFE", {0x1B, 0x7C}},
      // ZBRR takes both ends of page zero.
      {"ZBRR $1FC0", {0x9B, 0x40}}, {"ZBSR $0000", {0xBB, 0x00}},
  });
}

TEST_F(ToolchainAssemblerTest, RelativeDisplacementsBothWays) {
  std::vector<std::string> lines(0x10, "NOP");
  lines.push_back("BCTR,UN L0000");   // at $0010: 2 + 16 bytes back
  lines.push_back("BCTR,UN L0053");   // at $0012: 63 forward
  lines.push_back("BCTR,UN L0016");   // at $0014: next instruction
  Assemble(lines);
  // Displacements count from the next instruction: $0000 - $0012 = -18, which is 0x6E in seven
  // bits; $0053 - $0014 = 63, or 0x3F, the longest forward reach; and $0016 - $0016 = 0. No label
  // lines are needed, because L with hexadecimal digits is read as an address.
  EXPECT_EQ(Memory(0x10, 6), (Bytes{0x1B, 0x6E, 0x1B, 0x3F, 0x1B, 0x00}));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ToolchainAssemblerTest, LabelsForwardAndBack) {
  Assemble({
      "START:",
      "        LODI,R0 $01",
      "LOOP:",
      "        BDRR,R0 LOOP       ; back",
      "        BCTA,UN DONE       ; forward",
      "        NOP",
      "DONE:",
      "        BCTR,UN START",
      "        BSTA,UN LOOP",
      "        DB      DONE",
  });
  // LOOP falls on $0002 and DONE on $0008. BDRR at $0002 jumps back from $0004, so -2 is stored as
  // 0x7E, and BCTR at $0008 goes from $000A to $0000, so -10 is 0x76. The jump to DONE is written
  // before the label is reached, and DB takes the label's low byte.
  EXPECT_EQ(Memory(0, 14), (Bytes{0x04, 0x01, 0xF8, 0x7E, 0x1F, 0x00, 0x08, 0xC0, 0x1B, 0x76,
                                  0x3F, 0x00, 0x02, 0x08}));
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Toolchain.AsmSymbolTable.Value(Toolchain.AsmSymbolTable.Find("DONE")), 8);
}

TEST_F(ToolchainAssemblerTest, EquatesAndSpecialLines) {
  Assemble({
      ";",
      "Z               EQU  0",      // the writer's condition equates: skipped
      "EQ              EQU  Z",
      "UN              EQU  3",
      "SCREEN          EQU  $1800",
      "                ORG     $0000",
      "        LODI,R0 COUNT        ; an equate further down",
      "        STRA,R0 SCREEN",
      "STRAT           EQU  5       ; begins like STRA: still no bytes",
      "DBX             EQU  1",
      "STRATA:",
      "        END",
      "        LODA,R0 $1234        ; EQU in a comment",
      "COUNT           EQU  SIZE",
      "SIZE            EQU  $21",
  });
  // Eight bytes come from the LODI, STRA and LODA lines; the ninth must stay 0, which shows that
  // STRAT, DBX, STRATA and END produced nothing. COUNT resolves through SIZE, defined one line
  // after it, to 0x21.
  EXPECT_EQ(Memory(0, 9), (Bytes{0x04, 0x21, 0xCC, 0x18, 0x00, 0x0C, 0x12, 0x34, 0x00}));
  EXPECT_EQ(Shell.RomSize, 8);
  EXPECT_EQ(Toolchain.AsmSymbolTable.Find("Z"), -1);
  // The streamed front() is evaluated only when the check fails, and then the list has an entry.
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  // The clean-up rewrites lines in place and keeps the EQU flags.
  EXPECT_EQ(Toolchain.AsmLineList.Lines[4], "SCREENEQU$1800");
  EXPECT_EQ(Toolchain.AsmLineList.EquFlags[4], 1);
  // Entry 12 is the LODA line whose comment contains EQU. The comment must not count when the flag
  // is decided, or the line would be taken for an equate and lose its three bytes.
  EXPECT_EQ(Toolchain.AsmLineList.EquFlags[12], 0);
}

// Lines that fill `bytes` bytes of one block: three-byte instructions, then data.
std::vector<std::string> Fill(int bytes) {
  // Leaves four to six bytes for data lines, so the block's end can be hit exactly: 0x0FFF is
  // 4095, (4095 - 4) / 3 = 1363 instructions give 4089 bytes, and six DB lines give the rest. A
  // count below 2 would make the division negative, and the cast would turn that into a huge
  // number.
  std::vector<std::string> lines(static_cast<size_t>((bytes - 4) / 3), "BCTA,UN $1234");
  lines.insert(lines.end(), static_cast<size_t>(bytes - (bytes - 4) / 3 * 3), "DB $01");
  return lines;
}

// Instructions and data alike fill a block to its last byte; only an
// instruction that would cross the block's end starts the next block, and
// the bytes it skips stay 0.
TEST_F(ToolchainAssemblerTest, RomBlockRule) {
  struct Case {
    const char* name;
    int data_bytes;   // the block is filled up to here first
    const char* line;
    int at;           // where the line's first byte lands
    int first;        // that byte
    int next;         // where the NOP after the line lands
  };
  // The ROM address jumps from $0FFF to $2000, which is why a filled first block puts the
  // following NOP there. For a two-byte instruction at $0FFF that byte is left out, the
  // instruction takes $2000 and $2001, and the NOP lands on $2002.
  const std::vector<Case> cases = {
      {"one-byte instruction at $0FFF", 0x0FFF, "NOP", 0x0FFF, 0xC0, 0x2000},
      {"one-byte instruction at $0FFE", 0x0FFE, "RETC,UN", 0x0FFE, 0x17, 0x0FFF},
      {"two-byte instruction filling the block", 0x0FFE, "LODI,R0 $01", 0x0FFE, 0x04, 0x2000},
      {"three-byte instruction filling the block", 0x0FFD, "LODA,R0 $1234", 0x0FFD, 0x0C, 0x2000},
      {"two-byte instruction that would cross", 0x0FFF, "LODI,R0 $01", 0x2000, 0x04, 0x2002},
      {"three-byte instruction that would cross", 0x0FFE, "LODA,R0 $1234", 0x2000, 0x0C, 0x2003},
      {"data at $0FFF", 0x0FFF, "DB $AA", 0x0FFF, 0xAA, 0x2000},
      {"data at $0FFE", 0x0FFE, "DB $AA", 0x0FFE, 0xAA, 0x0FFF},
  };
  for (const Case& c : cases) {
    SetUp();
    std::vector<std::string> lines = Fill(c.data_bytes);
    lines.push_back(c.line);
    lines.push_back("NOP");
    Assemble(lines);
    EXPECT_EQ(ConsoleMemory[c.at], c.first) << c.name;
    EXPECT_EQ(ConsoleMemory[c.next], 0xC0) << c.name;
    if (c.at == 0x2000) {
      EXPECT_EQ(Memory(c.data_bytes, 0x1000 - c.data_bytes), Bytes(0x1000 - c.data_bytes, 0)) << c.name;
    }
    // RomOffset turns a console address into a position in the gapless image, so $2002 is offset
    // 0x1002 and the size is 0x1003. A byte skipped at the block's end is counted.
    EXPECT_EQ(Shell.RomSize, toolchain::RomOffset(c.next) + 1) << c.name;
    EXPECT_EQ(Messages(), std::vector<std::string>{}) << c.name;
    TearDown();
  }
  // The same at the end of the second block.
  SetUp();
  // The first block is filled completely and the second up to one byte before its end, so the NOP
  // must land on $2FFF and RETC,UN on $4000. Two different opcodes show which line went where.
  std::vector<std::string> lines = Fill(0x1000);
  const std::vector<std::string> second = Fill(0x0FFF);
  lines.insert(lines.end(), second.begin(), second.end());
  lines.push_back("NOP");
  lines.push_back("RETC,UN");
  Assemble(lines);
  EXPECT_EQ(Memory(0x2FFF, 1), Bytes{0xC0});
  EXPECT_EQ(Memory(0x4000, 1), Bytes{0x17});
}

TEST_F(ToolchainAssemblerTest, LaterBlocksAndRomSize) {
  std::vector<std::string> lines = Fill(0x1000);
  // Distinct values mark the last byte of both full blocks and the first byte of the third.
  lines.back() = "DB $11";
  const std::vector<std::string> second = Fill(0x1000);
  lines.insert(lines.end(), second.begin(), second.end());
  lines.back() = "DB $22";
  lines.push_back("DB $33");
  Assemble(lines);
  EXPECT_EQ(Memory(0x0FFF, 2), (Bytes{0x11, 0}));
  EXPECT_EQ(Memory(0x2000, 1), (Bytes{0x1F}));
  EXPECT_EQ(Memory(0x2FFF, 2), (Bytes{0x22, 0}));   // data at $2FFF moves on to $4000
  EXPECT_EQ(Memory(0x4000, 1), (Bytes{0x33}));
  EXPECT_EQ(Shell.RomSize, 0x2001);
  EXPECT_EQ(Cpu.IAR, 0);
}

TEST_F(ToolchainAssemblerTest, Messages) {
  struct Case {
    std::vector<std::string> lines;
    std::string message;
  };
  // The branch counts from $0002, so $0050 is 78 bytes away, beyond the limit of 63.
  std::vector<std::string> far(0x50, "NOP");
  far.insert(far.begin(), "BCTR,UN L0050");
  // From $2000 (page 1) a target in page 0 is out of reach, however near.
  std::vector<std::string> other_page = Fill(0x1000);
  other_page.push_back("BCTR,UN $1FF0");
  // Expected texts quote the line as the clean-up leaves it, without blanks. The rejected operands
  // are just too big: five hexadecimal digits, nine bits, and $8000, whose top bit is the place of
  // the indirect flag. For a repeated equate the second line is the one reported.
  const std::vector<Case> cases = {
      {{"BCTR,UN $0100"}, "Code Error - Branch out of range!  BCTR,UN$0100"},
      {far, "Code Error - Branch out of range!  BCTR,UNL0050"},
      {{"LODR,R0 $2002"}, "Code Error - Branch out of range!  LODR,R0$2002"},
      {{"ZBRR $0100"}, "Code Error - Branch out of range!  ZBRR$0100"},
      {other_page, "Code Error - Branch out of range!  BCTR,UN$1FF0"},
      // A line that is no instruction would shift everything after it.
      {{"LDOI,R0 $01", "NOP"}, "Syntax Error - Unknown command!  LDOI,R0$01"},
      {{"NOP", "BXA $0300,R3"}, "Syntax Error - Unknown command!  BXA$0300,R3"},
      {{"NOP", "MY-VAR EQU 5"}, "Syntax Error - Unknown command!  MY-VAREQU5"},
      {{"NOP", ":", "NOP"}, "Syntax Error - Unknown command!  :"},
      {{"LODI,R0 $12345"}, "Syntax Error - Bad operand!  $12345"},
      {{"LODI,R0 %101010101"}, "Syntax Error - Bad operand!  %101010101"},
      {{"LODI,R0 12345"}, "Syntax Error - Bad operand!  12345"},
      {{"DB $01,$02"}, "Syntax Error - Bad operand!  $01,$02"},
      {{"LODA,R0 $8000"}, "Syntax Error - Bad operand!  $8000"},
      {{"LODI,R0 " + std::string(40, '1')}, "Syntax Error - Bad operand!  " + std::string(40, '1')},
      {{"LODI,R0 LOOP"}, "Code Error - Unknown label!  LOOP"},
      {{"X:", "NOP", "X:"}, "Code Error - Duplicate label!  X:"},
      {{"A EQU 1", "A EQU 2", "NOP"}, "Code Error - Duplicate label!  AEQU2"},
      {{"; comments", "X EQU 5", "", "   "}, "Cannot Assemble file!"},
      {{"LOOP:"}, "Cannot Assemble file!"},
      // Only the first message of an assembly is shown.
      {{"LODI,R0 $12345", "BCTR,UN $0100"}, "Syntax Error - Bad operand!  $12345"},
  };
  for (const Case& c : cases) {
    SetUp();
    Assemble(c.lines);
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << c.lines.front();
    EXPECT_EQ(Cpu.IAR, 0);
    TearDown();
  }
}

TEST_F(ToolchainAssemblerTest, ProgramLargerThanRomStops) {
  std::vector<std::string> lines = Fill(0x1000);
  // The first two blocks hold 0x1000 bytes each and the third takes 0x2000, from $4000 to $5FFF,
  // so these fills use up the 16 KB to the last byte. The NOP is then the first line without room,
  // and assembly stops there: the DB after it adds no second message, and $6000 stays 0.
  for (int bytes : {0x1000, 0x2000}) {
    const std::vector<std::string> more = Fill(bytes);
    lines.insert(lines.end(), more.begin(), more.end());
  }
  lines.push_back("NOP");
  lines.push_back("DB $02");
  Assemble(lines);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Code Error - Program too large!  NOP"});
  EXPECT_EQ(Shell.RomSize, 0x4000);
  EXPECT_EQ(ConsoleMemory[0x6000], 0);
}

TEST_F(ToolchainAssemblerTest, HostileSources) {
  // Too many lines, an over-long line, binary garbage, a missing file.
  LoadAsmSource(WriteFile("long.asm", std::string(32767, '\n') + "NOP\n"));
  AssembleSource();
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Code Error - Source too long!  more than 32767 lines"});
  EXPECT_EQ(Toolchain.AsmLineList.Count, 0);

  SetUp();
  LoadAsmSource(WriteFile("wide.asm", "NOP\n" + std::string(5000, 'A') + "\n"));
  AssembleSource();
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "Code Error - Source too long!  line 2 has more than 4096 characters"});

  SetUp();
  std::string garbage;
  // 7919 is odd, so 256 steps in a row run through each byte value once, including NUL, line
  // breaks and bytes above 0x7F. The same garbage comes out on each run.
  for (int i = 0; i < 20000; ++i) garbage.push_back(static_cast<char>((i * 7919) % 256));
  LoadAsmSource(WriteFile("garbage.asm", garbage));
  AssembleSource();
  EXPECT_LE(Messages().size(), 1u);

  SetUp();
  LoadAsmSource((dir / "missing.asm").string());
  AssembleSource();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Cannot Assemble file!"});

  // A source file ending without a line break, with CR LF line ends.
  SetUp();
  // Here the CR must not become part of the operand, and the last line must count although no line
  // break follows it.
  LoadAsmSource(WriteFile("crlf.asm", "lodi,r0 $01\r\nnop"));
  AssembleSource();
  EXPECT_EQ(Memory(0, 3), (Bytes{0x04, 0x01, 0xC0}));
}

// Lines made of random pieces of the dialect: at most one message, and bytes
// only inside a 16 KB image's addresses.
TEST_F(ToolchainAssemblerTest, RandomSources) {
  const std::vector<std::string> pieces = {
      "LODA", "BCTR", "ZBRR", "BXA,R3", "DB", "EQU", "STRA", ",", "R0", "R3", "R6", "UN", "EQ",
      "+", "-", "*", "$", "%", "L", "1234", "FFFF", "0", "10101010", ":", ";", " ", "\t", "X",
      "LOOP", "RED", "ORG", "END", "NOP", std::string(40, '9')};
  // The fixed seed gives the same 200 sources on each run, so the round number printed with a
  // failure is enough to find the source again.
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    SetUp();
    std::vector<std::string> lines;
    const int count = static_cast<int>(random() % 60);
    for (int l = 0; l < count; ++l) {
      std::string line;
      const int n = static_cast<int>(random() % 8);
      for (int p = 0; p < n; ++p) line += pieces[random() % pieces.size()];
      lines.push_back(line);
    }
    Assemble(lines);
    ASSERT_LE(Messages().size(), 1u) << round;
    ASSERT_LE(Shell.RomSize, 0x4000);
    for (int a = 0x6000; a < 0x8000; ++a) ASSERT_EQ(ConsoleMemory[a], 0) << round;
    TearDown();
  }
}

TEST_F(ToolchainAssemblerTest, LoadClearsMemoryAndSymbols) {
  // Leftovers of an earlier run are planted first. Loading must clear memory up to $7FFF but leave
  // $8000 alone, drop the old symbol and replace the ROM size. If the leftover CompileMode made
  // the bare 10 decimal, the second byte would be 0x0A instead of 0x10.
  ConsoleMemory[0x7FFF] = 0x55;
  ConsoleMemory[0x8000] = 0x66;
  Toolchain.AsmSymbolTable.Add("OLD", 1);
  Shell.RomSize = 0x1234;
  Toolchain.CompileMode = 1;
  Assemble({"LODI,R0 10"});
  EXPECT_EQ(ConsoleMemory[0x7FFF], 0);
  EXPECT_EQ(ConsoleMemory[0x8000], 0x66);
  EXPECT_EQ(Toolchain.AsmSymbolTable.Find("OLD"), -1);
  EXPECT_EQ(Memory(0, 2), (Bytes{0x04, 0x10}));   // hexadecimal: not a compile
  EXPECT_EQ(Shell.RomSize, 2);
}

}  // namespace
}  // namespace toolchain_test
