// ROM-to-source writer: the line of every instruction form, labels, the
// header, block comments, the save dialog, and round trips: written source
// assembles back to the same ROM bytes.
#include <random>

#include "toolchain/disassembler.h"
#include "toolchain/tests/fixture.h"

namespace toolchain_test {
namespace {

class ToolchainWriterTest : public ToolchainTest {
 protected:
  // Splits at CR LF only, so a lone LF stays inside its line and fails the comparison. What
  // follows the last CR LF must be empty: start equals the text's size when the file ends in a
  // line break.
  static std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
      lines.push_back(text.substr(start, at - start));
    EXPECT_EQ(start, text.size()) << "text ends in CR LF";
    return lines;
  }

  // The instruction and label lines of the written source.
  static std::vector<std::string> BodyLines(const std::string& text) {
    std::vector<std::string> lines = SplitCrLf(text);
    const auto org = std::find(lines.begin(), lines.end(), "                ORG     $0000");
    EXPECT_NE(org, lines.end());
    // Drops the ORG line and the ; after it in front, and ;, END and ; at the end.
    return {org + 2, lines.end() - 3};
  }

  // Writes the ROM as source, assembles it and compares the bytes.
  void RoundTrip(const std::vector<uint8_t>& image, const std::string& name) {
    // The writer's text goes through a file into the assembler and must give the image back at the
    // same size. The image is held outside console memory, since the assembly writes over the ROM.
    SetUp();
    LoadRom(image);
    const std::string text = WriteRomSource("rom.asm");
    LoadAsmSource(WriteFile("rom.asm", text));
    AssembleSource();
    EXPECT_EQ(Messages(), std::vector<std::string>{}) << name;
    EXPECT_EQ(Shell.RomSize, static_cast<int>(image.size())) << name;
    const std::vector<uint8_t> back = RomBytes(static_cast<int>(image.size()));
    // Stops at the first difference: one line of the wrong length shifts the bytes after it, and
    // listing them would hide the cause.
    for (size_t k = 0; k < image.size(); ++k)
      if (back[k] != image[k]) {
        ADD_FAILURE() << name << ": offset $" << toolchain::Hex(static_cast<int>(k), 4) << " is $"
                      << toolchain::Hex(back[k], 2) << ", expected $" << toolchain::Hex(image[k], 2);
        break;
      }
    TearDown();
  }
};

const std::string kIndent(16, ' ');

struct LineCase {
  Bytes bytes;
  std::vector<std::string> lines;   // without the indent; label lines start with "L"
};

// Direct branches other than ZBRR and ZBSR name their target as L plus the address, which the
// assembler also reads as a number, so a target outside the ROM needs no label line. A target
// where a written line starts gets one: BRNR at $0000 with 0x7E jumps to 2 - 2 = $0000. The byte
// after RETC,UN gets one as well. Data operands keep the $ form: SUBR with 5 gives 2 + 5 = $0007.
// The golden test joins these rows in order, so adding or moving one changes its file.
const std::vector<LineCase> kLineCases = {
    {{0x05, 0x12}, {"LODI,R1 $12"}},
    {{0x0D, 0x32, 0x34}, {"LODA,R0 $1234,R1+"}},
    {{0x0E, 0x52, 0x34}, {"LODA,R0 $1234,R2-"}},
    {{0x0F, 0x72, 0x34}, {"LODA,R0 $1234,R3"}},
    {{0x0D, 0x92, 0x34}, {"LODA,R1 *$1234"}},
    {{0xCF, 0x18, 0xD0}, {"STRA,R3 $18D0"}},
    {{0xEC, 0x18, 0xD0}, {"COMA,R0 $18D0"}},
    {{0x2F, 0x19, 0xF9}, {"EORA,R3 $19F9"}},
    {{0x01}, {"LODZ    R1"}},
    {{0x43}, {"ANDZ    R3"}},
    {{0x40}, {"HALT"}},
    {{0xC0}, {"NOP"}},
    {{0xC2}, {"STRZ    R2"}},
    {{0xE7, 0x0A}, {"COMI,R3 $0A"}},
    {{0x84, 0x01}, {"ADDI,R0 $01"}},
    {{0x08, 0x7E}, {"LODR,R0 $0000"}},
    {{0x08, 0xFE}, {"LODR,R0 *$0000"}},
    {{0xA9, 0x05}, {"SUBR,R1 $0007"}},
    {{0x1B, 0x0E}, {"BCTR,UN L0010"}},
    {{0x1B, 0x7C}, {"BCTR,UN L1FFE"}},        // kept inside the 8 KB page
    {{0x1B, 0x8E}, {"BCTR,UN *$0010"}},
    {{0x59, 0x7E}, {"L0000:", "BRNR,R1 L0000"}},
    {{0xF9, 0x7E}, {"L0000:", "BDRR,R1 L0000"}},
    {{0xB9, 0x7E}, {"L0000:", "BSFR,GT L0000"}},
    {{0x3A, 0x10}, {"BSTR,LT L0012"}},
    {{0x1F, 0x92, 0x34}, {"BCTA,UN *$1234"}},
    {{0x1C, 0x52, 0x34}, {"BCTA,EQ L5234"}},
    {{0x9E, 0x00, 0x00}, {"L0000:", "BCFA,LT L0000"}},
    {{0xDE, 0x01, 0x00}, {"BIRA,R2 L0100"}},
    {{0x7C, 0x08, 0x00}, {"BSNA,R0 L0800"}},
    {{0xBB, 0x70}, {"ZBSR    $1FF0"}},
    {{0x9B, 0xBF}, {"ZBRR    *$003F"}},
    {{0x9F, 0x12, 0x34}, {"BXA,R3  L1234"}},
    {{0xBF, 0x12, 0x34}, {"BSXA,R3 L1234"}},
    {{0x12}, {"SPSU    R0"}},
    {{0x13}, {"SPSL    R0"}},
    {{0x31}, {"REDC,R1"}},
    {{0x52}, {"RRR,R2"}},
    {{0x73}, {"REDD,R3"}},
    {{0x92}, {"LPSU"}},
    {{0x93}, {"LPSL"}},
    {{0xB1}, {"WRTC,R1"}},
    {{0xD2}, {"RRL,R2"}},
    {{0xF3}, {"WRTD,R3"}},
    {{0x16}, {"RETC,LT"}},
    {{0x17, 0x40}, {"RETC,UN", "L0001:", "HALT"}},
    {{0x37}, {"RETE,UN"}},
    {{0x55, 0x10}, {"REDE,R1 $10"}},
    {{0x74, 0x40}, {"CPSU    $40"}},
    {{0x75, 0x02}, {"CPSL    $02"}},
    {{0x76, 0x40}, {"PPSU    $40"}},
    {{0x77, 0x08}, {"PPSL    $08"}},
    {{0x95}, {"DAR    R1"}},
    {{0xB4, 0x80}, {"TPSU    $80"}},
    {{0xB5, 0x01}, {"TPSL    $01"}},
    {{0xD5, 0x20}, {"WRTE,R1 $20"}},
    {{0xF5, 0x30}, {"TMI,R1  $30"}},
    {{0x10}, {"DB      $10"}},
    {{0x11}, {"DB      $11"}},
    {{0x90}, {"DB      $90"}},
    {{0x91}, {"DB      $91"}},
    {{0xB6}, {"DB      $B6"}},
    {{0xB7}, {"DB      $B7"}},
    {{0xC5}, {"DB      $C5"}},
    // An instruction running past the end of the ROM is written as data.
    {{0x0C, 0x12}, {"DB      $0C", "SPSU    R0"}},
};

TEST_F(ToolchainWriterTest, InstructionLines) {
  for (const LineCase& c : kLineCases) {
    SetUp();
    std::vector<uint8_t> image(c.bytes.begin(), c.bytes.end());
    LoadRom(image);
    std::vector<std::string> expected;
    // LODI and other mnemonics start with L as well, so the closing colon decides what is a label
    // line, which stands at the left edge.
    for (const std::string& l : c.lines) expected.push_back(l[0] == 'L' && l.back() == ':' ? l : kIndent + l);
    EXPECT_EQ(BodyLines(WriteRomSource("t.asm")), expected) << c.lines.back();
    TearDown();
  }
}

TEST_F(ToolchainWriterTest, WholeFile) {
  // The checksum is the plain sum of the bytes: 0x05 + 0x12 + 0x1B + 0x7C + 0xFF = 0x01AD. BCTR at
  // $0002 counts from $0004, and 0x7C is -4, so it returns to L0000. The last byte begins a
  // three-byte instruction with no room for operands and becomes DB.
  LoadRom({0x05, 0x12, 0x1B, 0x7C, 0xFF});
  EXPECT_EQ(WriteRomSource("game.asm"),
            ";\r\n"
            ";Disassembled by Rendlow\r\n"
            ";\r\n"
            ";   FILE: game.asm\r\n"
            ";   FILE SIZE: 5 BYTES\r\n"
            ";   CHECKSUM: $01AD\r\n"
            ";   CPU: SIGNETICS 2650\r\n"
            ";   DATE: 15 Jan 2024\r\n"
            ";\r\n"
            ";\r\n"
            "Z               EQU  0\r\n"
            "EQ              EQU  Z\r\n"
            "P               EQU  1\r\n"
            "GT              EQU  P\r\n"
            "N               EQU  2\r\n"
            "LT              EQU  N\r\n"
            "UN              EQU  3\r\n"
            ";\r\n"
            ";\r\n"
            "                ORG     $0000\r\n"
            ";\r\n"
            "L0000:\r\n"
            "                LODI,R1 $12\r\n"
            "                BCTR,UN L0000\r\n"
            "                DB      $FF\r\n"
            ";\r\n"
            "                END\r\n"
            ";\r\n");
}

// The written source of a ROM made of every case above, compared whole with
// tests/data/writer_sample.asm. Set TOOLCHAIN_UPDATE_GOLDEN=1 to rewrite the
// file after a deliberate change.
TEST_F(ToolchainWriterTest, GoldenFile) {
  std::vector<uint8_t> image;
  for (const LineCase& c : kLineCases) image.insert(image.end(), c.bytes.begin(), c.bytes.end());
  // The image then ends with 0x0C alone, a three-byte opcode without operands.
  image.pop_back();   // the last case's truncated instruction stays truncated
  LoadRom(image);
  const std::string text = WriteRomSource("sample.asm");
  const std::string golden = std::string(TEST_DATA_DIR) + "/writer_sample.asm";
  // In update mode the file is rewritten and closed at the end of this statement, before it is
  // read back, so the comparison then holds by itself and the round trip is the check that
  // remains. Binary mode keeps the CR LF line ends as written.
  if (std::getenv("TOOLCHAIN_UPDATE_GOLDEN") != nullptr)
    std::ofstream(golden, std::ios::binary) << text;
  std::ifstream in(golden, std::ios::binary);
  const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, expected);
  RoundTrip(image, "golden sample");
}

