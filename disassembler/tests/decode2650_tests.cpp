// The 2650 module's decode: every addressing form through the label pass and
// the operand formatter, the labels it makes, and the branches it follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "cpu_support.h"

namespace {

using namespace pelto_test;

struct DecodeCase {
  const char* what;
  uint32_t address;
  std::vector<uint8_t> bytes;
  const char* mnemonic;
  const char* operand;
  const char* info;   // nullptr: no comment
};

const DecodeCase kCases[] = {
    {"implied", 0x0100, {0xC0}, "nop", "", nullptr},
    {"implied register", 0x0100, {0x03}, "lodz,r3", "", nullptr},
    {"return", 0x0100, {0x17}, "retc,un", "", nullptr},
    {"immediate", 0x0100, {0x04, 0x1F}, "lodi,r0", "$1F", nullptr},
    {"program status immediate", 0x0100, {0x74, 0x20}, "cpsu", "$20", nullptr},
    // Absolute data: index control in bits 13-14, indirect in bit 15.
    {"absolute", 0x0100, {0x0E, 0x15, 0x00}, "loda,r2", "X1500", nullptr},
    {"absolute indirect", 0x0100, {0x0C, 0x95, 0x00}, "loda,r0", "*X1500", nullptr},
    {"auto-increment", 0x0100, {0x0D, 0x35, 0x00}, "loda,r0", "X1500,r1,+", nullptr},
    {"auto-decrement", 0x0100, {0x0E, 0x55, 0x00}, "loda,r0", "X1500,r2,-", nullptr},
    {"indexed", 0x0100, {0x0D, 0x75, 0x00}, "loda,r0", "X1500,r1", nullptr},
    {"indirect indexed", 0x0100, {0xCF, 0xF5, 0x00}, "stra,r0", "*X1500,r3", nullptr},
    {"absolute in the next instruction's page", 0x1FFD, {0x0C, 0x00, 0x10}, "loda,r0", "X2010",
     nullptr},
    // Relative: 7-bit displacement from the next instruction, within its page.
    {"relative back to itself", 0x0102, {0x1B, 0x7E}, "bctr,un", "L0102", nullptr},
    {"relative into the next page", 0x1FFE, {0x18, 0x3F}, "bctr,eq", "L203F", nullptr},
    {"relative wraps forward in its page", 0x3FF0, {0x18, 0x3F}, "bctr,eq", "L2031", nullptr},
    {"relative wraps back in its page", 0x2000, {0x58, 0x40}, "brnr,r0", "L3FC2", nullptr},
    {"relative data", 0x0100, {0x08, 0x10}, "lodr,r0", "X0112", nullptr},
    {"relative data indirect", 0x0100, {0xC9, 0x90}, "strr,r1", "*X0112", nullptr},
    {"relative branch indirect", 0x0100, {0x38, 0x90}, "bstr,eq", "*X0112", "indirect jump"},
    // Page-zero branches take the displacement from address zero.
    {"zbrr forward", 0x0500, {0x9B, 0x3F}, "zbrr", "L003F", nullptr},
    {"zbrr backward", 0x0500, {0x9B, 0x40}, "zbrr", "L1FC0", nullptr},
    {"zbsr", 0x4500, {0xBB, 0x05}, "zbsr", "L0005", nullptr},
    {"zbsr indirect", 0x0500, {0xBB, 0x85}, "zbsr", "*X0005", "indirect jump"},
    // Absolute branches: 15-bit address, bit 15 indirect.
    {"absolute branch", 0x0100, {0x3D, 0x01, 0x00}, "bsta,gt", "L0100", nullptr},
    {"absolute branch to another page", 0x0100, {0x1F, 0x65, 0x43}, "bcta,un", "L6543", nullptr},
    {"absolute branch indirect", 0x0200, {0x1F, 0x80, 0x20}, "bcta,un", "*X0020",
     "indirect jump"},
    {"bxa", 0x0100, {0x9F, 0x12, 0x34}, "bxa", "L1234,r3", nullptr},
    {"bsxa indirect", 0x0100, {0xBF, 0x92, 0x34}, "bsxa", "*X1234,r3", "indirect jump"},
};

TEST(Pelto2650Decode, AddressingForms) {
  for (const DecodeCase& c : kCases) {
    SCOPED_TRACE(c.what);
    LoadBytes("2650", c.address, c.bytes);
    OperandText text = Decode(c.address).text;
    EXPECT_EQ(text.mnemonic, c.mnemonic);
    EXPECT_EQ(text.operand, c.operand);
    EXPECT_STREQ(text.info ? text.info : "(none)", c.info ? c.info : "(none)");
  }
}

TEST(Pelto2650Decode, UndefinedOpcodesAndLengths) {
  const uint8_t undefined[] = {0x00, 0x10, 0x11, 0x90, 0x91, 0xB6, 0xB7, 0xC4, 0xC5, 0xC6, 0xC7};
  int count = 0;
  for (int opcode = 0; opcode < 256; ++opcode) {
    LoadBytes("2650", 0x0100, {static_cast<uint8_t>(opcode), 0x00, 0x00});
    OpcodeEntry entry{};
    EXPECT_EQ(FetchOpcode2650(0x0100, entry), 0x0101u);
    bool isUndefined = std::find(std::begin(undefined), std::end(undefined), opcode) != std::end(undefined);
    EXPECT_EQ(entry.flags == 0, isUndefined) << "opcode " << opcode;
    if (entry.flags == 0) {
      ++count;
      EXPECT_STREQ(entry.mnemonic, "???");
      EXPECT_EQ(entry.length, 1);
      continue;
    }
    int expectedLength = 0;
    switch (KindOf(entry)) {
      case kKindImplied: expectedLength = 1; break;
      case kKindRelative: case kKindImmediate: expectedLength = 2; break;
      case kKindIndexed: case kKindBranch2650: expectedLength = 3; break;
      default: ADD_FAILURE() << "opcode " << opcode << " has kind " << KindOf(entry);
    }
    EXPECT_EQ(entry.length, expectedLength) << "opcode " << opcode;
  }
  EXPECT_EQ(count, 11);
}

TEST(Pelto2650Decode, WholeTable) {
  // Each group of four opcodes: its mnemonic stem and whether the low bits
  // name a register ("r") or a condition ("c"); "" marks an undefined row.
  struct Group {
    const char* stem;
    char field;
  };
  const Group groups[64] = {
      {"lodz", 'r'}, {"lodi", 'r'}, {"lodr", 'r'}, {"loda", 'a'}, {"", 0},     {"retc", 'c'},
      {"bctr", 'c'}, {"bcta", 'c'}, {"eorz", 'r'}, {"eori", 'r'}, {"eorr", 'r'}, {"eora", 'a'},
      {"redc", 'r'}, {"rete", 'c'}, {"bstr", 'c'}, {"bsta", 'c'}, {"andz", 'r'}, {"andi", 'r'},
      {"andr", 'r'}, {"anda", 'a'}, {"rrr", 'r'},  {"rede", 'r'}, {"brnr", 'r'}, {"brna", 'r'},
      {"iorz", 'r'}, {"iori", 'r'}, {"iorr", 'r'}, {"iora", 'a'}, {"redd", 'r'}, {"", 0},
      {"bsnr", 'r'}, {"bsna", 'r'}, {"addz", 'r'}, {"addi", 'r'}, {"addr", 'r'}, {"adda", 'a'},
      {"", 0},       {"dar", 'r'},  {"bcfr", 'c'}, {"bcfa", 'c'}, {"subz", 'r'}, {"subi", 'r'},
      {"subr", 'r'}, {"suba", 'a'}, {"wrtc", 'r'}, {"", 0},       {"bsfr", 'c'}, {"bsfa", 'c'},
      {"strz", 'r'}, {"", 0},       {"strr", 'r'}, {"stra", 'a'}, {"rrl", 'r'},  {"wrte", 'r'},
      {"birr", 'r'}, {"bira", 'r'}, {"comz", 'r'}, {"comi", 'r'}, {"comr", 'r'}, {"coma", 'a'},
      {"wrtd", 'r'}, {"tmi", 'r'},  {"bdrr", 'r'}, {"bdra", 'r'}};
  // Rows that break the pattern of their group.
  const std::pair<int, const char*> special[] = {
      {0x00, "???"},  {0x10, "???"},  {0x11, "???"},  {0x12, "spsu"}, {0x13, "spsl"},
      {0x40, "halt"}, {0x74, "cpsu"}, {0x75, "cpsl"}, {0x76, "ppsu"}, {0x77, "ppsl"},
      {0x90, "???"},  {0x91, "???"},  {0x92, "lpsu"}, {0x93, "lpsl"}, {0x9B, "zbrr"},
      {0x9F, "bxa"},  {0xB4, "tpsu"}, {0xB5, "tpsl"}, {0xB6, "???"},  {0xB7, "???"},
      {0xBB, "zbsr"}, {0xBF, "bsxa"}, {0xC0, "nop"},  {0xC4, "???"},  {0xC5, "???"},
      {0xC6, "???"},  {0xC7, "???"}};
  const char* const conditions[] = {"eq", "gt", "lt", "un"};
  const int flowEnds[] = {0x17, 0x1B, 0x1F, 0x37, 0x9B, 0x9F};
  for (int opcode = 0; opcode < 256; ++opcode) {
    SCOPED_TRACE(opcode);
    LoadBytes("2650", 0x0100, {static_cast<uint8_t>(opcode)});
    OpcodeEntry entry{};
    FetchOpcode2650(0x0100, entry);
    const Group& group = groups[opcode >> 2];
    std::string expected = group.stem;
    if (group.field == 'r') expected += ",r" + std::to_string(opcode & 3);
    if (group.field == 'c') expected += std::string(",") + conditions[opcode & 3];
    if (group.field == 'a') expected += ",r%d";
    for (const auto& [code, mnemonic] : special)
      if (code == opcode) expected = mnemonic;
    EXPECT_EQ(entry.mnemonic, expected);
    EXPECT_EQ(entry.operandFormat, nullptr);
    if (entry.flags == 0) continue;
    bool branch = (opcode & 0x18) == 0x18;   // the eight branch rows of each half
    EXPECT_EQ((entry.flags & kCodeOperand) != 0, branch);
    EXPECT_EQ((entry.flags & kFlowEnds) != 0,
              std::find(std::begin(flowEnds), std::end(flowEnds), opcode) != std::end(flowEnds));
    // Operand kind by addressing mode: bits 2-3 (immediate rows of the
    // bit-4 half without operand bytes are implied).
    uint16_t kind = KindOf(entry);
    if (branch)
      EXPECT_EQ(kind, (opcode & 4) ? kKindBranch2650 : kKindRelative);
    else if ((opcode & 0x0C) == 0x0C)
      EXPECT_EQ(kind, kKindIndexed);
    else if ((opcode & 0x0C) == 0x08)
      EXPECT_EQ(kind, kKindRelative);
    else if ((opcode & 0x0C) == 0x04)
      EXPECT_EQ(kind, opcode == 0x94 || opcode == 0x95 || opcode == 0x96 || opcode == 0x97 ||
                              (opcode & 0xFC) == 0x14 || (opcode & 0xFC) == 0x34
                          ? kKindImplied
                          : kKindImmediate);
    else
      EXPECT_EQ(kind, kKindImplied);
  }
}

TEST(Pelto2650Decode, FlowAndCodeFlags) {
  auto flagsOf = [](uint8_t opcode) {
    LoadBytes("2650", 0x0100, {opcode});
    OpcodeEntry entry{};
    FetchOpcode2650(0x0100, entry);
    return entry.flags & (kFlowEnds | kCodeOperand);
  };
  // Unconditional forms end the flow; calls and conditional branches do not.
  for (uint8_t opcode : {0x17, 0x37}) EXPECT_EQ(flagsOf(opcode), kFlowEnds) << int(opcode);
  for (uint8_t opcode : {0x1B, 0x1F, 0x9B, 0x9F})
    EXPECT_EQ(flagsOf(opcode), kFlowEnds | kCodeOperand) << int(opcode);
  for (uint8_t opcode : {0x18, 0x1C, 0x3B, 0x3F, 0x58, 0x7C, 0xBB, 0xBF, 0xD8, 0xFC})
    EXPECT_EQ(flagsOf(opcode), kCodeOperand) << int(opcode);
  for (uint8_t opcode : {0x14, 0x08, 0x0C, 0x04, 0x40}) EXPECT_EQ(flagsOf(opcode), 0) << int(opcode);
}

TEST(Pelto2650Decode, IndirectLoadLabelsPointerAndTarget) {
  // lodr,r0 through the pointer at $0112, which holds $9234 (bit 15 dropped).
  ResetPeltoState();
  ASSERT_EQ(SelectProcessor("2650"), SelectResult::Selected);
  AllocateSymbolTables();
  Pelto.image[0x0100] = 0x08;
  Pelto.image[0x0101] = 0x90;
  Pelto.image[0x0112] = 0x92;
  Pelto.image[0x0113] = 0x34;
  FillAddressClass(0x0100, kClassUnknown, 0x20);
  FillAddressClass(0x0100, kClassCode, 2);
  RunLabelPass(0x0100, 0x20);
  const SymbolEntry* pointer = FindSymbol(0x0112, kAnySymbolType);
  ASSERT_NE(pointer, nullptr);
  EXPECT_STREQ(pointer->name, "X0112");
  EXPECT_EQ(pointer->kind, kSymbolWord);
  EXPECT_EQ(pointer->length, 2u);
  EXPECT_EQ(GetAddressClass(0x0112), kClassWord);
  EXPECT_EQ(GetAddressClass(0x0113), kClassWord);
  const SymbolEntry* target = FindSymbol(0x1234, kAnySymbolType);
  ASSERT_NE(target, nullptr);
  EXPECT_STREQ(target->name, "X1234");
  EXPECT_EQ(target->kind, kSymbolIndirectData);
}

TEST(Pelto2650Decode, IndirectBranchLabelsCodeTarget) {
  LoadBytes("2650", 0x0200, {0x1F, 0x80, 0x20});
  FillAddressClass(0x0020, kClassUnknown, 2);
  Pelto.image[0x0020] = 0x83;   // pointer holds $8345: target $0345
  Pelto.image[0x0021] = 0x45;
  RunLabelPass(0x0200, 3);
  const SymbolEntry* target = FindSymbol(0x0345, kAnySymbolType);
  ASSERT_NE(target, nullptr);
  EXPECT_STREQ(target->name, "L0345");
  EXPECT_EQ(target->kind, kSymbolCode);
}

TEST(Pelto2650Decode, ThreadingFollowsBranches) {
  // $0100 bcta,eq $0108; $0103 bctr,un $0106 (skips $0105); $0106 retc,un;
  // $0107 db; $0108 bxa $010B,r3 (the table there is threaded); $010B retc,un;
  // $010C db (a target's following byte must be loaded too).
  std::string notes = Thread("2650", 0x0100, {0x1C, 0x01, 0x08, 0x1B, 0x01, 0xFF, 0x17, 0xFF, 0x9F,
                                      0x01, 0x0B, 0x17, 0xFF});
  EXPECT_EQ(notes, "Threading code...\n");
  for (uint32_t a : {0x0100u, 0x0103u, 0x0106u, 0x0108u, 0x010Bu}) EXPECT_EQ(GetAddressClass(a), kClassCode) << a;
  EXPECT_EQ(GetAddressClass(0x0105), kClassUnknown);
  EXPECT_EQ(GetAddressClass(0x0107), kClassUnknown);
}

TEST(Pelto2650Decode, ThreadingNotes) {
  // A branch out of the loaded range is not followed.
  EXPECT_EQ(Thread("2650", 0x0100, {0x1F, 0x20, 0x00}),
            "Threading code...\nIgnoring vector outside ROM at 2000,  PC 0100\n");
  // An indirect branch whose pointer holds an address outside the range.
  EXPECT_EQ(Thread("2650", 0x0100, {0x1F, 0x81, 0x03, 0x30, 0x00}),
            "Threading code...\nIgnoring branch indirect outside ROM to 3000 via address 0103\n");
  // An indirect branch is followed through its pointer.
  Thread("2650", 0x0100, {0x1F, 0x81, 0x03, 0x01, 0x05, 0x17, 0xFF});
  EXPECT_EQ(GetAddressClass(0x0105), kClassCode);
  // A target in the last loaded byte counts as outside: its next byte is not loaded.
  EXPECT_EQ(Thread("2650", 0x0100, {0x1B, 0x00, 0xFF}),
            "Threading code...\nIgnoring vector outside ROM at 0102,  PC 0100\n");
  // An undefined opcode ends the path with a note.
  EXPECT_EQ(Thread("2650", 0x0100, {0xC0, 0x00}),
            "Threading code...\nInvalid 1 byte instruction 00 at address 0101\n");
  // An instruction cut off by the end of the range.
  EXPECT_EQ(Thread("2650", 0x0100, {0xC0, 0x0C, 0x00}),
            "Threading code...\nPremature end of thread at address 0101\n");
  EXPECT_EQ(GetAddressClass(0x0101), kClassUnknown);
}

TEST(Pelto2650Decode, LastInstructionOfTheAddressSpace) {
  // A three-byte instruction at $FFFE would need a byte at $10000.
  EXPECT_EQ(Thread("2650", 0xFFFD, {0xC0, 0x0C, 0x00}),
            "Threading code...\nPremature end of thread at address FFFE\n");
  // Running off the top of memory ends the path there.
  EXPECT_EQ(Thread("2650", 0xFFFE, {0xC0, 0xC0}),
            "Threading code...\nPremature end of thread at address 10000\n");
}

}  // namespace
