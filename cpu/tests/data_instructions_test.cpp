// Load, logic, add, subtract, compare and store: operand modes, PSL rules,
// the write rule on stores and the collision-register read.
#include "cpu/tests/cpu_harness.h"

namespace cpu_test {
namespace {

// Log lines end with the address of the instruction that caused them, in hex and decimal, not with
// the IAR left after the step. It fits cases at the default `at`; those placed elsewhere spell the
// suffix out.
const std::string kAt0100 = " at $0100:256";

// CC sits in the top two PSL bits: $80 for a negative result, $40 for a positive one, 0 for zero.
// With RS ($10) set, register numbers 1 to 3 name the primed registers, while R0 is shared by both
// banks. A relative operand counts from the next instruction: $0102 + 5 = $0107, and $7E is -2, so
// the backward case reads its own opcode $0B. The sum wraps inside the 8K page: $2002 - 4 becomes
// $3FFE. IAR itself does step over a page end, from $1FFE to $2000.
TEST_F(CpuTest, LoadAndOperandModes) {
  // In an absolute operand, bit 7 of the second byte means indirect and bits 6-5 pick the index
  // mode: $32 increments, $52 decrements, $72 indexes only. The opcode's register is then the
  // index and the data goes through R0. The index changes before use, so 5 reads $1206, and 0
  // decrements to $FF. Indirection comes first: the pointer at $1200 gives $1300, plus 2 is $1302.
  // Pointers lose bit 15, so $C100 becomes $4100, but $7FFF + 2 stays $8001. Indirection adds 6
  // cycles.
  RunCases({
      {.name = "LODZ R1 negative", .bytes = {0x01}, .before = {{R1, 0x80}},
       .after = {{R0, 0x80}, {PSL, 0x80}, {IAR, 0x101}}, .cycles = 6},
      {.name = "LODZ R0 sets CC from zero", .bytes = {0x00}, .before = {{PSL, 0x41}},
       .after = {{PSL, 0x01}, {IAR, 0x101}}, .cycles = 6},
      {.name = "LODI R2", .bytes = {0x06, 0x7F},
       .after = {{R2, 0x7F}, {PSL, 0x40}, {IAR, 0x102}}, .cycles = 6},
      {.name = "LODI R1 with RS=1 names R1'", .bytes = {0x05, 0x33}, .before = {{PSL, 0x10}},
       .after = {{R1b, 0x33}, {PSL, 0x50}, {IAR, 0x102}}, .cycles = 6},
      {.name = "LODI R2 with RS=1 names R2'", .bytes = {0x06, 0x80}, .before = {{PSL, 0x10}},
       .after = {{R2b, 0x80}, {PSL, 0x90}, {IAR, 0x102}}, .cycles = 6},
      {.name = "LODI R0 with RS=1 is still R0", .bytes = {0x04, 0x01}, .before = {{PSL, 0x10}},
       .after = {{R0, 0x01}, {PSL, 0x50}, {IAR, 0x102}}, .cycles = 6},
      {.name = "LODR forward", .bytes = {0x08, 0x05}, .after = {{R0, 0x42}, {PSL, 0x40}, {IAR, 0x102}},
       .cycles = 9, .memory = {{0x107, 0x42}}},
      {.name = "LODR backward", .bytes = {0x0B, 0x7E},
       .after = {{R3, 0x0B}, {PSL, 0x40}, {IAR, 0x102}}, .cycles = 9},
      {.name = "LODR indirect", .bytes = {0x08, 0x85},
       .after = {{R0, 0x99}, {PSL, 0x80}, {IAR, 0x102}}, .cycles = 15,
       .memory = {{0x107, 0x92}, {0x108, 0x34}, {0x1234, 0x99}}},
      {.name = "LODR wraps past the page end", .at = 0x1FFE, .bytes = {0x08, 0x00},
       .after = {{R0, 0x77}, {PSL, 0x40}, {IAR, 0x2000}}, .cycles = 9, .memory = {{0x0000, 0x77}}},
      {.name = "LODR wraps below the page start", .at = 0x2000, .bytes = {0x08, 0x7C},
       .after = {{R0, 0x78}, {PSL, 0x40}, {IAR, 0x2002}}, .cycles = 9, .memory = {{0x3FFE, 0x78}}},
      {.name = "LODA", .bytes = {0x0D, 0x12, 0x34},
       .after = {{R1, 0x01}, {PSL, 0x40}, {IAR, 0x103}}, .cycles = 12, .memory = {{0x1234, 0x01}}},
      {.name = "LODA indirect", .bytes = {0x0D, 0x92, 0x00},
       .after = {{R1, 0x80}, {PSL, 0x80}, {IAR, 0x103}}, .cycles = 18,
       .memory = {{0x1200, 0x13}, {0x1201, 0x45}, {0x1345, 0x80}}},
      {.name = "LODA indexed loads R0", .bytes = {0x0D, 0x72, 0x00}, .before = {{R1, 5}},
       .after = {{R0, 0x21}, {PSL, 0x40}, {IAR, 0x103}}, .cycles = 12, .memory = {{0x1205, 0x21}}},
      {.name = "LODA auto-increment", .bytes = {0x0D, 0x32, 0x00}, .before = {{R1, 5}},
       .after = {{R1, 6}, {R0, 0x22}, {PSL, 0x40}, {IAR, 0x103}}, .cycles = 12,
       .memory = {{0x1206, 0x22}}},
      {.name = "LODA auto-decrement wraps the index", .bytes = {0x0D, 0x52, 0x00},
       .after = {{R1, 0xFF}, {R0, 0x23}, {PSL, 0x40}, {IAR, 0x103}}, .cycles = 12,
       .memory = {{0x12FF, 0x23}}},
      {.name = "LODA indexed with RS=1 uses R1'", .bytes = {0x0D, 0x72, 0x00},
       .before = {{PSL, 0x10}, {R1, 1}, {R1b, 2}},
       .after = {{R0, 0x31}, {PSL, 0x50}, {IAR, 0x103}}, .cycles = 12,
       .memory = {{0x1201, 0x30}, {0x1202, 0x31}}},
      {.name = "LODA indirect then indexed", .bytes = {0x0D, 0xF2, 0x00}, .before = {{R1, 2}},
       .after = {{R0, 0x24}, {PSL, 0x40}, {IAR, 0x103}}, .cycles = 18,
       .memory = {{0x1200, 0x13}, {0x1201, 0x00}, {0x1302, 0x24}}},
      {.name = "LODA in page 1", .at = 0x2100, .bytes = {0x0C, 0x00, 0x10},
       .after = {{R0, 0x55}, {PSL, 0x40}, {IAR, 0x2103}}, .cycles = 12, .memory = {{0x2010, 0x55}}},
      {.name = "LODA indirect pointer drops bit 7", .at = 0x2100, .bytes = {0x0C, 0x80, 0x10},
       .after = {{R0, 0x56}, {PSL, 0x40}, {IAR, 0x2103}}, .cycles = 18,
       .memory = {{0x2010, 0xC1}, {0x2011, 0x00}, {0x4100, 0x56}}},
      {.name = "LODA index sum is not wrapped", .at = 0x6000, .bytes = {0x0D, 0x7F, 0xFF},
       .before = {{R1, 2}}, .after = {{R0, 0x66}, {PSL, 0x40}, {IAR, 0x6003}}, .cycles = 12,
       .memory = {{0x8001, 0x66}}},
  });
}

// Logic results replace CC and leave the lower six PSL bits alone. EORR with $7E reads its own
// opcode, so R0 becomes 0 ^ $28 = $28 and PSL goes from $3F to $7F. The Z forms combine a register
// into R0, while the immediate forms work on the register the opcode names.
TEST_F(CpuTest, LogicInstructions) {
  RunCases({
      {.name = "EORZ R1", .bytes = {0x21}, .before = {{R0, 0xF0}, {R1, 0xFF}},
       .after = {{R0, 0x0F}, {PSL, 0x40}, {IAR, 0x101}}, .cycles = 6},
      {.name = "EORI to zero", .bytes = {0x24, 0x5A}, .before = {{R0, 0x5A}, {PSL, 0x80}},
       .after = {{R0, 0}, {PSL, 0}, {IAR, 0x102}}, .cycles = 6},
      {.name = "ANDI R2", .bytes = {0x46, 0x0F}, .before = {{R2, 0x3C}},
       .after = {{R2, 0x0C}, {PSL, 0x40}, {IAR, 0x102}}, .cycles = 6},
      {.name = "ANDZ R0 only sets CC", .bytes = {0x40}, .before = {{R0, 0x80}},
       .after = {{PSL, 0x80}, {IAR, 0x101}}, .cycles = 6},
      {.name = "IORI R3", .bytes = {0x67, 0x80}, .before = {{R3, 0x01}},
       .after = {{R3, 0x81}, {PSL, 0x80}, {IAR, 0x102}}, .cycles = 6},
      {.name = "IORA indexed goes into R0", .bytes = {0x6F, 0x72, 0x00},
       .before = {{R3, 1}, {R0, 0x10}}, .after = {{R0, 0x11}, {PSL, 0x40}, {IAR, 0x103}},
       .cycles = 12, .memory = {{0x1201, 0x01}}},
      {.name = "EORR keeps the other PSL bits", .bytes = {0x28, 0x7E}, .before = {{PSL, 0x3F}},
       .after = {{R0, 0x28}, {PSL, 0x7F}, {IAR, 0x102}}, .cycles = 9},
  });
}

// Besides CC, an add rewrites C ($01), OVF ($04) and IDC ($20). $7F + 1 = $80 carries out of the
// low digit and flips the sign, so PSL is $80 + $20 + $04 = $A4. C is added in only when WC ($08)
// is set: 1 + 1 + 1 = 3 with it, 2 without. A flag whose condition fails is cleared, not left
// over.
TEST_F(CpuTest, AddAndSubtract) {
  // For subtraction C and IDC mean "no borrow". 5 - $0A gives $FB with both clear, while 7 - 7
  // gives 0 with both set, PSL $21. Under WC a clear C takes one more away: 5 - 1 - 1 = 3. The
  // result of 5 - 1 sets CC, IDC and C, and with WC still on this makes $40 + $20 + $08 + $01 =
  // $69.
  RunCases({
      {.name = "ADDI overflow into bit 7", .bytes = {0x85, 0x01}, .before = {{R1, 0x7F}},
       .after = {{R1, 0x80}, {PSL, 0xA4}, {IAR, 0x102}}, .cycles = 6},
      {.name = "ADDI carry out", .bytes = {0x84, 0x01}, .before = {{R0, 0xFF}},
       .after = {{R0, 0x00}, {PSL, 0x21}, {IAR, 0x102}}, .cycles = 6},
      {.name = "ADDI carry in with WC", .bytes = {0x84, 0x01}, .before = {{R0, 1}, {PSL, 0x09}},
       .after = {{R0, 3}, {PSL, 0x48}, {IAR, 0x102}}, .cycles = 6},
      {.name = "ADDI ignores C without WC", .bytes = {0x84, 0x01}, .before = {{R0, 1}, {PSL, 0x01}},
       .after = {{R0, 2}, {PSL, 0x40}, {IAR, 0x102}}, .cycles = 6},
      {.name = "ADDI negative overflow", .bytes = {0x84, 0x80}, .before = {{R0, 0x80}},
       .after = {{R0, 0}, {PSL, 0x05}, {IAR, 0x102}}, .cycles = 6},
      {.name = "ADDI clears stale OVF", .bytes = {0x84, 0x01}, .before = {{R0, 1}, {PSL, 0x24}},
       .after = {{R0, 2}, {PSL, 0x40}, {IAR, 0x102}}, .cycles = 6},
      {.name = "ADDZ R2 adds into R0", .bytes = {0x82}, .before = {{R0, 0x10}, {R2, 0x20}},
       .after = {{R0, 0x30}, {PSL, 0x40}, {IAR, 0x101}}, .cycles = 6},
      {.name = "SUBI with borrow", .bytes = {0xA4, 0x0A}, .before = {{R0, 5}},
       .after = {{R0, 0xFB}, {PSL, 0x80}, {IAR, 0x102}}, .cycles = 6},
      {.name = "SUBI overflow", .bytes = {0xA4, 0x01}, .before = {{R0, 0x80}},
       .after = {{R0, 0x7F}, {PSL, 0x45}, {IAR, 0x102}}, .cycles = 6},
      {.name = "SUBI WC and C: nothing extra", .bytes = {0xA4, 0x01}, .before = {{R0, 5}, {PSL, 0x09}},
       .after = {{R0, 4}, {PSL, 0x69}, {IAR, 0x102}}, .cycles = 6},
      {.name = "SUBI WC and no C: one more", .bytes = {0xA4, 0x01}, .before = {{R0, 5}, {PSL, 0x08}},
       .after = {{R0, 3}, {PSL, 0x69}, {IAR, 0x102}}, .cycles = 6},
      {.name = "SUBI no WC ignores C", .bytes = {0xA4, 0x01}, .before = {{R0, 5}},
       .after = {{R0, 4}, {PSL, 0x61}, {IAR, 0x102}}, .cycles = 6},
      {.name = "SUBZ R1 equal", .bytes = {0xA1}, .before = {{R0, 7}, {R1, 7}},
       .after = {{R0, 0}, {PSL, 0x21}, {IAR, 0x101}}, .cycles = 6},
      {.name = "SUBA indexed subtracts from R0", .bytes = {0xAF, 0x72, 0x00},
       .before = {{R0, 9}, {R3, 1}}, .after = {{R0, 6}, {PSL, 0x61}, {IAR, 0x103}}, .cycles = 12,
       .memory = {{0x1201, 3}}},
  });
}

// A compare changes CC alone, $40 when the register is greater and $80 when it is less; no
// register is written, and C, IDC and OVF survive, unlike in a subtraction. PSL bit $02 chooses
// unsigned comparison. The pair 1 and $FF shows the difference: signed it is 1 > -1, giving $40,
// and unsigned 1 < 255, giving $80. Indexed COMA compares R0, since the named register serves as
// the index.
TEST_F(CpuTest, CompareInBothModes) {
  RunCases({
      {.name = "COMI arithmetic: -1 > -128", .bytes = {0xE4, 0x80}, .before = {{R0, 0xFF}},
       .after = {{PSL, 0x40}, {IAR, 0x102}}, .cycles = 6},
      {.name = "COMI logical: 255 > 128", .bytes = {0xE4, 0x80}, .before = {{R0, 0xFF}, {PSL, 0x02}},
       .after = {{PSL, 0x42}, {IAR, 0x102}}, .cycles = 6},
      {.name = "COMI arithmetic: 1 > -1", .bytes = {0xE4, 0xFF}, .before = {{R0, 1}},
       .after = {{PSL, 0x40}, {IAR, 0x102}}, .cycles = 6},
      {.name = "COMI logical: 1 < 255", .bytes = {0xE4, 0xFF}, .before = {{R0, 1}, {PSL, 0x02}},
       .after = {{PSL, 0x82}, {IAR, 0x102}}, .cycles = 6},
      {.name = "COMI equal", .bytes = {0xE4, 0x33}, .before = {{R0, 0x33}, {PSL, 0x40}},
       .after = {{PSL, 0x00}, {IAR, 0x102}}, .cycles = 6},
      {.name = "COMI keeps other PSL bits", .bytes = {0xE4, 0x20}, .before = {{R0, 0x10}, {PSL, 0x2D}},
       .after = {{PSL, 0xAD}, {IAR, 0x102}}, .cycles = 6},
      {.name = "COMZ R1 compares R0 with R1", .bytes = {0xE1}, .before = {{R0, 1}, {R1, 2}, {PSL, 0x02}},
       .after = {{PSL, 0x82}, {IAR, 0x101}}, .cycles = 6},
      {.name = "COMI R2 compares R2", .bytes = {0xE6, 0x10}, .before = {{R2, 0x20}},
       .after = {{PSL, 0x40}, {IAR, 0x102}}, .cycles = 6},
      {.name = "COMA indexed compares R0", .bytes = {0xEE, 0x72, 0x00},
       .before = {{R0, 5}, {R2, 1}, {PSL, 0x80}}, .after = {{PSL, 0x00}, {IAR, 0x103}}, .cycles = 12,
       .memory = {{0x1201, 5}}},
  });
}

// Stores leave CC alone, except that STRZ into registers 1 to 3 sets it from the copied value.
// Writes land only from $1800 to $1B00, both ends included. A refused write still moves IAR and
// costs its full cycles, and the harness compares all of memory, so a byte stored at some other
// address would fail the case too.
TEST_F(CpuTest, StoreAndWriteRule) {
  // Operand addresses form as for loads: STRR at $1810 with $0E writes $1812 + $0E = $1820, and
  // auto-increment takes R1 from $FF to 0 before adding it to $1800. The write rule sees the final
  // address unwrapped, hence $7FFF + 2 is reported as $8001. $C5 logs its error and then still
  // acts as a two-byte immediate load.
  RunCases({
      {.name = "STRZ R0 is a no-op", .bytes = {0xC0}, .before = {{R0, 0x80}, {PSL, 0x40}},
       .after = {{IAR, 0x101}}, .cycles = 6},
      {.name = "STRZ R1 copies R0", .bytes = {0xC1}, .before = {{R0, 0x80}},
       .after = {{R1, 0x80}, {PSL, 0x80}, {IAR, 0x101}}, .cycles = 6},
      {.name = "STRZ R1 with RS=1", .bytes = {0xC1}, .before = {{R1b, 5}, {PSL, 0x50}},
       .after = {{R1b, 0}, {PSL, 0x10}, {IAR, 0x101}}, .cycles = 6},
      {.name = "$C5 is undefined and loads", .bytes = {0xC5, 0x81},
       .after = {{R1, 0x81}, {PSL, 0x80}, {IAR, 0x102}}, .cycles = 3,
       .log = {"ERR:Undefined CPU op code" + kAt0100}},
      {.name = "STRR", .at = 0x1810, .bytes = {0xC9, 0x0E}, .before = {{R1, 0xAB}},
       .after = {{IAR, 0x1812}}, .cycles = 9, .memoryAfter = {{0x1820, 0xAB}}},
      {.name = "STRR indirect", .at = 0x1810, .bytes = {0xCA, 0x82}, .before = {{R2, 0x3C}},
       .after = {{IAR, 0x1812}}, .cycles = 15, .memory = {{0x1814, 0x19}, {0x1815, 0x00}},
       .memoryAfter = {{0x1900, 0x3C}}},
      {.name = "STRR into ROM is dropped", .bytes = {0xC8, 0x10}, .before = {{R0, 1}},
       .after = {{IAR, 0x102}}, .cycles = 9,
       .log = {"ERR:Write address=$0112:274 is unmapped" + kAt0100}},
      {.name = "STRA", .bytes = {0xCE, 0x19, 0x00}, .before = {{R2, 0x3C}, {PSL, 0x40}},
       .after = {{IAR, 0x103}}, .cycles = 12, .memoryAfter = {{0x1900, 0x3C}}},
      {.name = "STRA auto-increment from $FF", .bytes = {0xCD, 0x38, 0x00},
       .before = {{R1, 0xFF}, {R0, 0x5A}}, .after = {{R1, 0}, {IAR, 0x103}}, .cycles = 12,
       .memoryAfter = {{0x1800, 0x5A}}},
      {.name = "STRA auto-decrement", .bytes = {0xCD, 0x58, 0x10}, .before = {{R1, 5}, {R0, 0x11}},
       .after = {{R1, 4}, {IAR, 0x103}}, .cycles = 12, .memoryAfter = {{0x1814, 0x11}}},
      {.name = "STRA indexed stores R0", .bytes = {0xCD, 0x78, 0x10},
       .before = {{R1, 5}, {R0, 0x12}}, .after = {{IAR, 0x103}}, .cycles = 12,
       .memoryAfter = {{0x1815, 0x12}}},
      {.name = "STRA indirect", .bytes = {0xCC, 0x92, 0x00}, .before = {{R0, 0x44}},
       .after = {{IAR, 0x103}}, .cycles = 18, .memory = {{0x1200, 0x1A}, {0x1201, 0xFF}},
       .memoryAfter = {{0x1AFF, 0x44}}},
      {.name = "STRA $1B00 is performed", .bytes = {0xCC, 0x1B, 0x00}, .before = {{R0, 9}},
       .after = {{IAR, 0x103}}, .cycles = 12, .memoryAfter = {{0x1B00, 9}}},
      {.name = "STRA $17FF is refused", .bytes = {0xCC, 0x17, 0xFF}, .before = {{R0, 9}},
       .after = {{IAR, 0x103}}, .cycles = 12,
       .log = {"ERR:Write address=$17FF:6143 is unmapped" + kAt0100}},
      {.name = "STRA $1B01 is refused", .bytes = {0xCC, 0x1B, 0x01}, .before = {{R0, 9}},
       .after = {{IAR, 0x103}}, .cycles = 12,
       .log = {"ERR:Write address=$1B01:6913 is unmapped" + kAt0100}},
      {.name = "STRA to ROM at $0000", .bytes = {0xCC, 0x00, 0x00}, .before = {{R0, 9}},
       .after = {{IAR, 0x103}}, .cycles = 12, .memory = {{0x0000, 0x3F}},
       .log = {"ERR:Write address=$0000:0 is unmapped" + kAt0100}},
      {.name = "STRA to ROM in page 2", .at = 0x4100, .bytes = {0xCC, 0x00, 0x00},
       .after = {{IAR, 0x4103}}, .cycles = 12,
       .log = {"ERR:Write address=$4000:16384 is unmapped at $4100:16640"}},
      {.name = "STRA indexed past $7FFF", .at = 0x6000, .bytes = {0xCD, 0x7F, 0xFF},
       .before = {{R1, 2}}, .after = {{IAR, 0x6003}}, .cycles = 12,
       .log = {"ERR:Write address=$8001:32769 is unmapped at $6000:24576"}},
  });
}

// Reading $19FC through a direct, unindexed absolute operand returns the old value and then leaves
// $FF there, for a compare as well as a load. The neighbour $19FD keeps its byte. So does $19FC
// when it is reached by index ($19FB + 1) or by relative displacement ($19F2 + $0A). Those cases
// list no memoryAfter, which makes the harness demand that the byte stays.
TEST_F(CpuTest, CollisionRegisterReadClearsOnlyOnPlainAbsolute) {
  RunCases({
      {.name = "LODA $19FC", .bytes = {0x0C, 0x19, 0xFC},
       .after = {{R0, 0x05}, {PSL, 0x40}, {IAR, 0x103}}, .cycles = 12,
       .memory = {{0x19FC, 0x05}}, .memoryAfter = {{0x19FC, 0xFF}}},
      {.name = "COMA $19FC", .bytes = {0xEC, 0x19, 0xFC}, .before = {{R0, 0x05}},
       .after = {{IAR, 0x103}}, .cycles = 12, .memory = {{0x19FC, 0x05}},
       .memoryAfter = {{0x19FC, 0xFF}}},
      {.name = "LODA $19FD", .bytes = {0x0C, 0x19, 0xFD},
       .after = {{R0, 0x05}, {PSL, 0x40}, {IAR, 0x103}}, .cycles = 12, .memory = {{0x19FD, 0x05}}},
      {.name = "LODA $19FB indexed to $19FC", .bytes = {0x0D, 0x79, 0xFB}, .before = {{R1, 1}},
       .after = {{R0, 0x05}, {PSL, 0x40}, {IAR, 0x103}}, .cycles = 12, .memory = {{0x19FC, 0x05}}},
      {.name = "LODR $19FC", .at = 0x19F0, .bytes = {0x08, 0x0A},
       .after = {{R0, 0x05}, {PSL, 0x40}, {IAR, 0x19F2}}, .cycles = 9, .memory = {{0x19FC, 0x05}}},
  });
}

// Decimal 15 + 27 = 42. Adding $66 first makes any digit sum above 9 carry out of its digit.
TEST_F(CpuTest, DecimalAdditionThroughDar) {
  Start(0x0100, {0x84, 0x66, 0x84, 0x27, 0x94});  // ADDI R0 $66; ADDI R0 $27; DAR R0
  Cpu.R[0] = 0x15;
  Step();
  EXPECT_EQ(Cpu.R[0], 0x7B);
  Step();
  EXPECT_EQ(Cpu.R[0], 0xA2);
  // The low digits carried ($B + $7) but the high ones did not, so DAR leaves the 2 and adds $A to
  // the high digit: $A + $A = $14, which keeps 4.
  EXPECT_EQ(Cpu.PSL & (kPslC | kPslIDC), kPslIDC);
  Step();
  EXPECT_EQ(Cpu.R[0], 0x42);
  EXPECT_EQ(Cpu.IAR, 0x105);
}

// PPSL must come first: C set means no borrow is pending, so the low byte gives 0 - 1 = $FF and
// clears C. The high byte then takes that borrow, 1 - 0 - 1 = 0.
TEST_F(CpuTest, TwoByteSubtractionWithCarry) {
  // $0100 - $0001: PPSL WC+C; SUBI R0 1 (low); SUBI R1 0 (high, with borrow).
  Start(0x0100, {0x77, 0x09, 0xA4, 0x01, 0xA5, 0x00});
  Cpu.R[0] = 0x00;
  Cpu.R[1] = 0x01;
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(Cpu.R[1] * 256 + Cpu.R[0], 0x00FF);
  // C is set again because the high byte needed no borrow of its own.
  EXPECT_EQ(Cpu.PSL & kPslC, kPslC);
}

// R[4] is the primed R1. Changing RS copies nothing between the banks; it only redirects later
// register numbers.
TEST_F(CpuTest, BankSwitchTakesEffectWithTheNextInstruction) {
  // PPSL RS; LODI R1 $55; CPSL RS; LODI R1 $66.
  Start(0x0100, {0x77, 0x10, 0x05, 0x55, 0x75, 0x10, 0x05, 0x66});
  Cpu.R[1] = 0x11;
  Step();
  EXPECT_EQ(Cpu.R[1], 0x11);
  EXPECT_EQ(Cpu.R[4], 0);
  Step();
  EXPECT_EQ(Cpu.R[4], 0x55);
  EXPECT_EQ(Cpu.R[1], 0x11);
  // CPSL runs here, and the following step loads $66 into the unprimed R1 while R[4] keeps $55.
  Step();
  Step();
  EXPECT_EQ(Cpu.R[1], 0x66);
  EXPECT_EQ(Cpu.R[4], 0x55);
}

}  // namespace
}  // namespace cpu_test