TEST_F(ToolchainWriterTest, LabelsAndBlockComments) {
  std::vector<uint8_t> image(0x1000, 0xC0);   // NOPs
  image[0] = 0x1F;
  image[1] = 0x01;
  image[2] = 0x00;                            // BCTA,UN $0100
  LoadRom(image);
  std::vector<std::string> lines = BodyLines(WriteRomSource("a.asm"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "L0100:"), 1);
  // Nothing branches to $0000, so it gets no label.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "L0000:"), 0);
  // Lines 0-2 hold $0000-$00FF (BCTA and 253 NOPs); the label comes next.
  EXPECT_EQ(lines[254], "L0100:");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), ";----Start of Next 4K ROM block----"), 0);
  // One-byte instructions fill the block to its last byte.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kIndent + "DB      $C0"), 0);
  EXPECT_EQ(lines.back(), kIndent + "NOP");
  // A three-byte instruction at $0FFE would cross the block's end: data.
  image[0x0FFE] = 0x0C;
  LoadRom(image);
  lines = BodyLines(WriteRomSource("a.asm"));
  // LODA at $0FFE would need $0FFE to $1000, so its opcode is written as data and the byte at
  // $0FFF is decoded anew as NOP.
  EXPECT_EQ(lines[lines.size() - 2], kIndent + "DB      $0C");
  EXPECT_EQ(lines.back(), kIndent + "NOP");
  image[0x0FFE] = 0xC0;

  // The resize appends 0x1000 HALTs and leaves the first block's NOPs, so the instructions around
  // the block comment tell the two blocks apart.
  image.resize(0x2000, 0x40);                 // second block of HALTs
  LoadRom(image);
  lines = BodyLines(WriteRomSource("b.asm"));
  const auto comment = std::find(lines.begin(), lines.end(), ";----Start of Next 4K ROM block----");
  ASSERT_NE(comment, lines.end());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), ";----Start of Next 4K ROM block----"), 1);
  EXPECT_EQ(*(comment - 3), kIndent + "NOP");
  EXPECT_EQ(*(comment - 2), ";");
  EXPECT_EQ(*(comment + 1), ";");
  EXPECT_EQ(*(comment + 2), kIndent + "HALT");
}

