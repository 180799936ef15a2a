// The ROM export: single instructions as text, and a whole file against its
// golden copy (VARNOSS_REGENERATE=1 rewrites the golden file).
#include <cstdlib>

#include "early_emulator/rom_export.h"
#include "fixture.h"

namespace {

class VarnossRomExportTest : public VarnossTest {
 protected:
  // Decodes the one instruction at `at`. DisassembleOpcode takes its position from Cpu.IAR, and
  // memory is cleared first so that no operand byte of an earlier row is left behind.
  std::string Line(int at, const std::vector<int>& bytes, int* length = nullptr) {
    std::memset(ConsoleMemory, 0, sizeof ConsoleMemory);
    Load(at, bytes);
    Cpu.IAR = at;
    // Starts as a single space, which is also the text the table expects for the undefined opcodes
    // $10 and $C5.
    std::string text = " ";
    int n = 0;
    DisassembleOpcode(text, n);
    if (length != nullptr) *length = n;
    return text;
  }
};

TEST_F(VarnossRomExportTest, InstructionTexts) {
  struct Case {
    int at;
    std::vector<int> bytes;
    const char* text;
    // Bytes the instruction takes up. $C5 counts as 1, so the byte after it would be decoded as an
    // instruction of its own.
    int length;
  };
  // Relative targets count from the next instruction and stay in its 8 KB page: $7C is -4, so at 0
  // the sum 2 - 4 wraps to $1FFE, and at $2000 it gives $3FFE. In $F234 the top bit marks
  // indirection, the next two the plain index form, and the low 13 bits the address $1234.
  const std::vector<Case> cases = {
      {0, {0x05, 0x12}, "LODI,r1 $12", 2},
      {0, {0x0D, 0x12, 0x34}, "LODA,r1 $1234", 3},
      {0, {0x0D, 0xF2, 0x34}, "LODA,rz *$1234,r1", 3},
      {0, {0x0E, 0x32, 0x34}, "LODA,rz $1234,r2+", 3},
      {0, {0xCF, 0x52, 0x34}, "STRA,rz $1234,r3-", 3},
      {0, {0x0C, 0x60, 0x00}, "LODA,rz $0000,r0", 3},
      {0, {0x1F, 0x01, 0x23}, "BCTA,r3 $0123", 3},
      {0, {0x1F, 0x81, 0x23}, "BCTA,r3 *$0123", 3},
      {0x10, {0x1B, 0x6E}, "BCTR,r3 $0000", 2},
      {0, {0x1B, 0x7C}, "BCTR,r3 $1FFE", 2},        // round the page's start
      {0x2000, {0x1B, 0x7C}, "BCTR,r3 $3FFE", 2},
      {0x1FFE, {0x18, 0x01}, "BCTR,rz $0001", 2},       // round the page's end
      {0, {0x14}, "RETC,EQ", 1},
      {0, {0x15}, "RETC,GR", 1},
      {0, {0x16}, "RETC,LS", 1},
      {0, {0x17}, "RETC,UN", 1},
      {0, {0x37}, "RETE,r3", 1},
      {0, {0x40}, "HALT", 1},
      {0, {0x00}, "LODZ    rz", 1},
      {0, {0x22}, "EORZ r2", 1},
      {0, {0xC0}, "NOP", 1},
      {0, {0xBB, 0x70}, "ZBSR    $1FF0", 2},
      {0, {0x9B, 0x85}, "ZBRR    *$0005", 2},
      {0, {0x9F, 0x01, 0x00}, "BXA,R3  $0100", 3},
      {0, {0x12}, "SPSU RZ", 1},
      {0, {0x77, 0x08}, "PPSL    $08", 2},
      {0, {0xF5, 0x30}, "TMI,r1  $30", 2},
      {0, {0xD6, 0x07}, "WRTE r2 $07", 2},
      {0, {0x96}, "DAR    r2", 1},
      {0, {0x71}, "REDD,r1", 1},
      {0x20, {0xC9, 0x82}, "STRR,r1 *$0024", 2},
      {0, {0x10}, " ", 1},
      {0, {0xC5, 0x01}, " ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int length = 0;
    EXPECT_EQ(Line(c.at, c.bytes, &length), c.text);
    EXPECT_EQ(length, c.length);
  }
}

TEST_F(VarnossRomExportTest, WholeFileMatchesGolden) {
  // Seven instructions in 14 bytes, among them the undefined $10 at offset 2. The last branch goes
  // back 14 from address 14, to 0.
  Load(0, {0x05, 0x12, 0x10, 0x0D, 0x12, 0x34, 0x3F, 0x00, 0x10, 0x17, 0xBB, 0x70, 0x1B, 0x72});
  // Set by hand because Load writes memory only.
  Shell.RomSize = 14;
  const std::string text = RomAsmText();
  const std::string golden = std::string(TEST_DATA_DIR) + "/export_golden.asm";
  // Rewriting happens before the file is read, so a regenerating run compares the text with itself
  // and passes; the new golden file has to be looked over separately.
  if (std::getenv("VARNOSS_REGENERATE") != nullptr) WriteText(golden, text);
  const auto expected = ReadBytes(golden);
  EXPECT_EQ(text, std::string(expected.begin(), expected.end()));
  // The listing walks the ROM with Cpu.IAR itself and leaves it just past the last byte.
  EXPECT_EQ(Cpu.IAR, 14);
}

TEST_F(VarnossRomExportTest, EmptyRomGivesOneLine) {
  Shell.RomSize = 0;
  const std::string text = RomAsmText();
  // The listing raises a size of 0 to 1, so the zero byte at address 0 is listed as LODZ.
  EXPECT_EQ(Shell.RomSize, 1);
  EXPECT_NE(text.find("        org     00000h\r\n;\r\n        LODZ    rz\r\n;\r\n        end\r\n"),
            std::string::npos);
}

TEST_F(VarnossRomExportTest, ExportAsksWritesAndResets) {
  Load(0, {0x40});
  Shell.RomSize = 1;
  // Handed out one per dialog, in order. The empty answer stands for a cancel, "out" gains ".asm",
  // and "again.ASM" keeps its name because the extension is matched without regard to case.
  fakes.dialogs.answers = {"", Path("out"), Path("again.ASM")};
  Cpu.IAR = 0x55;
  ExportRomAsm();   // cancelled
  EXPECT_EQ(Cpu.IAR, 0x55);
  ExportRomAsm();
  // A finished export puts the IAR back to 0, whereas the cancelled one above left it at 0x55.
  EXPECT_EQ(Cpu.IAR, 0);
  const auto bytes = ReadBytes(Path("out.asm"));
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("        HALT\r\n"), std::string::npos);
  ExportRomAsm();
  EXPECT_TRUE(std::filesystem::exists(Path("again.ASM")));
  EXPECT_EQ(fakes.dialogs.requests[0].title, "Save - Disassemble ROM to ASM file");
  EXPECT_EQ(fakes.dialogs.requests[0].filters, "(*.ASM) Assembler source file:asm");
}

}  // namespace
