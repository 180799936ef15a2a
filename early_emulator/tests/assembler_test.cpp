// The early assembler: lines to bytes, values, labels and equates, the image
// file and its one message.
#include "early_emulator/assembler.h"
#include "fixture.h"

namespace {

// Assemble runs a source through reading and assembling without any file, then returns the bytes
// from $0000 as ints, which compare directly with the brace lists of the cases.
class VarnossAssemblerTest : public VarnossTest {
 protected:
  std::vector<int> Assemble(const std::string& source) {
    ReadAsmSource(source);
    const int size = AssembleAsmLines();
    return std::vector<int>(ConsoleMemory, ConsoleMemory + size);
  }
};

TEST_F(VarnossAssemblerTest, LinesToBytes) {
  struct Case {
    const char* source;
    std::vector<int> bytes;
  };
  // Bare numbers are hexadecimal, an empty DB field is 0 and a trailing comma adds nothing. In $0D
  // $B2 $34 the register field holds index register 1, and $B2 is $80 for indirect, $20 for
  // counting up and $12 of the address. The BCTR at $0001 back to $0000 needs 0 - (1 + 2) = -3,
  // stored in seven bits as $7D. END does not stop the assembly: the NOP after it is still coded.
  const std::vector<Case> cases = {
      {"LODI,R1 10H", {0x05, 0x10}},
      {"lodi,r1 $10", {0x05, 0x10}},
      {"LODI,R1 10 ; sixteen", {0x05, 0x10}},
      {"DB 1,2,0FFH", {0x01, 0x02, 0xFF}},
      {"DB 5", {0x05}},
      {"DB 1,,2", {0x01, 0x00, 0x02}},
      {"DB 1,2,", {0x01, 0x02}},
      {"DW 1234H", {0x12, 0x34}},
      {"DW 1,2", {0x00, 0x01, 0x00, 0x02}},
      {"LODA,R0 *1234H,R1+", {0x0D, 0xB2, 0x34}},
      {"LODA,R0 1234H,R2-", {0x0E, 0x52, 0x34}},
      {"LODA,R0 1234H,R3", {0x0F, 0x72, 0x34}},
      {"LODA,R2 1234H", {0x0E, 0x12, 0x34}},
      {"BCTA,UN 0123H", {0x1F, 0x01, 0x23}},
      {"BCTA,GR 0123H", {0x1D, 0x01, 0x23}},
      {"BCTA,LS 0123H", {0x1E, 0x01, 0x23}},
      {"BCTA,EQ *0123H", {0x1C, 0x81, 0x23}},
      {"STRA,R5 1800H", {0xCE, 0x18, 0x00}},
      {"ZBSR 1FF0H", {0xBB, 0x70}},
      {"BXA,R3 100H", {0x9F, 0x01, 0x00}},
      // A data address keeps to its 13 bits within the page, a branch target to
      // its 15: the page bits never reach the index control or the indirect bit.
      {"LODA,R0 2100H", {0x0C, 0x01, 0x00}},
      {"STRA,R1 7FFFH,R2+", {0xCE, 0x3F, 0xFF}},
      {"BCTA,UN 7FFFH", {0x1F, 0x7F, 0xFF}},
      {"RETC,UN", {0x17}},
      {"HALT", {0x40}},
      {"STRAT:\nNOP", {0xC0}},
      {"NOTHING HERE\nEND\nNOP", {0xC0}},
      {"X EQU 42\nLODI,R0 X", {0x04, 0x42}},
      // The condition equates are skipped: EQ reads as the digits E and Q.
      {"Z EQU 0\nEQ EQU Z\nLODI,R0 EQ", {0x04, 0xE0}},
      {"LOOP:\nNOP\nBCTR,UN LOOP", {0xC0, 0x1B, 0x7D}},
      {"BCTR,UN FWD\nNOP\nFWD:", {0x1B, 0x01, 0xC0}},
      // GT is no condition here: the field is 0 and the operand reads "GTX".
      {"X:\nBCTR,GT X", {0x18, 0x7E}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::memset(ConsoleMemory, 0, sizeof ConsoleMemory);
    EXPECT_EQ(Assemble(c.source), c.bytes);
  }
}

// The branch stands at $10 and counts from $12, so the displacement is -18, or $6E in seven bits.
TEST_F(VarnossAssemblerTest, RelativeBranchBackFromSixteen) {
  std::string source = "LOOP:\n";
  for (int i = 0; i < 16; ++i) source += "NOP\n";
  source += "BCTR,UN LOOP\n";
  const auto bytes = Assemble(source);
  ASSERT_EQ(bytes.size(), 18u);
  EXPECT_EQ(bytes[16], 0x1B);
  EXPECT_EQ(bytes[17], 0x6E);
}

// Digits are read in base 16 whatever marks stand with them: "%101" is $101, and a text without
// digits is 0.
TEST_F(VarnossAssemblerTest, ParseAsmValue) {
  struct Case {
    const char* text;
    int value;
  };
  for (const Case& c : std::vector<Case>{{"10", 0x10}, {"10H", 0x10}, {"$10", 0x10}, {"", 0},
                                         {"$", 0}, {"FFFF", 0xFFFF}, {",12", 0x120},
                                         {"%101", 0x101}, {"G", 0}, {"0FFH", 0xFF}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseAsmValue(c.text), c.value);
  }
  EXPECT_EQ(ParseAsmValue(std::string(200, 'F')) & ~0xFFFF, 0);   // long text: no overflow
}

// The equate's value 5 is passed over; were it used, the second byte would be $05.
TEST_F(VarnossAssemblerTest, NamesEndingInHAreReadAsDigits) {
  // "PATH" loses its H and reads as P, A, T: $0A0.
  EXPECT_EQ(Assemble("PATH EQU 5\nLODI,R0 PATH"), (std::vector<int>{0x04, 0xA0}));
}

// A label kept from the first source would send the branch to $0002 instead of $0000.
TEST_F(VarnossAssemblerTest, SecondFileTakesItsOwnLabels) {
  Assemble("NOP\nNOP\nHERE:\nBCTA,UN HERE");
  EXPECT_EQ(Assemble("HERE:\nBCTA,UN HERE"), (std::vector<int>{0x1F, 0x00, 0x00}));
}

// 5,000 bytes reach past the first 4 KB, which tells the two placements apart: the last byte,
// offset $1387, would sit at $2387 if placed in blocks.
TEST_F(VarnossAssemblerTest, FileWritesImageBesideSource) {
  std::string source;
  for (int i = 0; i < 1000; ++i) source += "DB 1,2,3,4,5\n";
  WriteText(Path("GAME.ASM"), source);
  AssembleAsmFile(Path("GAME.ASM"));
  const auto image = ReadBytes(Path("GAME.bin"));
  ASSERT_EQ(image.size(), 5000u);
  EXPECT_EQ(image[4999], 5);
  EXPECT_EQ(ConsoleMemory[0x1387], 5);   // linear: the last bytes sit at $1000-$1387
  EXPECT_EQ(Shell.RomSize, 5000);
  EXPECT_TRUE(fakes.dialogs.messages.empty());
}

// Comments, an equate and a blank line give no bytes, and that counts as a failure that leaves
// console memory alone; a missing source file brings up a message too.
TEST_F(VarnossAssemblerTest, NothingAssembledShowsTheMessage) {
  WriteText(Path("empty.asm"), "; only comments\nX EQU 5\n\n");
  ConsoleMemory[0] = 0x77;
  AssembleAsmFile(Path("empty.asm"));
  ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
  EXPECT_EQ(fakes.dialogs.messages[0].text, "ERROR - Cannot Assemble file!");
  EXPECT_FALSE(std::filesystem::exists(Path("empty.bin")));
  EXPECT_EQ(ConsoleMemory[0], 0x77);
  AssembleAsmFile(Path("missing.asm"));
  EXPECT_EQ(fakes.dialogs.messages.size(), 2u);
}

// Each limit stops the assembly with its message: no image is written (an
// old one stays) and console memory keeps what it held. Just inside each
// limit the file assembles.
TEST_F(VarnossAssemblerTest, LimitsAreReported) {
  auto repeat = [](const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
  };
  auto labels = [](int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "L" + std::to_string(i) + ":\nNOP\n";
    return out;
  };
  const std::string fill = "DB 0" + repeat(",0", 255) + "\n";   // 256 bytes
  const std::string longName(32, 'Q');
  struct Case {
    const char* name;
    std::string source;
    const char* error;   // "" when it assembles
  };
  // A displacement runs from -64 to 63, counted from the byte after the two-byte branch. At $0000
  // the farthest target is 2 + 63 = $41; the second branch, at $66, reaches back to $68 - 64 =
  // $28. The page-zero forms count from 0: $3F forward, $1FC0 backward.
  const std::vector<Case> cases = {
      {"65,535 lines", repeat("NOP\n", 65535), ""},
      {"65,536 lines", repeat("NOP\n", 65536) + "\n; the end\n", "More than 65535 lines."},
      {"8,191 labels", labels(8191) + "BCTA,UN L8190\n", ""},
      {"labels past 8,191", labels(9000) + "BCTA,UN L8999\n",
       "More than 8191 labels and equates, line 16383."},
      {"equates count as well", labels(8190) + "X EQU 1\nY EQU 2\n",
       "More than 8191 labels and equates, line 16382."},
      {"bytes up to $FFFF", repeat(fill, 256), ""},
      {"bytes past $FFFF", repeat(fill, 256) + "NOP\nNOP\n", "Code runs past $FFFF, line 257."},
      {"an instruction across $FFFF", repeat(fill, 255) + "DB 0" + repeat(",0", 253) + "\nBCTA,UN 0\n",
       "Code runs past $FFFF, line 257."},
      {"number $FFFF", "DW 0FFFFH\n", ""},
      {"number past $FFFF", "\nNOP\nDW 0,12345\n", "Number larger than $FFFF, line 3."},
      {"equate past $FFFF", "BIG EQU 10000H\nLODA,R0 BIG\n", "Number larger than $FFFF, line 2."},
      {"31-character name", std::string(31, 'Q') + ":\nBCTA,UN " + std::string(31, 'Q') + "\n", ""},
      {"longer name", longName + ":\nBCTA,UN " + longName + "\n",
       "Operand longer than 31 characters, line 2."},
      {"relative reach", "BCTR,UN 41H\n" + repeat("NOP\n", 100) + "BCTR,UN 28H\n", ""},
      {"relative past reach", "BCTR,UN 42H\n", "Branch target out of reach, line 1."},
      {"relative back past reach", repeat("NOP\n", 100) + "BCTR,UN 23H\n", "Branch target out of reach, line 101."},
      {"page zero", "ZBRR 3FH\nZBSR 1FC0H\n", ""},
      {"page zero past reach", "ZBRR 40H\n", "Branch target out of reach, line 1."},
      {"branch address past $7FFF", "NOP\nBCTA,UN 8999H\n", "Address past $7FFF, line 2."},
      {"data address past $7FFF", "LODA,R0 *8000H,R1\n", "Address past $7FFF, line 1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Path("L.bin"));
    const std::vector<uint8_t> old = {0x11, 0x22, 0x33};
    // An old image stands there before each run, so a success must replace it and a failure must
    // leave it byte for byte.
    WriteBytes(Path("L.bin"), old);
    std::memset(ConsoleMemory, 0, sizeof ConsoleMemory);
    ConsoleMemory[0] = 0x77;
    fakes.dialogs.messages.clear();
    WriteText(Path("L.asm"), c.source);
    AssembleAsmFile(Path("L.asm"));
    if (*c.error == 0) {
      EXPECT_TRUE(fakes.dialogs.messages.empty());
      EXPECT_NE(ReadBytes(Path("L.bin")), old);
      continue;
    }
    ASSERT_EQ(fakes.dialogs.messages.size(), 1u);
    EXPECT_EQ(fakes.dialogs.messages[0].text, std::string("ERROR - Cannot Assemble file!  ") + c.error);
    EXPECT_EQ(ReadBytes(Path("L.bin")), old);
    EXPECT_EQ(ConsoleMemory[0], 0x77);
    EXPECT_EQ(ConsoleMemory[1], 0);
  }
}

}  // namespace

namespace {

// The fixed seed makes the same 200,000 bytes on each run, so a failure can be repeated.
TEST_F(VarnossAssemblerTest, GarbageSourceStaysInsideMemory) {
  std::string source;
  uint32_t seed = 12345;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 1103515245u + 12345u;
    // Bits 16-23 are used because the low bits of such a generator repeat after short cycles.
    const char c = static_cast<char>((seed >> 16) & 0xFF);
    source.push_back(c);
  }
  source += "\nLODA,R0 *" + std::string(500, 'F') + ",R3-\nDB " + std::string(3000, ',') + "\n";
  ASSERT_TRUE(ReadAsmSource(source));
  const int size = AssembleAsmLines();
  EXPECT_GE(size, 0);
  EXPECT_LE(size, 0x10000);
  // The garbage may assemble or fail; either is accepted, as long as size 0 and an error text come
  // together.
  EXPECT_EQ(size == 0, !EarlyAsm.Error.empty());
}

}  // namespace
