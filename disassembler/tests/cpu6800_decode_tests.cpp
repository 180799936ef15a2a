// The 6800-family module: both tables' shape against the lists of undefined
// opcodes, operand texts, labels and threading, and the five processor names
// that share the module. The decode of every opcode is checked through crasm
// and dasm in cpu6800_oracle_tests.cpp.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "cpu6502_support.h"

namespace {

using namespace m68_test;

// Runs the same kinds of checks on two opcode tables, choosing the table by the processor name
// given to LoadBytes. Row therefore fetches through Pelto.processor, which that load has set, and
// must load again for each opcode and name. The table tests walk all 256 opcodes, the decode and
// threading tests use short images at fixed addresses, and the last test runs the whole program
// once per name and compares the listings. Pelto is shared state: each load replaces what the
// previous case left there.
OpcodeEntry Row(const char* cpu, uint8_t opcode) {
  LoadBytes(cpu, 0x0200, {opcode}, kClassUnknown);
  OpcodeEntry entry{};
  EXPECT_EQ(Pelto.processor.fetch(0x0200, entry), 0x0201u);
  return entry;
}

// Undefined opcodes and the length each row carries.
const std::map<int, int> kUndefined6800 = {
    {0x00, 1}, {0x02, 1}, {0x03, 1}, {0x04, 1}, {0x05, 1}, {0x12, 1}, {0x13, 1}, {0x14, 1},
    {0x15, 1}, {0x18, 1}, {0x1A, 1}, {0x1C, 1}, {0x1D, 1}, {0x1E, 1}, {0x1F, 1}, {0x21, 1},
    {0x38, 1}, {0x3A, 1}, {0x3C, 1}, {0x3D, 1}, {0x41, 1}, {0x42, 1}, {0x45, 1}, {0x4B, 1},
    {0x4E, 1}, {0x51, 1}, {0x52, 1}, {0x55, 1}, {0x5B, 1}, {0x5E, 1},
    {0x61, 2}, {0x62, 2}, {0x65, 2}, {0x6B, 2}, {0x83, 2}, {0x87, 2}, {0x93, 2}, {0x9D, 2},
    {0xA3, 2}, {0xC3, 2}, {0xC7, 2}, {0xCC, 2}, {0xCD, 2}, {0xD3, 2}, {0xDC, 2}, {0xE3, 2},
    {0xEC, 2}, {0xED, 2},
    {0x71, 3}, {0x72, 3}, {0x75, 3}, {0x7B, 3}, {0x8F, 3}, {0xB3, 3}, {0xCF, 3}, {0xDD, 3},
    {0xF3, 3}, {0xFC, 3}, {0xFD, 3},
};
// Against the 6800 list, 23 opcodes have become defined, among them $21 (brn), $9D (jsr) and $CC
// (ldd). $CD stays undefined but carries three bytes here and two there.
const std::map<int, int> kUndefined6801 = {
    {0x00, 1}, {0x02, 1}, {0x03, 1}, {0x12, 1}, {0x13, 1}, {0x14, 1}, {0x15, 1}, {0x18, 1},
    {0x1A, 1}, {0x1C, 1}, {0x1D, 1}, {0x1E, 1}, {0x1F, 1}, {0x41, 1}, {0x42, 1}, {0x45, 1},
    {0x4B, 1}, {0x4E, 1}, {0x51, 1}, {0x52, 1}, {0x55, 1}, {0x5B, 1}, {0x5E, 1},
    {0x61, 2}, {0x62, 2}, {0x65, 2}, {0x6B, 2}, {0x87, 2}, {0xC7, 2},
    {0x71, 3}, {0x72, 3}, {0x75, 3}, {0x7B, 3}, {0x8F, 3}, {0xCD, 3}, {0xCF, 3},
};

TEST(Cpu6800Table, UndefinedRowsLengthsAndFlags) {
  struct Table {
    const char* cpu;
    // A reference is enough because both maps live at namespace scope and outlast the table array.
    const std::map<int, int>& undefined;
    std::set<int> code;
  } tables[] = {
      {"6800", kUndefined6800, {0x6E, 0x7E, 0x8D, 0xAD, 0xBD}},
      {"6801", kUndefined6801, {0x6E, 0x7E, 0x8D, 0x9D, 0xAD, 0xBD}},
  };
  const std::set<int> flowEnds = {0x20, 0x39, 0x3B, 0x6E, 0x7E};   // bra, rts, rti, jmp
  for (const Table& table : tables) {
    std::set<int> code = table.code;
    // brn never branches, so $21 must lack kCodeOperand even in the 6801 table, where it is
    // defined.
    for (int branch = 0x22; branch <= 0x2F; ++branch) code.insert(branch);   // not brn $21
    code.insert(0x20);
    int undefined = 0;
    for (int opcode = 0; opcode < 256; ++opcode) {
      SCOPED_TRACE(testing::Message() << table.cpu << " opcode $" << std::hex << opcode);
      OpcodeEntry entry = Row(table.cpu, static_cast<uint8_t>(opcode));
      auto listed = table.undefined.find(opcode);
      // This has to be an ASSERT: the block below reads listed->second, which is valid only if an
      // opcode with zero flags was found in the list.
      ASSERT_EQ(entry.flags == 0, listed != table.undefined.end()) << entry.mnemonic;
      if (entry.flags == 0) {
        ++undefined;
        EXPECT_STREQ(entry.mnemonic, "???");
        // Unlike the 6502 rows, undefined rows here differ in length. The length sets how many
        // bytes the invalid instruction note shows, as the Notes test below expects.
        EXPECT_EQ(entry.length, listed->second);
        continue;
      }
      EXPECT_EQ(entry.operandFormat, nullptr);
      EXPECT_EQ((entry.flags & kCodeOperand) != 0, code.count(opcode) == 1);
      // bsr, jsr and the conditional branches carry a code operand but do not end the flow, while
      // rts and rti end it without having an operand.
      EXPECT_EQ((entry.flags & kFlowEnds) != 0, flowEnds.count(opcode) == 1);
      static const std::map<int, int> kLength = {
          {kKindImplied, 1}, {kKindRelative, 2}, {kKindIndexed, 2}, {kKindAbsolute, 3},
          {kKindDirect, 2}, {kKindImmediate, 2}, {kKindImmediate16, 3}};
      // Stops at an unlisted kind, since at() on the next line would throw for it.
      ASSERT_EQ(kLength.count(KindOf(entry)), 1u) << KindOf(entry);
      EXPECT_EQ(entry.length, kLength.at(KindOf(entry)));
    }
    // The loop has matched each opcode with the list, so the counts can differ only if the list
    // holds a key outside 0 to 255.
    EXPECT_EQ(undefined, static_cast<int>(table.undefined.size()));
  }
}

TEST(Cpu6800Table, SixteenBitImmediates) {
  std::set<std::string> words6800, words6801;
  for (int opcode = 0; opcode < 256; ++opcode) {
    OpcodeEntry entry = Row("6800", static_cast<uint8_t>(opcode));
    if (KindOf(entry) == kKindImmediate16) words6800.insert(entry.mnemonic);
    entry = Row("6801", static_cast<uint8_t>(opcode));
    if (KindOf(entry) == kKindImmediate16) words6801.insert(entry.mnemonic);
  }
  EXPECT_EQ(words6800, (std::set<std::string>{"cpx", "lds", "ldx"}));
  EXPECT_EQ(words6801, (std::set<std::string>{"cpx", "lds", "ldx", "subd", "addd", "ldd"}));
}

struct DecodeCase {
  const char* cpu;
  std::vector<uint8_t> bytes;   // at $0300, loaded as code, label pass run
  const char* mnemonic;
  const char* operand;
  // Null means that the decoder adds no remark. In these cases only the indexed jmp and jsr get
  // one, since their target depends on the x register.
  const char* info;
};

// Words are stored high byte first, so $CE $12 $34 loads $1234. An index offset is unsigned and
// stays a number: $FF gives $FF,x. Branches count from the end of the instruction, so bsr with $7F
// reaches $0302 + $7F = $0381. The brn target gets a code name, L0312, although its row has no
// kCodeOperand flag.
const DecodeCase kCases[] = {
    {"6800", {0x4F}, "clra", "", nullptr},
    {"6800", {0x86, 0x41}, "ldaa", "#$41", nullptr},
    {"6800", {0xCE, 0x12, 0x34}, "ldx", "#$1234", nullptr},
    {"6800", {0x96, 0x12}, "ldaa", "X0012", nullptr},
    {"6800", {0xF7, 0x20, 0x00}, "stab", "X2000", nullptr},
    {"6800", {0xA6, 0xFF}, "ldaa", "$FF,x", nullptr},
    {"6800", {0x6E, 0x10}, "jmp", "$10,x", "index jump"},
    {"6800", {0xAD, 0x00}, "jsr", "$00,x", "index jump"},
    {"6800", {0xBD, 0x90, 0x00}, "jsr", "L9000", nullptr},
    {"6800", {0x7E, 0x03, 0x00}, "jmp", "L0300", nullptr},
    {"6800", {0x26, 0xFE}, "bne", "L0300", nullptr},
    {"6800", {0x8D, 0x7F}, "bsr", "L0381", nullptr},
    {"6801", {0x9D, 0x80}, "jsr", "L0080", nullptr},
    {"6801", {0xCC, 0xBE, 0xEF}, "ldd", "#$BEEF", nullptr},
    {"6801", {0xDD, 0x40}, "std", "X0040", nullptr},
    {"6801", {0x21, 0x10}, "brn", "L0312", nullptr},
    {"6801", {0x05}, "asld", "", nullptr},
};

TEST(Cpu6800Decode, OperandTexts) {
  for (const DecodeCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.cpu << " " << c.mnemonic << " " << c.operand);
    LoadBytes(c.cpu, 0x0300, c.bytes);
    Decoded decoded = Decode(0x0300);
    EXPECT_EQ(decoded.text.mnemonic, c.mnemonic);
    EXPECT_EQ(decoded.text.operand, c.operand);
    EXPECT_STREQ(decoded.text.info ? decoded.text.info : "(none)", c.info ? c.info : "(none)");
  }
}

