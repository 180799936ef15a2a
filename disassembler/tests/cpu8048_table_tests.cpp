// The 8048 table and routines: undefined rows, kinds, lengths and flags,
// page-relative and 11-bit jump targets, operand formats, labels and
// threading.
#include <gtest/gtest.h>

#include <set>

#include "cpu8080_support.h"

namespace {

using namespace i80_test;

// Checks the 8048 decoder from the raw table up to threading: which opcodes are undefined, how
// kind, length and flags agree with each mnemonic, how operands print, and which addresses become
// labels or code. The table tests fetch a row for each of the 256 opcodes and collect opcode
// numbers into sets, so a missing row and an extra one both show up. The later tests load short
// byte sequences and look at the decoded line, the symbols or the address classes left behind.
TEST(Cpu8048Table, UndefinedRows) {
  std::set<int> undefined;
  for (int op = 0; op < 256; ++op) {
    OpcodeEntry row = Fetch("8048", {static_cast<uint8_t>(op), 0});
    if (row.flags != 0) continue;
    undefined.insert(op);
    EXPECT_STREQ(row.mnemonic, "???");
    EXPECT_EQ(row.operandFormat, nullptr);
    EXPECT_EQ(row.length, 1);
  }
  EXPECT_EQ(undefined, (std::set<int>{0x01, 0x06, 0x0B, 0x22, 0x33, 0x38, 0x3B, 0x63, 0x66, 0x73, 0x82, 0x87, 0x8B,
                                      0x9B, 0xA2, 0xA6, 0xB7, 0xC0, 0xC1, 0xC2, 0xC3, 0xD6, 0xE0, 0xE1, 0xE2, 0xF3}));
}

TEST(Cpu8048Table, KindsLengthsAndFlags) {
  const std::set<std::string> pageJumps = {"jb0", "jb1", "jb2", "jb3", "jb4", "jb5", "jb6", "jb7", "jtf",
                                           "jt0", "jnt0", "jt1", "jnt1", "jf0", "jf1", "jni", "jz", "jnz",
                                           "jc", "jnc", "djnz"};
  std::set<int> longJumps, flowEnds, codeOperands;
  for (int op = 0; op < 256; ++op) {
    SCOPED_TRACE(op);
    OpcodeEntry row = Fetch("8048", {static_cast<uint8_t>(op)});
    if (row.flags == 0) continue;
    std::string mnemonic = row.mnemonic;
    std::string format = row.operandFormat ? row.operandFormat : "";
    uint16_t kind = KindOf(row);
    // The order of these tests matters: jumps are recognised by mnemonic first, and the format
    // string then separates immediates, which hold a %s for the value, from implied rows.
    int expectedKind = pageJumps.count(mnemonic)                   ? kKindPageJump
                       : mnemonic == "jmp" || mnemonic == "call"    ? kKindLongJump
                       : format.find("%s") != std::string::npos     ? kKindImmediate
                                                                    : kKindImplied;
    EXPECT_EQ(kind, expectedKind) << mnemonic;
    EXPECT_EQ(row.length, kind == kKindImplied ? 1 : 2) << mnemonic;
    if (kind == kKindLongJump) longJumps.insert(op);
    if (row.flags & kFlowEnds) flowEnds.insert(op);
    if (row.flags & kCodeOperand) codeOperands.insert(op);
    if (mnemonic == "djnz") {
      // The low three opcode bits select the register, so $EB expects "r3,". The format ends at
      // the comma because the jump target is written after it.
      EXPECT_EQ(format, "r" + std::to_string(op & 7) + ",");
    }
  }
  // $B3, jmpp, is put in by hand: it has the code flag though its kind is neither of the two jump
  // kinds that the last loop collects.
  std::set<int> jmp, call, code = {0xB3};
  for (int page = 0; page < 8; ++page) {
    // The top three opcode bits are address bits 8 to 10, so jmp takes eight opcodes, $04, $24 and
    // so on to $E4, and call takes $14 to $F4.
    jmp.insert(0x04 + page * 0x20);
    call.insert(0x14 + page * 0x20);
  }
  std::set<int> expectedLong = jmp;
  expectedLong.insert(call.begin(), call.end());
  EXPECT_EQ(longJumps, expectedLong);
  // call is left out because execution comes back to the instruction after it.
  std::set<int> ends = jmp;
  ends.insert({0x83, 0x93, 0xB3});   // ret, retr, jmpp
  EXPECT_EQ(flowEnds, ends);
  // Kinds were already checked against the mnemonics above, so they can be used here to derive the
  // expected opcodes.
  for (int op = 0; op < 256; ++op) {
    OpcodeEntry row = Fetch("8048", {static_cast<uint8_t>(op)});
    if (KindOf(row) == kKindPageJump || KindOf(row) == kKindLongJump) code.insert(op);
  }
  EXPECT_EQ(codeOperands, code);
}

TEST(Cpu8048Table, OperandForms) {
  // Long jumps join the top three opcode bits to the second byte: $A4 $56 gives 5 and $56, or
  // $0556, wherever the instruction stands. Page jumps take the page of their second byte, so one
  // at $02FF has that byte at $0300 and reaches $0310.
  const LineCase cases[] = {
      {"implied", 0x0100, {0x00}, "nop", nullptr},
      {"fixed operand", 0x0100, {0x02}, "outl bus,a", nullptr},
      {"register", 0x0100, {0xFB}, "mov a,r3", nullptr},
      {"indirect register", 0x0100, {0xA1}, "mov @r1,a", nullptr},
      {"timer", 0x0100, {0x25}, "en tcnti", nullptr},
      {"clock", 0x0100, {0x75}, "ent0 clk", nullptr},
      {"bank", 0x0100, {0xF5}, "sel mb1", nullptr},
      {"table read", 0x0100, {0xE3}, "movp3 a,@a", nullptr},
      {"immediate", 0x0100, {0x23, 0x12}, "mov a,#$12", nullptr},
      {"immediate to register", 0x0100, {0xBB, 0x80}, "mov r3,#$80", nullptr},
      {"immediate to memory", 0x0100, {0xB0, 0x01}, "mov @r0,#$01", nullptr},
      {"port immediate", 0x0100, {0x89, 0x0F}, "orl p1,#$0F", nullptr},
      {"bus immediate", 0x0100, {0x98, 0xF0}, "anl bus,#$F0", nullptr},
      {"page jump", 0x0120, {0xC6, 0x23}, "jz L0123", nullptr},
      {"page jump from the page's last byte", 0x02FF, {0xC6, 0x10}, "jz L0310", nullptr},
      {"djnz", 0x0100, {0xEB, 0x23}, "djnz r3,L0123", nullptr},
      {"bit jump", 0x0400, {0xB2, 0xFF}, "jb5 L04FF", nullptr},
      {"long jump", 0x0000, {0xA4, 0x56}, "jmp L0556", nullptr},
      {"long jump ignores the instruction's page", 0x0700, {0x04, 0x10}, "jmp L0010", nullptr},
      {"call", 0x0100, {0xF4, 0x00}, "call L0700", nullptr},
      {"jump through A", 0x0100, {0xB3}, "jmpp @a", "indirect jump"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectDecodesAs("8048", c.address, c.bytes, c.line, c.info);
  }
}

TEST(Cpu8048Table, LabelsOnlyForJumpTargets) {
  LoadBytes("8048", 0x0100, {0x23, 0x40, 0x14, 0x20, 0x96, 0x00, 0xB3, 0x83});
  // The call at $0102 names $0020 and the jnz at $0104 names $0100. The immediate $40 and the
  // jmpp, whose target is not in its bytes, add no name.
  std::set<std::string> names;
  for (const SymbolEntry* symbol : SymbolsInOrder()) names.insert(symbol->name);
  EXPECT_EQ(names, (std::set<std::string>{"L0020", "L0100"}));
}

TEST(Cpu8048Table, Threading) {
  // $0100 call $0107; $0102 jnz $0106; $0104 jmp $0109; $0106 jmpp @a (ends,
  // not followed); $0107 ret; $0108 db; $0109 retr; $010A db.
  EXPECT_EQ(Thread("8048", 0x0100, {0x34, 0x07, 0x96, 0x06, 0x24, 0x09, 0xB3, 0x83, 0xAA, 0x93, 0xAA}),
            "Threading code...\n");
  // Both ways out of the jnz are followed, to $0104 and $0106, and so is the instruction after the
  // call.
  for (uint32_t a : {0x0100u, 0x0102u, 0x0104u, 0x0106u, 0x0107u, 0x0109u}) EXPECT_EQ(GetAddressClass(a), kClassCode) << a;
  // This byte and the one at $010A come right after ret and retr, and no jump leads to them.
  EXPECT_EQ(GetAddressClass(0x0108), kClassUnknown);
  EXPECT_EQ(GetAddressClass(0x010A), kClassUnknown);
  // jmp ends the path; a jump out of the loaded range is offered and refused.
  EXPECT_EQ(Thread("8048", 0x0100, {0x04, 0x00, 0x00}),
            "Threading code...\nIgnoring non-ROM code entry point 0000\n");
  // The first run marked this address as code, so the check also relies on Thread starting with
  // fresh classes.
  EXPECT_EQ(GetAddressClass(0x0102), kClassUnknown);
  // An undefined opcode ends the path with a note.
  EXPECT_EQ(Thread("8048", 0x0100, {0x27, 0x01}), "Threading code...\nInvalid 1 byte instruction 01 at address 0101\n");
}

}  // namespace
