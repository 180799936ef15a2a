// Program-status instructions, rotates, decimal adjust, input/output and the
// undefined opcodes.
#include "cpu/tests/cpu_harness.h"

namespace cpu_test {
namespace {

// Every PSU instruction here leaves bits 4-3 set: SPSU turns $02 into $1A in both R0 and PSU, and
// TPSU sets them although it only tests. Sense ($80) can be set by LPSU but not cleared by LPSU or
// CPSU. FlagOut mirrors Flag ($40) after the step. CPSU with $58 on $DA first leaves $82, then
// bits 4-3 return, giving $9A.
TEST_F(CpuTest, ProgramStatusInstructions) {
  // SPSU and SPSL do not touch CC, unlike ordinary loads. The test instructions give CC 0 when all
  // masked bits are set and $80 otherwise: $F0 passes mask $30 but fails $31 on bit 0. TPSL must
  // read PSL before writing CC, since mask $C1 covers the CC bits themselves; clearing them first
  // would turn a match into a miss.
  RunCases({
      {.name = "SPSU", .bytes = {0x12}, .before = {{PSU, 0xDA}, {PSL, 0x40}},
       .after = {{R0, 0xDA}, {FlagOut, 1}, {IAR, 0x101}}, .cycles = 6},
      {.name = "SPSU sets bits 4-3", .bytes = {0x12}, .before = {{PSU, 0x02}},
       .after = {{R0, 0x1A}, {PSU, 0x1A}, {IAR, 0x101}}, .cycles = 6},
      {.name = "SPSL leaves CC", .bytes = {0x13}, .before = {{PSL, 0x4D}},
       .after = {{R0, 0x4D}, {IAR, 0x101}}, .cycles = 6},
      {.name = "LPSU sets SP 7", .bytes = {0x92}, .before = {{R0, 0x07}},
       .after = {{PSU, 0x1F}, {IAR, 0x101}}, .cycles = 6},
      {.name = "LPSU sets Sense and Flag", .bytes = {0x92}, .before = {{R0, 0xC0}},
       .after = {{PSU, 0xD8}, {FlagOut, 1}, {IAR, 0x101}}, .cycles = 6},
      {.name = "LPSU cannot clear Sense", .bytes = {0x92}, .before = {{PSU, 0xD8}, {FlagOut, 1}},
       .after = {{PSU, 0x98}, {FlagOut, 0}, {IAR, 0x101}}, .cycles = 6},
      {.name = "LPSL", .bytes = {0x93}, .before = {{R0, 0xFF}},
       .after = {{PSL, 0xFF}, {IAR, 0x101}}, .cycles = 6},
      {.name = "CPSU", .bytes = {0x74, 0x58}, .before = {{PSU, 0xDA}, {FlagOut, 1}},
       .after = {{PSU, 0x9A}, {FlagOut, 0}, {IAR, 0x102}}, .cycles = 9},
      {.name = "CPSU cannot clear Sense", .bytes = {0x74, 0x80}, .before = {{PSU, 0x98}},
       .after = {{IAR, 0x102}}, .cycles = 9},
      {.name = "CPSL", .bytes = {0x75, 0x11}, .before = {{PSL, 0xFF}},
       .after = {{PSL, 0xEE}, {IAR, 0x102}}, .cycles = 9},
      {.name = "PPSU", .bytes = {0x76, 0x43},
       .after = {{PSU, 0x5B}, {FlagOut, 1}, {IAR, 0x102}}, .cycles = 9},
      {.name = "PPSL", .bytes = {0x77, 0x10}, .after = {{PSL, 0x10}, {IAR, 0x102}}, .cycles = 9},
      {.name = "TPSU all set", .bytes = {0xB4, 0x80}, .before = {{PSU, 0x98}, {PSL, 0x80}},
       .after = {{PSL, 0x00}, {IAR, 0x102}}, .cycles = 9},
      {.name = "TPSU not all set", .bytes = {0xB4, 0x80}, .before = {{PSU, 0x00}},
       .after = {{PSU, 0x18}, {PSL, 0x80}, {IAR, 0x102}}, .cycles = 9},
      {.name = "TPSL tests before CC changes", .bytes = {0xB5, 0xC1}, .before = {{PSL, 0xC1}},
       .after = {{PSL, 0x01}, {IAR, 0x102}}, .cycles = 9},
      {.name = "TPSL not all set", .bytes = {0xB5, 0x03}, .before = {{PSL, 0x01}},
       .after = {{PSL, 0x81}, {IAR, 0x102}}, .cycles = 9},
      {.name = "TMI R1 mask $30", .bytes = {0xF5, 0x30}, .before = {{R1, 0xF0}, {PSL, 0x40}},
       .after = {{PSL, 0x00}, {IAR, 0x102}}, .cycles = 9},
      {.name = "TMI R1 mask $31", .bytes = {0xF5, 0x31}, .before = {{R1, 0xF0}},
       .after = {{PSL, 0x80}, {IAR, 0x102}}, .cycles = 9},
  });
}

// Without WC a rotate moves eight bits around and leaves C and IDC as they were. With WC it runs
// through C as a ninth bit: $02 rotated right with C set gives $81 and clears C. IDC is then
// copied from bit 5 of the result, so $10 rotated left to $20 sets it. OVF is set when bit 7
// changes; the $21 to $42 case has no such change and keeps an OVF that was already set.
TEST_F(CpuTest, RotatesAndDecimalAdjust) {
  // DAR adds $A to the low digit when IDC is clear and to the high digit when C is clear, dropping
  // any carry between them. $1F with C set becomes $19, because $F + $A = $19 keeps only the 9. It
  // reads C and IDC without changing them, and sets CC from the result.
  RunCases({
      {.name = "RRR without WC keeps C and IDC", .bytes = {0x51}, .before = {{R1, 0x01}, {PSL, 0x21}},
       .after = {{R1, 0x80}, {PSL, 0xA5}, {IAR, 0x101}}, .cycles = 6},
      {.name = "RRR with WC", .bytes = {0x50}, .before = {{R0, 0x02}, {PSL, 0x09}},
       .after = {{R0, 0x81}, {PSL, 0x8C}, {IAR, 0x101}}, .cycles = 6},
      {.name = "RRR with WC, bit 0 into C", .bytes = {0x50}, .before = {{R0, 0x41}, {PSL, 0x08}},
       .after = {{R0, 0x20}, {PSL, 0x69}, {IAR, 0x101}}, .cycles = 6},
      {.name = "RRL with WC", .bytes = {0xD0}, .before = {{R0, 0x40}, {PSL, 0x09}},
       .after = {{R0, 0x81}, {PSL, 0x8C}, {IAR, 0x101}}, .cycles = 6},
      {.name = "RRL without WC", .bytes = {0xD2}, .before = {{R2, 0x81}},
       .after = {{R2, 0x03}, {PSL, 0x44}, {IAR, 0x101}}, .cycles = 6},
      {.name = "RRL keeps OVF", .bytes = {0xD1}, .before = {{R1, 0x21}, {PSL, 0x04}},
       .after = {{R1, 0x42}, {PSL, 0x44}, {IAR, 0x101}}, .cycles = 6},
      {.name = "RRL with WC sets IDC from the result", .bytes = {0xD0}, .before = {{R0, 0x10}, {PSL, 0x08}},
       .after = {{R0, 0x20}, {PSL, 0x68}, {IAR, 0x101}}, .cycles = 6},
      {.name = "RRL R1 with RS=1", .bytes = {0xD1}, .before = {{R1b, 0x01}, {PSL, 0x10}},
       .after = {{R1b, 0x02}, {PSL, 0x50}, {IAR, 0x101}}, .cycles = 6},
      {.name = "DAR after a decimal add", .bytes = {0x94}, .before = {{R0, 0xA2}, {PSL, 0x20}},
       .after = {{R0, 0x42}, {PSL, 0x60}, {IAR, 0x101}}, .cycles = 9},
      {.name = "DAR with C and IDC set", .bytes = {0x95}, .before = {{R1, 0x42}, {PSL, 0x21}},
       .after = {{PSL, 0x61}, {IAR, 0x101}}, .cycles = 9},
      {.name = "DAR low digit only", .bytes = {0x94}, .before = {{R0, 0x1F}, {PSL, 0x01}},
       .after = {{R0, 0x19}, {PSL, 0x41}, {IAR, 0x101}}, .cycles = 9},
  });
}

// Port reads deliver 0 and therefore clear CC, whatever the register held. Port writes change
// nothing but IAR. REDE and WRTE carry a port byte, so they take two bytes and 9 cycles instead of
// one byte and 6.
TEST_F(CpuTest, InputOutputAndUndefinedOpcodes) {
  const std::string undefined = "ERR:Undefined CPU op code at $0100:256";
  // The undefined opcodes here are one byte long, cost 3 cycles and alter no register. $90 and $91
  // behave the same but list no log, so a message from either would fail the case.
  RunCases({
      {.name = "REDC R1", .bytes = {0x31}, .before = {{R1, 5}, {PSL, 0x40}},
       .after = {{R1, 0}, {PSL, 0}, {IAR, 0x101}}, .cycles = 6},
      {.name = "REDD R2", .bytes = {0x72}, .before = {{R2, 5}, {PSL, 0x80}},
       .after = {{R2, 0}, {PSL, 0}, {IAR, 0x101}}, .cycles = 6},
      {.name = "REDE R3", .bytes = {0x57, 0x10}, .before = {{R3, 9}, {PSL, 0x40}},
       .after = {{R3, 0}, {PSL, 0}, {IAR, 0x102}}, .cycles = 9},
      {.name = "WRTC", .bytes = {0xB1}, .before = {{R1, 5}}, .after = {{IAR, 0x101}}, .cycles = 6},
      {.name = "WRTD", .bytes = {0xF2}, .before = {{R2, 5}}, .after = {{IAR, 0x101}}, .cycles = 6},
      {.name = "WRTE", .bytes = {0xD5, 0x10}, .after = {{IAR, 0x102}}, .cycles = 9},
      {.name = "$10", .bytes = {0x10}, .after = {{IAR, 0x101}}, .cycles = 3, .log = {undefined}},
      {.name = "$11", .bytes = {0x11}, .after = {{IAR, 0x101}}, .cycles = 3, .log = {undefined}},
      {.name = "$B6", .bytes = {0xB6}, .after = {{IAR, 0x101}}, .cycles = 3, .log = {undefined}},
      {.name = "$B7", .bytes = {0xB7}, .after = {{IAR, 0x101}}, .cycles = 3, .log = {undefined}},
      {.name = "$90 is silent", .bytes = {0x90}, .after = {{IAR, 0x101}}, .cycles = 3},
      {.name = "$91 is silent", .bytes = {0x91}, .after = {{IAR, 0x101}}, .cycles = 3},
  });
}

}  // namespace
}  // namespace cpu_test
