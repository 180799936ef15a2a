// The output writer: data groups, data symbols, long strings, the end of the
// address space, and the info comment's TABs.
#include <gtest/gtest.h>

#include "disassembler/output.h"
#include "support.h"

namespace {

using namespace pelto_test;

// Runs pelto -c2650 on `image` (with `symbols`, when not empty) and returns
// the output with the header cut off (everything before the first org).
std::string Disassemble(const std::string& image, const std::string& symbols,
                        std::vector<std::string> options) {
  TempDir dir;
  WriteFile(dir / "game.bin", image);
  if (!symbols.empty()) WriteFile(dir / "game.sym", symbols);
  options.insert(options.begin(), "-c2650");
  options.push_back(dir / "game.bin");
  RunResult run = RunInProcess(options);
  EXPECT_EQ(run.status, 0) << run.err;
  bool assembler = std::find(options.begin(), options.end(), "-a") != options.end();
  std::string output = ReadFile(dir / (assembler ? "game.asm" : "game.lst"));
  size_t org = output.find(assembler ? ";\n;\n\torg" : "\t\t\t\t;\n\t\t\t\t;\n\t\t\t\t\torg");
  return org == std::string::npos ? output : output.substr(org);
}

TEST(PeltoOutput, OneByteInstructionListing) {
  EXPECT_EQ(Disassemble("\xC0", "", {"-o0x0100"}),
            "\t\t\t\t;\n\t\t\t\t;\n\t\t\t\t\torg\t$0100\n\t\t\t\t;\n"
            "0100 : C0 \t\t\" \"\t\tnop\n");
}

TEST(PeltoOutput, DataGroups) {
  // Threaded from $F000 (retc,un), the eight bytes after it are unknown; a
  // symbol on the third of the last four splits their group.
  std::string image = std::string("\x17", 1) + "\x01\x02\x03\x04\x05\x06\x07\x08";
  EXPECT_EQ(Disassemble(image, "code 0xF000\nsymbol 0xF007 here\n", {"-a", "-t", "-o0xF000"}),
            ";\n;\n\torg\t$F000\n;\nLF000:\n\tretc,un\n;\n"
            "\tdb\t$01, $02, $03, $04\n\tdb\t$05, $06\nhere:\n\tdb\t$07, $08\n");
}

TEST(PeltoOutput, WordSymbolNamesItsTargets) {
  // A 4-byte word symbol whose first word is the address of a code label.
  std::string image = std::string("\x1F\x10\x00\x10\x00\x12\x34", 7);
  EXPECT_EQ(Disassemble(image, "word 0x1003 ptrs 2\n", {"-a", "-o0x1000"}),
            ";\n;\n\torg\t$1000\n;\nL1000:\n\tbcta,un\tL1000\n;\n"
            "ptrs:\n\tdw\tL1000\n\tdw\t$1234\n");
}

TEST(PeltoOutput, StringSymbols) {
  // The quote and backslash stay; other bytes outside $20-$7E are escaped.
  std::string image = std::string("A\"B\0\\", 5);
  EXPECT_EQ(Disassemble(image, "string 0xF000 s 5\n", {"-a", "-o0xF000"}),
            ";\n;\n\torg\t$F000\ns:\n\tdb\t\"A\"B\\x00\\\"\n");
}

TEST(PeltoOutput, LongStringsKeepEveryByte) {
  std::string text;
  for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>('a' + i % 26));
  // Assembler source: 256 bytes to a line, the rest on the next.
  std::string source = Disassemble(text, "string 0xF000 s 300\n", {"-a", "-o0xF000"});
  EXPECT_EQ(source, ";\n;\n\torg\t$F000\ns:\n\tdb\t\"" + text.substr(0, 256) + "\"\n\tdb\t\"" +
                        text.substr(256) + "\"\n");
  // Listing: one line with 256 characters of text, every byte in the columns.
  std::string listing = Disassemble(text, "string 0xF000 s 300\n", {"-o0xF000"});
  EXPECT_NE(listing.find("\tdb\t\"" + text.substr(0, 256) + "\"\n"), std::string::npos);
  listing = listing.substr(0, listing.find("\n;---"));   // without the appendix
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 3 + 1 + 1 + 74);
  EXPECT_NE(listing.find("       77 78 79 7A \t\"wxyz\"\n"), std::string::npos);
}

TEST(PeltoOutput, DataSymbolStopsAtTheEndOfTheFile) {
  EXPECT_EQ(Disassemble("\x01\x02", "byte 0xFFFF b 10\nword 0xFFFE w 1\n", {"-a"}),
            ";\n;\n\torg\t$FFFE\nw:\n\tdw\t$0102\n");
  EXPECT_EQ(Disassemble("\x01\x02", "byte 0xFFFE b 10\n", {"-a"}),
            ";\n;\n\torg\t$FFFE\nb:\n\tdb\t$01\n\tdb\t$02\n");
  EXPECT_EQ(Disassemble("\x01\x02", "word 0xFFFF w 1\n", {"-a"}),
            ";\n;\n\torg\t$FFFE\n;\n\tlodz,r1\n;\nw:\n\tdb\t$02\n");
}

TEST(PeltoOutput, LastInstructionOfTheAddressSpace) {
  // loda at $FFFE would need a byte at $10000: it is written as data.
  EXPECT_EQ(Disassemble(std::string("\xC0\x0C\x00", 3), "", {"-a"}),
            ";\n;\n\torg\t$FFFD\n;\n\tnop\n;\n\tdb\t$0C\n\tdb\t$00\n");
  EXPECT_EQ(Disassemble(std::string("\x0C\x00", 2), "", {}),
            "\t\t\t\t;\n\t\t\t\t;\n\t\t\t\t\torg\t$FFFE\n"
            "FFFE : 0C \t\t\" \"\t\tdb\t$0C\nFFFF : 00 \t\t\" \"\t\tdb\t$00\n");
}

TEST(PeltoOutput, SkippedRangesStartNewOrgBlocks) {
  EXPECT_EQ(Disassemble(std::string("\xC0\xC0\xC0\xC0", 4), "skip 0xF001 2\n", {"-a", "-o0xF000"}),
            ";\n;\n\torg\t$F000\n;\n\tnop\n;\n;\n\torg\t$F003\n;\n\tnop\n");
}

TEST(PeltoOutput, InfoTabCount) {
  EXPECT_EQ(InfoTabCount(""), 3);
  EXPECT_EQ(InfoTabCount("*X0020"), 2);
  EXPECT_EQ(InfoTabCount("*1234567"), 1);
  EXPECT_EQ(InfoTabCount("1234567"), 2);
}

}  // namespace