TEST_F(ToolchainWriterTest, SaveDialog) {
  LoadRom({0xC0, 0xC0});
  LogMessage("before");
  // An empty answer is a cancelled dialog. The log must still hold just the one line written
  // above, so no reset followed.
  fakes.dialogs.answers.push_back("");
  DisassembleRomToAsm();
  ASSERT_EQ(fakes.dialogs.requests.size(), 1u);
  EXPECT_TRUE(fakes.dialogs.requests[0].save);
  EXPECT_EQ(fakes.dialogs.requests[0].title, "Disassemble ROM: Enter file name");
  EXPECT_EQ(fakes.dialogs.requests[0].filters, "(*.ASM) Assembler source file:asm");
  EXPECT_EQ(LogLines.Count, 1);   // cancelled: nothing else happens

  // A name without extension gets .asm; one ending in .ASM is kept as typed. The check after the
  // loop makes sure no second extension is added.
  for (const std::string name : {"out", "OUT.ASM"}) {
    fakes.dialogs.answers.push_back((dir / name).string());
    // A value other than 0 is set so that the reset is visible in the check below.
    Cpu.IAR = 0x1234;
    DisassembleRomToAsm();
    const std::string file = name == "out" ? "out.asm" : "OUT.ASM";
    std::ifstream in(dir / file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(";   FILE: " + file + "\r\n"), std::string::npos);
    EXPECT_NE(text.find(kIndent + "NOP\r\n"), std::string::npos);
    EXPECT_EQ(Cpu.IAR, 0);   // the console was reset
    EXPECT_EQ(LogLines.Lines[0].substr(0, 38), "OK: Arcadia 2001 console RESET applied");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "OUT.ASM.asm"));

  // The name is what follows the last slash of either kind; a path without one gives an empty
  // string.
  EXPECT_EQ(SourceFileName("C:\\roms\\game.asm"), "game.asm");
  EXPECT_EQ(SourceFileName("/home/me/roms/game.asm"), "game.asm");
  EXPECT_EQ(SourceFileName("roms\\sub/game.asm"), "game.asm");
  EXPECT_EQ(SourceFileName("game.asm"), "");
}

