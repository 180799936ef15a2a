// The 2650 core by tables of cases: bytes at an origin, registers before,
// registers, flags, PC and cycles after.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"

namespace pmemu::testing {
namespace {

// Executes single instructions of the 2650 core and compares the registers, both status bytes, PC
// and cycle count with a table of expected values. A case passes through Check, which has Load
// reset the machine and place registers, code and data, then has Step fetch one opcode and
// dispatch it through HandlerTable. Everything is kept in the shared g, so Load has to come before
// Step, and any extra set-up goes between the two. Tests of state that a case has no field for,
// such as the return stack or the second register bank, call Load and Step themselves and then
// look into g.emu.
struct Regs {
  uint8_t r0 = 0, r1 = 0, r2 = 0, r3 = 0, psu = 0, psl = 0;
};

struct CpuCase {
  const char* name;
  uint16_t org;
  std::vector<uint8_t> code;
  Regs before;
  std::vector<std::pair<uint16_t, uint8_t>> memory;  // poked before the step
  // A register or status byte not named here is expected to be 0, not merely unchanged, so an
  // input that should survive has to be repeated.
  Regs after;
  uint16_t pc;
  int cycles;
};

class PmemuCpuTest : public PmemuTest {
 protected:
  void SetUp() override {
    PmemuTest::SetUp();
    StartVideo();
    ResetMachineState();
  }
  // Program memory is not cleared between cases, so bytes of an earlier case in the same test can
  // still be there; a case should poke the data its result depends on.
  void Load(const CpuCase& c) {
    ResetMachineState();
    g.emu.R[0] = c.before.r0;
    g.emu.R[1] = c.before.r1;
    g.emu.R[2] = c.before.r2;
    g.emu.R[3] = c.before.r3;
    g.emu.PSU = c.before.psu;
    g.emu.PSL = c.before.psl;
    g.emu.PC = c.org;
    // Step never refills the budget, so what is missing from 100 afterwards is the cost of the
    // instruction.
    g.emu.cycle_budget = 100;
    // The mask wraps code at the top of the 16 KB space: a second byte at origin $3FFF would land
    // at $0000.
    for (size_t i = 0; i < c.code.size(); ++i) g.memory[(c.org + i) & 0x3FFF] = c.code[i];
    // Written straight into the array, past the rule that drops processor writes to ROM, and after
    // the code, so an entry may also replace a code byte.
    for (auto [a, v] : c.memory) g.memory[a] = v;
  }
  // One instruction; true when it entered the monitor.
  bool Step() {
    try {
      uint8_t op = Peek(g.emu.PC);
      // Handlers expect PC to be past the opcode already. A relative operand then counts from the
      // end of the instruction: at $100, displacement 5 reaches $102 + 5 = $107.
      ++g.emu.PC;
      // Dispatching directly instead of through StepEmulation leaves out scanlines and frame ends,
      // which would change the budget and the sense bit.
      HandlerTable[op]();
    } catch (const MonitorEntry&) {
      // Only a monitor entry is caught; another exception escapes and fails the test.
      return true;
    }
    return false;
  }
  // Memory is not compared, so the store tests read g.memory after each call.
  void Check(const CpuCase& c) {
    Load(c);
    Step();
    const Regs& e = c.after;
    EXPECT_EQ(g.emu.R[0], e.r0) << c.name << ": R0";
    EXPECT_EQ(g.emu.R[1], e.r1) << c.name << ": R1";
    EXPECT_EQ(g.emu.R[2], e.r2) << c.name << ": R2";
    EXPECT_EQ(g.emu.R[3], e.r3) << c.name << ": R3";
    EXPECT_EQ(g.emu.PSU, e.psu) << c.name << ": PSU";
    EXPECT_EQ(g.emu.PSL, e.psl) << c.name << ": PSL";
    EXPECT_EQ(g.emu.PC, c.pc) << c.name << ": PC";
    EXPECT_EQ(100 - g.emu.cycle_budget, c.cycles) << c.name << ": cycles";
  }
};

// GT and LT are the two bits of the condition code, and both clear means equal or zero. After a
// subtraction C set means a borrow, and with WC set that borrow is taken off the next one: 5 - 0 -
// 1 = 4.
constexpr uint8_t GT = 0x40, LT = 0x80, IDC = 0x20, RS = 0x10, WC = 0x08, OVF = 0x04,
                  COM = 0x02, C = 0x01;

// Adding 1 to $7F shows the flags together: the low nibble carries (IDC), 127 + 1 leaves the
// signed range (OVF), $80 is negative (LT), and nothing leaves bit 7, so C stays clear.
// Comparisons are signed unless COM is set: $80 against 1 gives LT as -128 but GT as 128. A bit
// test gives 0 when all mask bits are set and LT otherwise.
TEST_F(PmemuCpuTest, RegisterAndImmediateForms) {
  const CpuCase cases[] = {
      {"lodz r0", 0x100, {0x00}, {.r0 = 0x85}, {}, {.r0 = 0x85, .psl = LT}, 0x101, 2},
      {"lodz r2", 0x100, {0x02}, {.r2 = 0x40}, {}, {.r0 = 0x40, .r2 = 0x40, .psl = GT}, 0x101, 2},
      {"eorz r0", 0x100, {0x20}, {.r0 = 0x55, .psl = GT}, {}, {.psl = 0}, 0x101, 2},
      {"andz r1", 0x100, {0x41}, {.r0 = 0xF0, .r1 = 0x3C}, {}, {.r0 = 0x30, .r1 = 0x3C, .psl = GT}, 0x101, 2},
      {"iorz r3", 0x100, {0x63}, {.r0 = 0x01, .r3 = 0x80}, {}, {.r0 = 0x81, .r3 = 0x80, .psl = LT}, 0x101, 2},
      {"addz r1", 0x100, {0x81}, {.r0 = 0x7F, .r1 = 0x01}, {}, {.r0 = 0x80, .r1 = 0x01, .psl = LT | IDC | OVF}, 0x101, 2},
      {"subz r1", 0x100, {0xA1}, {.r0 = 0x10, .r1 = 0x01}, {}, {.r0 = 0x0F, .r1 = 0x01, .psl = GT | IDC}, 0x101, 2},
      {"strz r1 keeps flags", 0x100, {0xC1}, {.r0 = 0x12, .psl = GT}, {}, {.r0 = 0x12, .r1 = 0x12, .psl = GT}, 0x101, 2},
      {"comz r1 signed", 0x100, {0xE1}, {.r0 = 0x80, .r1 = 0x01}, {}, {.r0 = 0x80, .r1 = 0x01, .psl = LT}, 0x101, 2},
      {"nop", 0x100, {0xC0}, {.r0 = 1, .psl = GT}, {}, {.r0 = 1, .psl = GT}, 0x101, 2},
      {"lodi r1", 0x100, {0x05, 0x42}, {}, {}, {.r1 = 0x42, .psl = GT}, 0x102, 2},
      {"eori r2", 0x100, {0x26, 0xFF}, {.r2 = 0x0F}, {}, {.r2 = 0xF0, .psl = LT}, 0x102, 2},
      {"andi r3", 0x100, {0x47, 0x0F}, {.r3 = 0xF0}, {}, {.psl = 0}, 0x102, 2},
      {"iori r0", 0x100, {0x64, 0x01}, {.r0 = 0x10}, {}, {.r0 = 0x11, .psl = GT}, 0x102, 2},
      {"addi overflow", 0x100, {0x84, 0x01}, {.r0 = 0x7F}, {}, {.r0 = 0x80, .psl = LT | IDC | OVF}, 0x102, 2},
      {"addi carry out", 0x100, {0x84, 0x01}, {.r0 = 0xFF}, {}, {.r0 = 0x00, .psl = IDC | C}, 0x102, 2},
      {"addi with carry", 0x100, {0x84, 0x10}, {.r0 = 0x10, .psl = WC | C}, {}, {.r0 = 0x21, .psl = GT | WC}, 0x102, 2},
      {"addi carry ignored without WC", 0x100, {0x84, 0x10}, {.r0 = 0x10, .psl = C}, {}, {.r0 = 0x20, .psl = GT}, 0x102, 2},
      {"subi borrow", 0x100, {0xA4, 0x01}, {.r0 = 0x00}, {}, {.r0 = 0xFF, .psl = LT | IDC | C}, 0x102, 2},
      {"subi with borrow", 0x100, {0xA4, 0x00}, {.r0 = 0x05, .psl = WC | C}, {}, {.r0 = 0x04, .psl = GT | WC}, 0x102, 2},
      {"subi overflow", 0x100, {0xA4, 0x01}, {.r0 = 0x80}, {}, {.r0 = 0x7F, .psl = GT | IDC | OVF}, 0x102, 2},
      {"comi signed", 0x100, {0xE4, 0x01}, {.r0 = 0x80}, {}, {.r0 = 0x80, .psl = LT}, 0x102, 2},
      {"comi unsigned", 0x100, {0xE4, 0x01}, {.r0 = 0x80, .psl = COM}, {}, {.r0 = 0x80, .psl = COM | GT}, 0x102, 2},
      {"comi r1 equal", 0x100, {0xE5, 0x33}, {.r1 = 0x33, .psl = LT}, {}, {.r1 = 0x33, .psl = 0}, 0x102, 2},
      {"tmi all set", 0x100, {0xF5, 0x03}, {.r1 = 0xF3, .psl = LT}, {}, {.r1 = 0xF3, .psl = 0}, 0x102, 3},
      {"tmi some clear", 0x100, {0xF5, 0x0C}, {.r1 = 0xF3}, {}, {.r1 = 0xF3, .psl = LT}, 0x102, 3},
  };
  for (const CpuCase& c : cases) Check(c);
}

// Relative displacements are 7-bit signed and wrap within the 8 KB page: $1FF2 + $3F gives $0031.
// Bit 7 asks for indirection, and pointer bits above the 16 KB space are dropped, so $5234 leads
// to $1234. In absolute forms bits 6-5 select indexing: 01 increments first, 10 decrements first,
// 11 leaves the index alone. An indexed instruction names the index register, and the data goes
// through R0. Unindexed, the page comes from PC: at $2100, operand $0100 reads $2100, the opcode
// $0C, and not the $11 poked at $0100.
TEST_F(PmemuCpuTest, RelativeAndAbsoluteForms) {
  const CpuCase cases[] = {
      {"lodr forward", 0x100, {0x08, 0x05}, {}, {{0x107, 0x99}}, {.r0 = 0x99, .psl = LT}, 0x102, 3},
      {"lodr backward", 0x100, {0x09, 0x7E}, {}, {}, {.r1 = 0x09, .psl = GT}, 0x102, 3},
      {"lodr indirect", 0x100, {0x08, 0x85}, {}, {{0x107, 0x52}, {0x108, 0x34}, {0x1234, 0x77}},
       {.r0 = 0x77, .psl = GT}, 0x102, 3},
      {"lodr wraps in page", 0x1FF0, {0x08, 0x3F}, {}, {{0x0031, 0x44}}, {.r0 = 0x44, .psl = GT}, 0x1FF2, 3},
      {"addr", 0x100, {0x88, 0x02}, {.r0 = 1}, {{0x104, 2}}, {.r0 = 3, .psl = GT}, 0x102, 3},
      {"loda r1", 0x100, {0x0D, 0x12, 0x34}, {}, {{0x1234, 0x80}}, {.r1 = 0x80, .psl = LT}, 0x103, 4},
      {"loda r1 increment", 0x100, {0x0D, 0x32, 0x00}, {.r1 = 0x04}, {{0x1205, 0x66}},
       {.r0 = 0x66, .r1 = 0x05, .psl = GT}, 0x103, 4},
      {"loda r2 decrement wraps", 0x100, {0x0E, 0x52, 0x00}, {.r2 = 0x00}, {{0x12FF, 0x01}},
       {.r0 = 0x01, .r2 = 0xFF, .psl = GT}, 0x103, 4},
      {"loda r3 indexed", 0x100, {0x0F, 0x72, 0x00}, {.r3 = 0x10}, {{0x1210, 0x00}},
       {.r3 = 0x10, .psl = 0}, 0x103, 4},
      {"loda indirect", 0x100, {0x0C, 0x92, 0x00}, {}, {{0x1200, 0xC0}, {0x1201, 0x10}, {0x0010, 0x21}},
       {.r0 = 0x21, .psl = GT}, 0x103, 4},
      {"loda takes the page of PC", 0x2100, {0x0C, 0x01, 0x00}, {}, {{0x0100, 0x11}},
       {.r0 = 0x0C, .psl = GT}, 0x2103, 4},
      {"coma r1 indexed uses R0", 0x100, {0xED, 0x72, 0x00}, {.r0 = 5, .r1 = 2}, {{0x1202, 9}},
       {.r0 = 5, .r1 = 2, .psl = LT}, 0x103, 4},
      {"suba r2", 0x100, {0xAE, 0x12, 0x00}, {.r2 = 9}, {{0x1200, 9}}, {.psl = 0}, 0x103, 4},
  };
  for (const CpuCase& c : cases) Check(c);
}

TEST_F(PmemuCpuTest, StoresGoThroughTheBusRule) {
  Check({"strr r1", 0x17F0, {0xC9, 0x10}, {.r1 = 0xAB}, {}, {.r1 = 0xAB}, 0x17F2, 3});
  // The target is the end of the instruction plus the displacement, $17F2 + $10.
  EXPECT_EQ(g.memory[0x1802], 0xAB);
  Check({"stra r2", 0x100, {0xCE, 0x18, 0x10}, {.r2 = 0x5A, .psl = GT}, {}, {.r2 = 0x5A, .psl = GT}, 0x103, 4});
  EXPECT_EQ(g.memory[0x1810], 0x5A);
  Check({"stra r1 increment stores R0", 0x100, {0xCD, 0x38, 0x00}, {.r0 = 0x77, .r1 = 5}, {},
         {.r0 = 0x77, .r1 = 6}, 0x103, 4});
  // The index is incremented before use, 5 to 6, so the byte lands at $1806 and not at $1805.
  EXPECT_EQ(g.memory[0x1806], 0x77);
  Check({"stra into ROM", 0x100, {0xCC, 0x02, 0x00}, {.r0 = 0x77}, {}, {.r0 = 0x77}, 0x103, 4});
  // A write to ROM is dropped silently, with PC and cycles the same as for a write that lands.
  EXPECT_EQ(g.memory[0x0200], 0x00);
  Check({"stra into keypad", 0x100, {0xCC, 0x19, 0x05}, {.r0 = 0x77}, {}, {.r0 = 0x77}, 0x103, 4});
  EXPECT_EQ(g.memory[0x1905], 0x00);
}

// The low two opcode bits name the condition: 0 equal, 1 greater, 2 less, 3 unconditional. The
// "false" branches are taken when the condition code differs; it never holds 3 in these cases, so
// their unconditional forms always branch. The counting branches change the register first and
// then test it: $FF + 1 gives 0 and falls through, while 0 - 1 gives $FF and branches. A call
// taken shows as PSU 1, because the stack pointer is the low three bits of PSU.
TEST_F(PmemuCpuTest, BranchesCallsAndReturns) {
  const CpuCase cases[] = {
      {"bctr eq taken", 0x100, {0x18, 0x10}, {}, {}, {}, 0x112, 3},
      {"bctr gt not taken", 0x100, {0x19, 0x10}, {}, {}, {}, 0x102, 3},
      {"bctr at page end wraps", 0x1FF0, {0x18, 0x3F}, {}, {}, {}, 0x0031, 3},
      {"bcta lt", 0x100, {0x1E, 0x7F, 0xFF}, {.psl = LT}, {}, {.psl = LT}, 0x3FFF, 3},
      {"bcta indirect", 0x100, {0x1F, 0x92, 0x00}, {}, {{0x1200, 0x00}, {0x1201, 0x40}}, {}, 0x0040, 3},
      {"bstr un", 0x100, {0x3B, 0x10}, {}, {}, {.psu = 1}, 0x112, 3},
      {"bsta gt not taken", 0x100, {0x3D, 0x05, 0x00}, {}, {}, {}, 0x103, 3},
      {"bcfr eq when gt", 0x100, {0x98, 0x04}, {.psl = GT}, {}, {.psl = GT}, 0x106, 3},
      {"bcfr eq when eq", 0x100, {0x98, 0x04}, {}, {}, {}, 0x102, 3},
      {"bcfr un always", 0x100, {0x9B, 0x04}, {}, {}, {}, 0x106, 3},
      {"bcfa un always", 0x100, {0x9F, 0x05, 0x00}, {}, {}, {}, 0x0500, 3},
      {"bsfr un calls", 0x100, {0xBB, 0x04}, {}, {}, {.psu = 1}, 0x106, 3},
      {"bsfa un calls", 0x100, {0xBF, 0x05, 0x00}, {}, {}, {.psu = 1}, 0x0500, 3},
      {"brnr r1 non-zero", 0x100, {0x59, 0x04}, {.r1 = 1}, {}, {.r1 = 1}, 0x106, 3},
      {"brna r0 zero", 0x100, {0x5C, 0x05, 0x00}, {}, {}, {}, 0x103, 3},
      {"bsnr r2", 0x100, {0x7A, 0x04}, {.r2 = 1}, {}, {.r2 = 1, .psu = 1}, 0x106, 3},
      {"bsna r3 zero", 0x100, {0x7F, 0x05, 0x00}, {}, {}, {}, 0x103, 3},
      {"birr r1 to zero", 0x100, {0xD9, 0x04}, {.r1 = 0xFF}, {}, {.r1 = 0}, 0x102, 3},
      {"bira r1", 0x100, {0xDD, 0x05, 0x00}, {.r1 = 0x01}, {}, {.r1 = 0x02}, 0x0500, 3},
      {"bdrr r2 to zero", 0x100, {0xFA, 0x04}, {.r2 = 0x01}, {}, {.r2 = 0}, 0x102, 3},
      {"bdra r3 wraps", 0x100, {0xFF, 0x05, 0x00}, {.r3 = 0x00}, {}, {.r3 = 0xFF}, 0x0500, 3},
      {"branches leave flags", 0x100, {0x9B, 0x00}, {.psl = 0xFF & ~RS}, {}, {.psl = 0xFF & ~RS}, 0x102, 3},
  };
  for (const CpuCase& c : cases) Check(c);
}

TEST_F(PmemuCpuTest, ReturnStack) {
  // A push at SP 7 stores entry 7 and wraps to 0.
  Load({"push", 0x100, {0x3B, 0x10}, {.psu = 0x27}, {}, {}, 0, 0});
  Step();
  // The saved address is that of the next instruction, $100 + 2.
  EXPECT_EQ(g.emu.return_stack[7], 0x102);
  // Only the three pointer bits move: 7 + 1 wraps to 0 with no carry into bit 3, and the inhibit
  // bit $20 survives.
  EXPECT_EQ(g.emu.PSU, 0x20);
  // A pop at SP 0 reads entry 7 and clears it to $3FFF.
  Load({"retc un", 0x100, {0x17}, {.psu = 0x20}, {}, {}, 0, 0});
  // Set after Load, which resets the machine state.
  g.emu.return_stack[7] = 0x0345;
  Step();
  EXPECT_EQ(g.emu.PC, 0x0345);
  // The pointer steps back before the read, 0 to 7. Unlike rete below, retc leaves the inhibit bit
  // set.
  EXPECT_EQ(g.emu.PSU, 0x27);
  EXPECT_EQ(g.emu.return_stack[7], 0x3FFF);
  EXPECT_EQ(100 - g.emu.cycle_budget, 3);
  // retc gt not taken
  Load({"retc gt", 0x100, {0x15}, {.psu = 0x01}, {}, {}, 0, 0});
  Step();
  // The condition code is 0, so the return is not taken and PC just moves past the one-byte
  // opcode.
  EXPECT_EQ(g.emu.PC, 0x101);
  // rete clears the interrupt inhibit bit.
  Load({"rete un", 0x100, {0x37}, {.psu = 0x21}, {}, {}, 0, 0});
  g.emu.return_stack[0] = 0x0200;
  Step();
  EXPECT_EQ(g.emu.PC, 0x0200);
  // Both changes show in one value: the pointer goes from 1 to 0 and bit $20 is cleared, so $21
  // becomes $00.
  EXPECT_EQ(g.emu.PSU, 0x00);
  // Nine pushes overwrite the oldest entry.
  ResetMachineState();
  // Push i goes to entry i modulo 8, so the ninth, with PC $1008, replaces $1000 in entry 0 while
  // entry 1 keeps $1001.
  for (int i = 0; i < 9; ++i) {
    g.emu.PC = static_cast<uint16_t>(0x1000 + i);
    PushReturnStack();
  }
  EXPECT_EQ(g.emu.return_stack[0], 0x1008);
  EXPECT_EQ(g.emu.return_stack[1], 0x1001);
}

// Sense, bit 7 of PSU, is an input that the program can neither set nor clear. The decimal adjust
// adds $A to a nibble whose carry is clear: $33 with only IDC set becomes $D3, and $1F with only C
// set becomes $19, since the low nibble passes no carry upward. Rotates set OVF when the sign
// changes but do not clear it otherwise, and they leave the condition code alone. Both rotates
// through carry end with bit 5 of the result set and expect IDC.
TEST_F(PmemuCpuTest, ProgramStatusAndMisc) {
  const CpuCase cases[] = {
      {"spsu", 0x100, {0x12}, {.psu = 0x85, .psl = GT}, {}, {.r0 = 0x85, .psu = 0x85, .psl = GT}, 0x101, 3},
      {"spsl", 0x100, {0x13}, {.psl = 0x42}, {}, {.r0 = 0x42, .psl = 0x42}, 0x101, 3},
      {"lpsu keeps sense", 0x100, {0x92}, {.r0 = 0xFF}, {}, {.r0 = 0xFF, .psu = 0x7F}, 0x101, 3},
      {"lpsu cannot clear sense", 0x100, {0x92}, {.r0 = 0x00, .psu = 0x80}, {}, {.psu = 0x80}, 0x101, 3},
      {"lpsl", 0x100, {0x93}, {.r0 = 0xC3}, {}, {.r0 = 0xC3, .psl = 0xC3}, 0x101, 3},
      {"cpsu", 0x100, {0x74, 0x21}, {.psu = 0xA3}, {}, {.psu = 0x82}, 0x102, 3},
      {"cpsl", 0x100, {0x75, 0x09}, {.psl = 0x4B}, {}, {.psl = 0x42}, 0x102, 3},
      {"ppsu ff", 0x100, {0x76, 0xFF}, {}, {}, {.psu = 0x7F}, 0x102, 3},
      {"ppsl", 0x100, {0x77, 0x0A}, {}, {}, {.psl = 0x0A}, 0x102, 3},
      {"tpsu set", 0x100, {0xB4, 0x81}, {.psu = 0x81}, {}, {.psu = 0x81}, 0x102, 3},
      {"tpsl clear", 0x100, {0xB5, 0x01}, {.psl = 0x40}, {}, {.psl = 0x80}, 0x102, 3},
      {"dar no carry", 0x100, {0x94}, {.r0 = 0x33, .psl = IDC}, {}, {.r0 = 0xD3, .psl = IDC}, 0x101, 3},
      {"dar no idc", 0x100, {0x95}, {.r1 = 0x1F, .psl = C}, {}, {.r1 = 0x19, .psl = C}, 0x101, 3},
      {"rrl 8-bit", 0x100, {0xD0}, {.r0 = 0x81}, {}, {.r0 = 0x03, .psl = OVF}, 0x101, 3},
      {"rrl through carry", 0x100, {0xD1}, {.r1 = 0x90, .psl = WC}, {}, {.r1 = 0x20, .psl = WC | OVF | IDC | C}, 0x101, 3},
      {"rrl keeps ovf", 0x100, {0xD0}, {.r0 = 0x01, .psl = OVF}, {}, {.r0 = 0x02, .psl = OVF}, 0x101, 3},
      {"rrr 8-bit", 0x100, {0x50}, {.r0 = 0x01}, {}, {.r0 = 0x80, .psl = OVF}, 0x101, 3},
      {"rrr through carry", 0x100, {0x52}, {.r2 = 0x40, .psl = WC | C}, {}, {.r2 = 0xA0, .psl = WC | OVF | IDC}, 0x101, 3},
  };
  for (const CpuCase& c : cases) Check(c);
}

// Changing RS exchanges R1-R3 with Rb[0]-Rb[2], so R always holds the active bank. The exchange
// must happen only on a real change, or setting RS twice would bring the old bank back.
TEST_F(PmemuCpuTest, RegisterBanks) {
  Load({"ppsl rs", 0x100, {0x77, 0x10, 0x77, 0x10, 0x75, 0x10}, {.r1 = 1, .r2 = 2, .r3 = 3}, {}, {}, 0, 0});
  // Set by hand, as a case has no fields for the inactive bank.
  g.emu.Rb[0] = 4, g.emu.Rb[1] = 5, g.emu.Rb[2] = 6;
  Step();
  EXPECT_EQ(g.emu.R[1], 4);
  EXPECT_EQ(g.emu.R[3], 6);
  EXPECT_EQ(g.emu.Rb[0], 1);
  Step();  // RS already set: nothing moves
  EXPECT_EQ(g.emu.R[1], 4);
  Step();  // cpsl back to bank 0
  EXPECT_EQ(g.emu.R[1], 1);
  EXPECT_EQ(g.emu.Rb[2], 6);
  EXPECT_EQ(g.emu.PSL, 0);
}

TEST_F(PmemuCpuTest, HaltAndTrappingOpcodesEnterTheMonitor) {
  Load({"halt", 0x100, {0x40}, {}, {}, {}, 0, 0});
  EXPECT_TRUE(Step());
  // Halt counts as executed: PC has moved past it and its 2 cycles are charged. A trapping opcode
  // leaves PC on itself and costs nothing.
  EXPECT_EQ(g.emu.PC, 0x101);
  EXPECT_EQ(g.emu.cycle_budget, 98);

  const int traps[] = {0x10, 0x11, 0x30, 0x31, 0x32, 0x33, 0x54, 0x55, 0x56, 0x57, 0x70, 0x71,
                       0x72, 0x73, 0x90, 0x91, 0xB0, 0xB1, 0xB2, 0xB3, 0xB6, 0xB7, 0xC4, 0xC5,
                       0xC6, 0xC7, 0xD4, 0xD5, 0xD6, 0xD7, 0xF0, 0xF1, 0xF2, 0xF3};
  int trapping = 0;
  // Tries all 256 opcodes with zero operand bytes, so an opcode that starts or stops trapping
  // shows up even if no table case uses it.
  for (int op = 0; op < 256; ++op) {
    Load({"op", 0x100, {static_cast<uint8_t>(op), 0x00, 0x00}, {}, {}, {}, 0, 0});
    bool entered = Step();
    bool listed = std::find(std::begin(traps), std::end(traps), op) != std::end(traps);
    EXPECT_EQ(IsTrappingOpcode(static_cast<uint8_t>(op)), listed) << std::hex << op;
    if (listed) {
      ++trapping;
      EXPECT_TRUE(entered) << std::hex << op;
      // Step has already advanced PC, so the trap handler must have put it back.
      EXPECT_EQ(g.emu.PC, 0x100) << std::hex << op;
      EXPECT_EQ(g.emu.cycle_budget, 100) << std::hex << op;
    } else {
      // Among the opcodes not listed, only halt may enter the monitor.
      EXPECT_EQ(entered, op == 0x40) << std::hex << op;
    }
  }
  EXPECT_EQ(trapping, 34);
}

TEST_F(PmemuCpuTest, FetchesBeyondTheAddressSpaceStayInside) {
  // PC counts past $3FFF; reads wrap into the 16 KB space.
  Load({"lodi at top", 0x3FFF, {0x04}, {}, {{0x0000, 0x5A}}, {}, 0, 0});
  Step();
  EXPECT_EQ(g.emu.R[0], 0x5A);
  // PC itself is not masked: it goes from $3FFF to $4001, and only the memory access wraps, which
  // is why the operand came from $0000.
  EXPECT_EQ(g.emu.PC, 0x4001);
  // Indexed address past $3FFF.
  Load({"loda indexed top", 0x2100, {0x0D, 0x7F, 0xFF}, {.r1 = 0xFF}, {{0x00FE, 0x33}}, {}, 0, 0});
  Step();
  // Operand $1FFF in page $2000 gives $3FFF, and adding the index $FF gives $40FE, read at $00FE.
  // The sum wraps in the whole 16 KB space; wrapping within the page would have read $20FE.
  EXPECT_EQ(g.emu.R[0], 0x33);
}

}  // namespace
}  // namespace pmemu::testing
