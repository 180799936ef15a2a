// Branches, calls and returns: conditions, targets across pages, indirect
// targets, the page-zero and indexed branches, the self-branch escape and the
// single-step skip.
#include "cpu/tests/cpu_harness.h"

namespace cpu_test {
namespace {

// Runs single branch instructions from tables of starting state, expected state and cycles, at
// $0100 unless a case gives `at`, then steps two small programs where several instructions must
// work together. In the tables an untouched PSU reads $18, so one call shows as $19. This suffix
// is the instruction's address in hex and decimal, as the self-branch messages end.
const std::string kAt0100 = " at $0100:256";

// Displacements count from the byte after the branch: $10 at $0100 gives $0102 + $10 = $0112, and
// $70 is -16, giving $00F2. Relative targets wrap inside their 8K page: $1FFE + 2 comes out as
// $0000, and $2002 - 3 as $3FFF. The condition code sits in PSL bits 7-6, so $40 is CC 1 (GT) and
// $80 is CC 2 (LT).
TEST_F(CpuTest, ConditionalBranches) {
  // Bit 7 of the displacement makes it indirect: $84 reads the pointer at $0102 + 4 = $0106, whose
  // own top bit is dropped, so $C567 leads to $4567. The 6 extra cycles are due even when the
  // branch is not taken. BIRR and BDRR step the register before testing it, so $FF becomes 0 and
  // falls through, while 0 becomes $FF and branches. An absolute branch to itself is forced on to
  // the next instruction, but a relative one keeps looping.
  RunCases({
      {.name = "BCTR,UN forward", .bytes = {0x1B, 0x10}, .after = {{IAR, 0x112}}, .cycles = 9},
      {.name = "BCTR,EQ taken on CC 0", .bytes = {0x18, 0x10}, .after = {{IAR, 0x112}}, .cycles = 9},
      {.name = "BCTR,GT not taken on CC 0", .bytes = {0x19, 0x10}, .after = {{IAR, 0x102}}, .cycles = 9},
      {.name = "BCTR,LT taken on CC 2", .bytes = {0x1A, 0x70}, .before = {{PSL, 0x80}},
       .after = {{IAR, 0xF2}}, .cycles = 9},
      {.name = "BCTR,UN to itself loops", .bytes = {0x1B, 0x7E}, .after = {{IAR, 0x100}}, .cycles = 9},
      {.name = "BCTR,GT indirect not taken still costs 15", .bytes = {0x19, 0x84},
       .after = {{IAR, 0x102}}, .cycles = 15},
      {.name = "BCTR indirect sets Page", .bytes = {0x1B, 0x84}, .after = {{IAR, 0x4567}, {Page, 2}},
       .cycles = 15, .memory = {{0x106, 0x45 | 0x80}, {0x107, 0x67}}},
      {.name = "BCTR one past the page end", .at = 0x1FFE, .bytes = {0x1B, 0x00},
       .after = {{IAR, 0x0000}}, .cycles = 9},
      {.name = "BCTR below the page start", .at = 0x2000, .bytes = {0x1B, 0x7D},
       .after = {{IAR, 0x3FFF}}, .cycles = 9},
      {.name = "BCTA,UN", .bytes = {0x1F, 0x12, 0x34}, .after = {{IAR, 0x1234}}, .cycles = 9},
      {.name = "BCTA into page 2", .bytes = {0x1F, 0x45, 0x00}, .after = {{IAR, 0x4500}, {Page, 2}},
       .cycles = 9},
      {.name = "BCTA back to page 0", .at = 0x6100, .bytes = {0x1F, 0x01, 0x00},
       .after = {{IAR, 0x0100}, {Page, 0}}, .cycles = 9},
      {.name = "BCTA,GT not taken", .bytes = {0x1D, 0x12, 0x34}, .after = {{IAR, 0x103}}, .cycles = 9},
      {.name = "BCTA indirect", .bytes = {0x1F, 0x92, 0x00}, .after = {{IAR, 0x6543}, {Page, 3}},
       .cycles = 15, .memory = {{0x1200, 0x65}, {0x1201, 0x43}}},
      {.name = "BCTA to itself escapes", .bytes = {0x1F, 0x01, 0x00}, .after = {{IAR, 0x103}},
       .cycles = 9,
       .log = {"ERR:CPU forced out of recusive loop" + kAt0100, "        by software" + kAt0100}},
      {.name = "BCFR,EQ taken on CC 1", .bytes = {0x98, 0x10}, .before = {{PSL, 0x40}},
       .after = {{IAR, 0x112}}, .cycles = 9},
      {.name = "BCFR,EQ not taken on CC 0", .bytes = {0x98, 0x10}, .after = {{IAR, 0x102}}, .cycles = 9},
      {.name = "BCFA,LT taken on CC 0", .bytes = {0x9E, 0x12, 0x34}, .after = {{IAR, 0x1234}},
       .cycles = 9},
      {.name = "BRNR R1 not zero", .bytes = {0x59, 0x10}, .before = {{R1, 1}},
       .after = {{IAR, 0x112}}, .cycles = 9},
      {.name = "BRNR R1 zero", .bytes = {0x59, 0x10}, .after = {{IAR, 0x102}}, .cycles = 9},
      {.name = "BRNA R1 tests R1' with RS=1", .bytes = {0x5D, 0x12, 0x34},
       .before = {{PSL, 0x10}, {R1, 1}}, .after = {{IAR, 0x103}}, .cycles = 9},
      {.name = "BIRR R1 from $FF", .bytes = {0xD9, 0x10}, .before = {{R1, 0xFF}, {PSL, 0x40}},
       .after = {{R1, 0}, {IAR, 0x102}}, .cycles = 9},
      {.name = "BIRR R1 taken", .bytes = {0xD9, 0x10}, .before = {{R1, 1}},
       .after = {{R1, 2}, {IAR, 0x112}}, .cycles = 9},
      {.name = "BIRA costs 12", .bytes = {0xDD, 0x12, 0x34}, .after = {{R1, 1}, {IAR, 0x1234}},
       .cycles = 12},
      {.name = "BDRR R1 from 1", .bytes = {0xF9, 0x10}, .before = {{R1, 1}, {PSL, 0x80}},
       .after = {{R1, 0}, {IAR, 0x102}}, .cycles = 9},
      {.name = "BDRR R1 from 0", .bytes = {0xF9, 0x10}, .after = {{R1, 0xFF}, {IAR, 0x112}},
       .cycles = 9},
      {.name = "BDRA R3' with RS=1", .bytes = {0xFF, 0x12, 0x34}, .before = {{PSL, 0x10}, {R3b, 2}},
       .after = {{R3b, 1}, {IAR, 0x1234}}, .cycles = 9},
      {.name = "single step: BCFR back over one instruction goes on", .bytes = {0x98, 0x7C},
       .before = {{PSL, 0x80}}, .after = {{IAR, 0x102}}, .cycles = 9, .singleStep = 1},
      {.name = "single step: indirect BCTR -4 still follows its pointer", .bytes = {0x1B, 0xFC},
       .after = {{IAR, 0x0300}}, .cycles = 15, .memory = {{0xFE, 0x03}, {0xFF, 0x00}},
       .singleStep = 1},
  });
}

// A call steps the stack pointer first and then stores, so from pointer 0 the return address lands
// in S1; from 7 it wraps to S0 and PSU $DF becomes $D8, the upper bits kept. A return reads the
// entry at the pointer and then steps down, so on an empty stack it takes S0 and leaves the
// pointer at 7.
TEST_F(CpuTest, CallsAndReturns) {
  // The forced exit from a call to itself does not undo the push: S1 still holds $0103 and PSU
  // stays at $19.
  RunCases({
      {.name = "BSTR,UN", .bytes = {0x3B, 0x10}, .after = {{IAR, 0x112}, {PSU, 0x19}, {S1, 0x102}},
       .cycles = 9},
      {.name = "BSTA,EQ", .bytes = {0x3C, 0x12, 0x34},
       .after = {{IAR, 0x1234}, {PSU, 0x19}, {S1, 0x103}}, .cycles = 9},
      {.name = "BSTA,GT not taken", .bytes = {0x3D, 0x12, 0x34}, .after = {{IAR, 0x103}}, .cycles = 9},
      {.name = "BSTA to itself keeps its return address", .bytes = {0x3F, 0x01, 0x00},
       .after = {{IAR, 0x103}, {PSU, 0x19}, {S1, 0x103}}, .cycles = 9,
       .log = {"ERR:CPU forced out of recusive loop" + kAt0100, "        by software" + kAt0100}},
      {.name = "BSNR R2", .bytes = {0x7A, 0x10}, .before = {{R2, 1}},
       .after = {{IAR, 0x112}, {PSU, 0x19}, {S1, 0x102}}, .cycles = 9},
      {.name = "BSNA R0 zero", .bytes = {0x7C, 0x12, 0x34}, .after = {{IAR, 0x103}}, .cycles = 9},
      {.name = "BSFR,GT on CC 0", .bytes = {0xB9, 0x10},
       .after = {{IAR, 0x112}, {PSU, 0x19}, {S1, 0x102}}, .cycles = 9},
      {.name = "BSFA,EQ not taken on CC 0", .bytes = {0xBC, 0x12, 0x34}, .after = {{IAR, 0x103}},
       .cycles = 9},
      {.name = "call keeps Sense and Flag", .bytes = {0x3B, 0x10}, .before = {{PSU, 0xDF}},
       .after = {{IAR, 0x112}, {PSU, 0xD8}, {S0, 0x102}}, .cycles = 9},
      {.name = "RETC,UN", .bytes = {0x17}, .before = {{PSU, 0x19}, {S1, 0x4567}},
       .after = {{IAR, 0x4567}, {Page, 2}, {PSU, 0x18}}, .cycles = 9},
      {.name = "RETC,EQ not taken on CC 1", .bytes = {0x14}, .before = {{PSU, 0x19}, {PSL, 0x40}},
       .after = {{IAR, 0x101}}, .cycles = 9},
      {.name = "RETC,UN on an empty stack", .bytes = {0x17}, .after = {{IAR, 0}, {PSU, 0x1F}},
       .cycles = 9},
      {.name = "RETE,GT on CC 1", .bytes = {0x35}, .before = {{PSU, 0x19}, {S1, 0x200}, {PSL, 0x40}},
       .after = {{IAR, 0x200}, {PSU, 0x18}}, .cycles = 9},
  });
}

// The zero-page forms count their signed displacement from address 0 and wrap within page 0: $7F
// is -1 and gives $1FFF, $40 is -64 and gives $1FC0.
TEST_F(CpuTest, PageZeroAndIndexedBranches) {
  // The self-branch check looks at the sum, not the base: base $0100 with R3 = 0 escapes to $0103,
  // while R3 = 3 reaches the same address as an ordinary branch, without the log lines. The sum
  // may pass 15 bits, as $7FFF + 2 = $8001 does.
  RunCases({
      {.name = "ZBRR $7F", .bytes = {0x9B, 0x7F}, .after = {{IAR, 0x1FFF}}, .cycles = 9},
      {.name = "ZBRR $40", .bytes = {0x9B, 0x40}, .after = {{IAR, 0x1FC0}}, .cycles = 9},
      {.name = "ZBRR $3F", .bytes = {0x9B, 0x3F}, .after = {{IAR, 0x003F}}, .cycles = 9},
      {.name = "ZBRR from page 2", .at = 0x4100, .bytes = {0x9B, 0x10},
       .after = {{IAR, 0x0010}, {Page, 0}}, .cycles = 9},
      {.name = "ZBRR indirect", .bytes = {0x9B, 0x90}, .after = {{IAR, 0x4500}, {Page, 2}},
       .cycles = 15, .memory = {{0x0010, 0x45}, {0x0011, 0x00}}},
      {.name = "ZBRR to itself loops", .at = 0x0010, .bytes = {0x9B, 0x10},
       .after = {{IAR, 0x0010}}, .cycles = 9},
      {.name = "ZBSR", .bytes = {0xBB, 0x05}, .after = {{IAR, 0x0005}, {PSU, 0x19}, {S1, 0x102}},
       .cycles = 9},
      {.name = "BXA adds R3", .bytes = {0x9F, 0x10, 0x00}, .before = {{R3, 0x10}},
       .after = {{IAR, 0x1010}}, .cycles = 9},
      {.name = "BXA with RS=1 adds R3'", .bytes = {0x9F, 0x10, 0x00},
       .before = {{PSL, 0x10}, {R3, 0x10}, {R3b, 0x20}}, .after = {{IAR, 0x1020}}, .cycles = 9},
      {.name = "BXA sum is not masked", .at = 0x6000, .bytes = {0x9F, 0x7F, 0xFF},
       .before = {{R3, 0x02}}, .after = {{IAR, 0x8001}}, .cycles = 9},
      {.name = "BSXA", .bytes = {0xBF, 0x10, 0x00}, .before = {{R3, 1}},
       .after = {{IAR, 0x1001}, {PSU, 0x19}, {S1, 0x103}}, .cycles = 9},
      {.name = "BXA to itself with R3 = 0 escapes", .bytes = {0x9F, 0x01, 0x00},
       .after = {{IAR, 0x103}}, .cycles = 9,
       .log = {"ERR:CPU forced out of recusive loop" + kAt0100, "        by software" + kAt0100}},
      {.name = "BXA based on itself goes to base + R3", .bytes = {0x9F, 0x01, 0x00},
       .before = {{R3, 3}}, .after = {{IAR, 0x103}}, .cycles = 9},
      {.name = "BSXA based on itself goes to base + R3'", .bytes = {0xBF, 0x01, 0x00},
       .before = {{PSL, 0x10}, {R3b, 6}}, .after = {{IAR, 0x106}, {PSU, 0x19}, {S1, 0x103}},
       .cycles = 9},
  });
}

TEST_F(CpuTest, SingleStepLeavesAPollingLoop) {
  // $0100 TPSU $80; $0102 BCFR,EQ back to $0100.
  const std::vector<int> loop = {0xB4, 0x80, 0x98, 0x7C};
  Start(0x0100, loop);
  // Starts on the branch itself, so TPSU never runs and the condition code set next decides the
  // outcome.
  Cpu.IAR = 0x0102;
  Cpu.PSL = kCCNegative;
  Step();
  EXPECT_EQ(Cpu.IAR, 0x0100) << "outside single steps the loop branches";

  // The same branch again with the same condition, so only the single-step flag can change the
  // result.
  Cpu.IAR = 0x0102;
  Shell.SingleStep = 1;
  Step();
  EXPECT_EQ(Cpu.IAR, 0x0104) << "a single step goes on behind the branch";
}

TEST_F(CpuTest, NineNestedCallsWrapTheStack) {
  // $0k00: BSTA,UN $0(k+1)00; $0k03: RETC,UN for k = 1..9; $0A00: RETC,UN.
  for (int k = 1; k <= 9; ++k) Load(k * 0x100, {0x3F, k + 1, 0x00, 0x17});
  // The innermost routine only returns. These loads come before Start, which must leave them in
  // memory for the calls to reach.
  Load(0x0A00, {0x17});
  Start(0x0100, {0x3F, 0x02, 0x00});
  // Each step is one call. $0103 to $0703 go to entries 1 to 7, $0803 wraps to entry 0 and $0903
  // replaces $0103 in entry 1.
  for (int i = 0; i < 9; ++i) Step();
  ASSERT_EQ(Cpu.IAR, 0x0A00);
  EXPECT_EQ(Cpu.PSU & kPsuStackPointer, 1);  // nine pushes from SP 0

  std::vector<int> returns;
  // Each step is one RETC, and each return address holds the next RETC. The pointer goes 1, 0, 7
  // and down to 1 again, so entry 1 is read first and last and $0903 appears twice.
  for (int i = 0; i < 9; ++i) {
    Step();
    returns.push_back(Cpu.IAR);
  }
  // Entry 1 held the first call's address until the ninth call overwrote it.
  const std::vector<int> expected = {0x0903, 0x0803, 0x0703, 0x0603, 0x0503,
                                     0x0403, 0x0303, 0x0203, 0x0903};
  EXPECT_EQ(returns, expected);
  // Nine pushes and nine pulls cancel out even though the stack has eight entries, and neither
  // wrap writes to the log.
  EXPECT_EQ(Cpu.PSU & kPsuStackPointer, 0);
  EXPECT_EQ(LogLines.Count, 0);
}

}  // namespace
}  // namespace cpu_test