TEST(Cpu6800Threading, Notes) {
  // Cases whose first instruction lets the path go on, such as jsr, need a closing $39 (rts) so
  // that it does not run off the image and add a note. In the brn case the target would be $0202 +
  // $7F = $0281, outside the image, so empty notes prove that it was not followed.
  struct Case {
    const char* cpu;
    std::vector<uint8_t> bytes;   // at $0200
    const char* notes;
  } cases[] = {
      // An index jump is not followed.
      {"6800", {0x6E, 0x10}, "Ignoring index branch opcode 6E at address 0200\n"},
      {"6800", {0xAD, 0x10, 0x39}, "Ignoring index branch opcode AD at address 0200\n"},
      {"6800", {0x7E, 0x90, 0x00}, "Ignoring branch outside ROM to 9000 at address 0200\n"},
      {"6801", {0x9D, 0x80, 0x39}, "Ignoring branch outside ROM to 0080 at address 0200\n"},
      // Undefined rows show as many bytes as they carry.
      {"6800", {0xB3, 0x12, 0x34}, "Invalid 3 byte instruction B3 12 34 at address 0200\n"},
      {"6800", {0x71, 0x01, 0x02}, "Invalid 3 byte instruction 71 01 02 at address 0200\n"},
      {"6800", {0x87, 0x01}, "Invalid 2 byte instruction 87 01 at address 0200\n"},
      {"6800", {0x21, 0x00}, "Invalid 1 byte instruction 21 at address 0200\n"},
      // brn names its target but is not followed; swi and wai go on.
      {"6801", {0x21, 0x7F, 0x3F, 0x3E, 0x39}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cpu << " " << c.notes);
    EXPECT_EQ(Thread(c.cpu, 0x0200, c.bytes), std::string("Threading code...\n") + c.notes);
  }
  // Reads the image left by the last case of the loop, so that case must stay last. There brn
  // takes $0200 and $0201, swi is at $0202, wai at $0203 and rts at $0204.
  EXPECT_EQ(GetAddressClass(0x0204), kClassCode);   // the rts after swi and wai
}