TEST_F(ToolchainWriterTest, RoundTrips) {
  std::mt19937 random(20240115);
  auto random_image = [&](size_t size) {
    std::vector<uint8_t> image(size);
    for (uint8_t& b : image) b = static_cast<uint8_t>(random() & 0xFF);
    return image;
  };
  // The sizes cover part of a block, full blocks and 0x2001, which ends one byte into the third
  // block. The fixed seed keeps the random bytes the same on each run.
  for (size_t size : {0x800u, 0x1000u, 0x2000u, 0x3000u, 0x4000u, 0x0BB9u, 0x2001u})
    for (int seed = 0; seed < 3; ++seed) RoundTrip(random_image(size), "random " + std::to_string(size));

  // Every opcode with operands that set the indirect and index bits.
  std::vector<uint8_t> opcodes;
  for (int op = 0; op < 256; ++op)
    for (int b : {op, 0xFF, 0xFF, op, 0x80, 0x00, op, 0x3F, 0x7F})
      opcodes.push_back(static_cast<uint8_t>(b));
  // 256 opcodes with nine bytes each fill 0x900 bytes; the rest is padded with 0. After an opcode
  // shorter than three bytes the remaining operand bytes are decoded as instructions of their own.
  opcodes.resize(0x2000, 0x00);
  RoundTrip(opcodes, "opcodes");
  RoundTrip(std::vector<uint8_t>(0x1000, 0x00), "zeros");
  RoundTrip(std::vector<uint8_t>(0x2000, 0xFF), "ones");
  std::vector<uint8_t> counting(0x4000);
  for (size_t k = 0; k < counting.size(); ++k) counting[k] = static_cast<uint8_t>(k);
  RoundTrip(counting, "counting");
  // Branches right at the block ends.
  std::vector<uint8_t> edges(0x2000, 0xC0);
  // The three 0x1F bytes before a block's end read as one BCTA,UN to $1F1F that ends on the last
  // byte. These are image offsets, so 0x1FFF lies at $2FFF.
  for (size_t at : {0x0FFDu, 0x0FFEu, 0x0FFFu, 0x1FFDu, 0x1FFEu, 0x1FFFu}) edges[at] = 0x1F;
  RoundTrip(edges, "block ends");
}

TEST_F(ToolchainWriterTest, RoundTripOfCompiledCode) {
  Compile({"a=0", "repeat", "a=a+1", "if a>5 {", "setscreencolorblue", "}", "until a=100",
           ".loop", "b=b+a-1", "gosub sound", "goto loop", ".sound", "setsoundpitch b",
           "setsoundon", "return"});
  ASSERT_EQ(Messages(), std::vector<std::string>{});
  // RomBytes copies the compiled block before RoundTrip restarts the fixture and loads it as a ROM
  // of 0x1000 bytes.
  RoundTrip(RomBytes(0x1000), "compiled");
}

}  // namespace
}  // namespace toolchain_test
