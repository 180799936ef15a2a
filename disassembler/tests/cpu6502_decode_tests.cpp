// The 6502 module's table shape, operand texts, labels and threading. The
// decode of every opcode is compared with da65 in cpu6502_oracle_tests.cpp.
#include <gtest/gtest.h>

#include <set>

#include "cpu6502_support.h"

namespace {

using namespace m68_test;

// Checks the 6502 decoder in three layers: raw table rows, the text of single decoded
// instructions, and the path threading takes through small programs. Row loads one opcode as an
// unknown byte and fetches its table entry without decoding an operand. The decode tests put bytes
// into the image held by the global Pelto and need the label pass to run before Decode, because
// operands are written with the names that pass made. The threading tests compare the whole note
// text, so one unexpected note fails them, and then look at the class of chosen addresses.
OpcodeEntry Row(uint8_t opcode) {
  LoadBytes("6502", 0x0200, {opcode}, kClassUnknown);
  OpcodeEntry entry{};
  // Fetching consumes just the opcode byte, so the result is $0201 even for rows whose length is 2
  // or 3.
  EXPECT_EQ(FetchOpcode6502(0x0200, entry), 0x0201u);
  return entry;
}

TEST(Cpu6502Table, UndefinedRowsLengthsAndFlags) {
  const std::set<int> code = {0x10, 0x30, 0x50, 0x70, 0x90, 0xB0, 0xD0, 0xF0, 0x20, 0x4C, 0x6C};
  const std::set<int> flowEnds = {0x40, 0x60, 0x4C, 0x6C};   // rti, rts, both jmp
  int undefined = 0;
  for (int opcode = 0; opcode < 256; ++opcode) {
    SCOPED_TRACE(testing::Message() << "opcode $" << std::hex << opcode);
    OpcodeEntry entry = Row(static_cast<uint8_t>(opcode));
    // Zero flags mark an undefined opcode. The row is settled here, because the switch below
    // accepts only the operand kinds of defined rows.
    if (entry.flags == 0) {
      ++undefined;
      EXPECT_STREQ(entry.mnemonic, "???");
      EXPECT_EQ(entry.operandFormat, nullptr);
      EXPECT_EQ(entry.length, 1);
      continue;
    }
    // The indirect jmp $6C belongs to this set although its operand addresses a pointer. jsr and
    // the branches are here but not in flowEnds, because the path goes on after them.
    EXPECT_EQ((entry.flags & kCodeOperand) != 0, code.count(opcode) == 1);
    EXPECT_EQ((entry.flags & kFlowEnds) != 0, flowEnds.count(opcode) == 1);
    int length = 0;
    switch (KindOf(entry)) {
      case kKindImplied: length = 1; break;
      case kKindRelative: case kKindDirect: case kKindImmediate: case kKindZeroPageIndirectX:
      case kKindZeroPageIndirectY: case kKindZeroPageX: case kKindZeroPageY: length = 2; break;
      case kKindAbsolute: case kKindAbsoluteX: case kKindAbsoluteY: case kKindIndirect: length = 3; break;
      default: ADD_FAILURE() << "kind " << KindOf(entry);
    }
    EXPECT_EQ(entry.length, length);
    // Only the accumulator shifts carry an operand format.
    bool accumulator = opcode == 0x0A || opcode == 0x2A || opcode == 0x4A || opcode == 0x6A;
    EXPECT_STREQ(entry.operandFormat ? entry.operandFormat : "", accumulator ? "a" : "");
  }
  // The 6502 documents 151 of the 256 opcodes, which leaves 256 - 151 = 105.
  EXPECT_EQ(undefined, 105);
}

struct DecodeCase {
  const char* what;
  std::vector<uint8_t> bytes;   // at $0300, loaded as code, label pass run
  const char* mnemonic;
  const char* operand;
};

// Branch offsets are signed and count from the end of the two-byte instruction: $D0 $10 at $0300
// reaches $0302 + $10 = $0312, and $10 $80 reaches $0302 - $80 = $0282.
const DecodeCase kCases[] = {
    {"implied", {0xEA}, "nop", ""},
    {"accumulator", {0x0A}, "asl", "a"},
    {"immediate", {0xA9, 0x7F}, "lda", "#$7F"},
    {"zero page named", {0xA5, 0x12}, "lda", "X0012"},
    {"zero page,x", {0xB5, 0x80}, "lda", "X0080,x"},
    {"zero page,y", {0xB6, 0xFF}, "ldx", "X00FF,y"},
    {"(zero page,x)", {0xA1, 0x20}, "lda", "(X0020,x)"},
    {"(zero page),y", {0x91, 0x20}, "sta", "(X0020),y"},
    {"absolute low byte first", {0xAD, 0x34, 0x12}, "lda", "X1234"},
    {"absolute,x", {0x9D, 0x00, 0x20}, "sta", "X2000,x"},
    {"absolute,y", {0xBE, 0xCD, 0xAB}, "ldx", "XABCD,y"},
    {"jsr names code", {0x20, 0x00, 0x90}, "jsr", "L9000"},
    {"jmp names code", {0x4C, 0x03, 0x03}, "jmp", "L0303"},
    {"branch forward", {0xD0, 0x10}, "bne", "L0312"},
    {"branch to itself", {0xF0, 0xFE}, "beq", "L0300"},
    {"branch back", {0x10, 0x80}, "bpl", "L0282"},
    {"indirect jump", {0x6C, 0x00, 0x12}, "jmp", "(X1200)"},
};

TEST(Cpu6502Decode, OperandTexts) {
  for (const DecodeCase& c : kCases) {
    SCOPED_TRACE(c.what);
    LoadBytes("6502", 0x0300, c.bytes);
    Decoded decoded = Decode(0x0300);
    EXPECT_EQ(decoded.text.mnemonic, c.mnemonic);
    EXPECT_EQ(decoded.text.operand, c.operand);
    EXPECT_EQ(decoded.text.info, nullptr);
  }
}

TEST(Cpu6502Decode, BranchTargetsWrapAround) {
  // $FFF2 + $7F is $10071, which 16 bits cut to $0071. In the second case $0002 - 3 wraps down to
  // $FFFF.
  LoadBytes("6502", 0xFFF0, {0xD0, 0x7F});
  EXPECT_EQ(Decode(0xFFF0).text.operand, "L0071");
  LoadBytes("6502", 0x0000, {0xD0, 0xFD});
  EXPECT_EQ(Decode(0x0000).text.operand, "LFFFF");
}

TEST(Cpu6502Decode, IndirectJumpAcrossPageBoundary) {
  // jmp ($12FF) at $1200; the pointer at $12FF holds $1234.
  LoadBytes("6502", 0x1200, {0x6C, 0xFF, 0x12}, kClassUnknown);
  // A read that wrapped within the page would take its high byte, $6C, from $1200 and label $6C34.
  // Expecting L1234 pins the read to $12FF and $1300.
  Pelto.image[0x12FF] = 0x34;
  Pelto.image[0x1300] = 0x12;
  // Loading as unknown ran no label pass, so the pointer bytes and classes are set first and the
  // pass is then run by hand; run earlier, it would not find $1234 in the pointer.
  FillAddressClass(0x1200, kClassCode, 3);
  FillAddressClass(0x1203, kClassUnknown, 0x100);
  RunLabelPass(0x1200, 3);
  Decoded decoded;
  std::string notes = CaptureNotes([&] { decoded = Decode(0x1200); });
  EXPECT_EQ(decoded.text.operand, "(X12FF)");
  EXPECT_STREQ(decoded.text.info, "indirect jump across page boundary");
  EXPECT_EQ(notes, "Indirect jump across page boundary at 1200\n");
  ASSERT_NE(FindSymbol(0x1234, kAnySymbolType), nullptr);
  EXPECT_STREQ(FindSymbol(0x1234, kAnySymbolType)->name, "L1234");
  EXPECT_EQ(FindSymbol(0x1234, kAnySymbolType)->kind, kSymbolCode);
}

TEST(Cpu6502Decode, IndirectJumpThroughUnloadedPointerLabelsOnlyThePointer) {
  // The pointer's second byte at $0400 is not loaded.
  LoadBytes("6502", 0x03FD, {0x6C, 0xFF, 0x03});
  // The last byte of the instruction is also the first byte of the pointer. Half a pointer gives
  // no target, so a count of one shows that no code label was made.
  EXPECT_STREQ(FindSymbol(0x03FF, kAnySymbolType)->name, "X03FF");
  EXPECT_EQ(Pelto.symbolCount, 1);
}

TEST(Cpu6502Threading, FollowsBranchesJumpsAndPointers) {
  // $0200 brk (goes on); $0201 jsr $0210; $0204 beq $0209; $0206 jmp ($020C);
  // $0209 rts; $020C pointer to $0212; $0210 rts; $0212 rti.
  std::vector<uint8_t> bytes(0x14, 0xFF);
  // The beq at $0204 reaches $0206 + 3 = $0209. The $FF filler is an undefined opcode, so a path
  // straying into it would add a note and fail the exact comparison.
  const std::vector<uint8_t> program = {0x00, 0x20, 0x10, 0x02, 0xF0, 0x03, 0x6C, 0x0C, 0x02, 0x60};
  std::copy(program.begin(), program.end(), bytes.begin());
  bytes[0x0C] = 0x12;
  bytes[0x0D] = 0x02;
  bytes[0x10] = 0x60;
  bytes[0x12] = 0x40;
  std::string notes = Thread("6502", 0x0200, bytes);
  EXPECT_EQ(notes, "Threading code...\n");
  for (uint32_t address : {0x0200u, 0x0201u, 0x0204u, 0x0206u, 0x0209u, 0x0210u, 0x0212u})
    EXPECT_EQ(GetAddressClass(address), kClassCode) << std::hex << address;
  // $020A and $0211 follow an rts, which must not fall through. The pointer bytes at $020C and
  // $020D are read as data and must not become code.
  for (uint32_t address : {0x020Au, 0x020Cu, 0x020Du, 0x0211u})
    EXPECT_EQ(GetAddressClass(address), kClassUnknown) << std::hex << address;
}

TEST(Cpu6502Threading, NotesOnTargetsOutsideTheImage) {
  // The jsr case needs its closing $60, because the path goes on after a call and would otherwise
  // leave the image with a second note. The bne case shows this: its target is $0202 + $20 =
  // $0222, and falling through reaches $0202, which is not loaded.
  struct Case {
    std::vector<uint8_t> bytes;   // at $0200
    const char* note;
  } cases[] = {
      {{0x4C, 0x00, 0x90}, "Ignoring branch outside ROM to 9000 at address 0200\n"},
      {{0x20, 0x00, 0x90, 0x60}, "Ignoring branch outside ROM to 9000 at address 0200\n"},
      {{0x6C, 0x00, 0x90}, "Ignoring indirect jump outside ROM via 9000 at address 0200\n"},
      {{0x6C, 0x02, 0x02}, "Ignoring indirect jump outside ROM via 0202 at address 0200\n"},
      {{0x6C, 0x03, 0x02, 0x00, 0x90}, "Ignoring branch outside ROM to 9000 from vector at 0203\n"},
      {{0xD0, 0x20}, "Ignoring non-ROM code entry point 0222\n"
                     "Premature end of thread at address 0202\n"},
      {{0xEA, 0x02}, "Invalid 1 byte instruction 02 at address 0201\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(Thread("6502", 0x0200, c.bytes), std::string("Threading code...\n") + c.note);
  }
}

}  // namespace