TEST(Cpu6800Threading, FollowsBranchesAndCalls) {
  // $0200 bsr $0207; $0202 jsr $0209; $0205 bra $0200 (ends the path);
  // $0207 rts; $0209 rts; $0208 and $020A are never reached.
  std::vector<uint8_t> bytes = {0x8D, 0x05, 0xBD, 0x02, 0x09, 0x20, 0xF9, 0x39, 0xFF, 0x39, 0xFF};
  // The bsr reaches $0202 + 5 = $0207. The bra offset $F9 is -7, so it goes back to $0207 - 7 =
  // $0200, which is already code; threading has to stop there instead of looping.
  EXPECT_EQ(Thread("6800", 0x0200, bytes), "Threading code...\n");
  for (uint32_t address : {0x0200u, 0x0202u, 0x0205u, 0x0207u, 0x0209u})
    EXPECT_EQ(GetAddressClass(address), kClassCode) << std::hex << address;
  // Both addresses follow an rts, so they turn into code only if a return falls through.
  EXPECT_EQ(GetAddressClass(0x0208), kClassUnknown);
  EXPECT_EQ(GetAddressClass(0x020A), kClassUnknown);
}

TEST(Cpu6800Family, NamesSharingATableDisassembleAlike) {
  // One image under every name: the rows of one table differ only in the
  // processor name of the header.
  const std::vector<uint8_t> image = {0x86, 0x01, 0xDD, 0x40, 0x05, 0x9D, 0x80, 0x21,
                                      0x02, 0x38, 0x6E, 0x00, 0x7E, 0xFF, 0xF0, 0x39};
  // The image holds $DD, $05, $9D, $21 and $38, which are undefined in the 6800 table and defined
  // in the 6801 table. Without such opcodes the check that the two families differ would say
  // nothing about decoding.
  std::map<std::string, std::string> outputs;
  for (const char* name : {"6800", "6802", "6808", "6801", "6803"}) {
    TempDir dir;
    WriteFile(dir / "rom.bin", image);
    RunResult run = RunProgram({std::string("-c") + name, "rom.bin"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    std::string listing = MaskDate(ReadFile(dir / "rom.lst"));
    size_t cpu = listing.find("Motorola " + std::string(name) + " (");
    // Must stop the test on failure: with npos the sum cpu + 9 would wrap to 8 and the replacement
    // would overwrite unrelated text.
    ASSERT_NE(cpu, std::string::npos) << listing;
    // "Motorola " has nine characters and each name has four, so this swaps just the name and
    // keeps the listing's length.
    listing.replace(cpu + 9, 4, "NAME");
    outputs[name] = listing;
  }
  EXPECT_EQ(outputs["6802"], outputs["6800"]);
  EXPECT_EQ(outputs["6808"], outputs["6800"]);
  EXPECT_EQ(outputs["6803"], outputs["6801"]);
  // Guards the equalities above, which would also hold if every name used one table.
  EXPECT_NE(outputs["6801"], outputs["6800"]);
  EXPECT_NE(outputs["6800"].find("(6800/6802/6808 family)"), std::string::npos);
  EXPECT_NE(outputs["6801"].find("(6801/6803 family)"), std::string::npos);
}

}  // namespace
