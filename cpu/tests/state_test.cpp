// Write rule, return stack, reset, the cycle gate and holds of StepCpu, the
// opcode tables and reads from out-of-range IAR and stack values.
#include "cpu/tests/cpu_harness.h"

namespace cpu_test {
namespace {

// CheckWriteAddress returns 1 inside the window and 0 outside it, and logs refusals only. The
// location reads $0000:0 because the fixture leaves IAR at zero.
TEST_F(CpuTest, WriteRuleBoundsAndText) {
  struct Case {
    int address;
    int result;
    const char* log;
  };
  const Case cases[] = {
      {0x1800, 1, nullptr},
      {0x1B00, 1, nullptr},
      {0x19FC, 1, nullptr},
      {0x17FF, 0, "ERR:Write address=$17FF:6143 is unmapped at $0000:0"},
      {0x1B01, 0, "ERR:Write address=$1B01:6913 is unmapped at $0000:0"},
      {0x0000, 0, "ERR:Write address=$0000:0 is unmapped at $0000:0"},
      {0x80FE, 0, "ERR:Write address=$80FE:33022 is unmapped at $0000:0"},
  };
  for (const Case& c : cases) {
    // Without this, a refusal from an earlier row would still be counted.
    ClearLog();
    EXPECT_EQ(CheckWriteAddress(c.address), c.result) << Hex(c.address);
    if (c.log == nullptr) {
      EXPECT_EQ(LogLines.Count, 0) << Hex(c.address);
    } else {
      ASSERT_EQ(LogLines.Count, 1) << Hex(c.address);
      EXPECT_EQ(LogLines.Lines[0], c.log);
    }
  }
}

// Each field first gets a value different from its reset value, so one that ResetConsole skipped
// would show up.
TEST_F(CpuTest, ResetRestoresProcessorAndRunStateButNotMemory) {
  Cpu.R = {1, 2, 3, 4, 5, 6, 7, 8};
  Cpu.RAS = {9, 9, 9, 9, 9, 9, 9, 9};
  Cpu.IAR = 0x4567;
  Cpu.Page = 2;
  Cpu.PSU = 0xE7;
  Cpu.PSL = 0xFF;
  Cpu.FlagOut = 1;
  Cpu.LastCycles = 12;
  Cpu.CycleAccumulator = 33.5f;
  Shell.NoSpriteTrail = 1;
  Shell.ToneRunning = 1;
  Shell.SpriteListCount = 7;
  Shell.SpriteView = 2;
  Shell.Playback = 1;
  Shell.Recording = 1;
  Shell.Paused = 1;
  Shell.StepMode = 2;
  Shell.PendingAction = 1;
  Shell.Monitor = 1;
  for (int i = 0; i < 25; ++i) LogMessage("old line");
  ConsoleMemory[0x0000] = 0x3F;
  ConsoleMemory[0x1800] = 0x12;

  ResetConsole();

  EXPECT_EQ(Cpu.IAR, 0);
  EXPECT_EQ(Cpu.Page, 0);
  // Bits 4-3 of PSU read as ones even after reset; the stack pointer in bits 2-0 is 0.
  EXPECT_EQ(Cpu.PSU, 0x18);
  EXPECT_EQ(Cpu.PSL, 0);
  EXPECT_EQ(Cpu.FlagOut, 0);
  EXPECT_EQ(Cpu.LastCycles, 0);
  EXPECT_EQ(Cpu.CycleAccumulator, 0.0f);
  EXPECT_EQ(Cpu.R, (std::array<int, 8>{}));
  EXPECT_EQ(Cpu.RAS, (std::array<int, 8>{}));
  EXPECT_EQ(Shell.NoSpriteTrail, 0);
  EXPECT_EQ(Shell.ToneRunning, 0);
  EXPECT_EQ(Shell.SpriteListCount, 0);
  EXPECT_EQ(Shell.SpriteView, 0);
  EXPECT_EQ(Shell.Playback, 0);
  EXPECT_EQ(Shell.Recording, 0);
  EXPECT_EQ(Shell.Paused, 0);
  EXPECT_EQ(Shell.StepMode, 0);
  EXPECT_EQ(Shell.PendingAction, 0);
  EXPECT_EQ(Shell.Monitor, 1) << "settings are not run state";
  // The old lines must go before this one is logged, and IAR must already be zero by then, or the
  // text would end in $4567.
  EXPECT_EQ(Log(), std::vector<std::string>{"OK: Arcadia 2001 console RESET applied at $0000:0"});
  // Slots past the count must be emptied too, not just hidden by a smaller Count.
  for (int k = 1; k < LogState::kSlots; ++k) EXPECT_EQ(LogLines.Lines[k], "") << k;
  EXPECT_EQ(ConsoleMemory[0x0000], 0x3F);
  EXPECT_EQ(ConsoleMemory[0x1800], 0x12);
}

TEST_F(CpuTest, ResetThenRunStartsAtZero) {
  // A nonzero LibraryShown would hold StepCpu and the load would not run.
  Shell.LibraryShown = 0;
  ConsoleMemory[0] = 0x04;  // LODI R0 $5A
  ConsoleMemory[1] = 0x5A;
  Cpu.IAR = 0x1234;
  ResetConsole();
  StepCpu(7.0f);
  EXPECT_EQ(Cpu.R[0], 0x5A);
  EXPECT_EQ(Cpu.IAR, 2);
}

TEST_F(CpuTest, ClearSoundPlayingStopsTheTone) {
  Shell.ToneRunning = 1;
  ClearSoundPlaying();
  EXPECT_EQ(Shell.ToneRunning, 0);
}

// The stack pointer is PSU bits 2-0. A push increments it first and then stores, so 7 wraps to 0
// and the address lands in RAS[0]; a pull reads the entry and then decrements, 0 back to 7. Sense
// and Flag are untouched.
TEST_F(CpuTest, PushAndPullWrapSilently) {
  Cpu.PSU = 0xC7;  // Sense, Flag, SP 7
  Cpu.IAR = 0x0200;
  PushReturnAddress(3);
  EXPECT_EQ(Cpu.PSU, 0xC0);
  // The argument is added to IAR: $0200 + 3.
  EXPECT_EQ(Cpu.RAS[0], 0x0203);
  EXPECT_EQ(Cpu.OperandLength, 0);

  Cpu.RAS[0] = 0x7FFF + 3;  // stored unmasked
  PullReturnAddress();
  EXPECT_EQ(Cpu.IAR, 0x8002);
  EXPECT_EQ(Cpu.Page, 0);  // bits 13-14 of $8002
  EXPECT_EQ(Cpu.PSU, 0xC7);
}

// The gate adds the budget, then compares the total with the cost of the previous instruction. 5 +
// 2.23 = 7.23 is below 12, so nothing runs, but the budget is kept.
TEST_F(CpuTest, BudgetBelowTheLastCostRunsNothing) {
  Start(0x0100, {0x04, 0x01, 0x04, 0x02});
  Cpu.LastCycles = 12;
  Cpu.CycleAccumulator = 5.0f;
  StepCpu(2.23f);
  EXPECT_EQ(Cpu.IAR, 0x0100);
  EXPECT_FLOAT_EQ(Cpu.CycleAccumulator, 7.23f);
  StepCpu(7.0f);
  EXPECT_EQ(Cpu.IAR, 0x0102);
  EXPECT_EQ(Cpu.LastCycles, 6);
  // 14.23 passes the gate of 12, and what is then charged is the new instruction's 6, not the 12.
  EXPECT_FLOAT_EQ(Cpu.CycleAccumulator, 8.23f);
}

// Each hold must stop execution on its own, yet both budgets of 7 still add up to 14.
TEST_F(CpuTest, HeldProcessorRunsNothingButKeepsTheBudget) {
  struct Hold {
    const char* name;
    int ShellState::*field;
    int value;
  };
  const Hold holds[] = {{"Paused", &ShellState::Paused, 1},
                        {"LibraryShown", &ShellState::LibraryShown, 1},
                        {"StepMode 1", &ShellState::StepMode, 1},
                        {"StepMode 2", &ShellState::StepMode, 2},
                        {"SpriteView 2", &ShellState::SpriteView, 2}};
  for (const Hold& h : holds) {
    // Clears the hold and the budget left by the previous row.
    SetUp();
    Start(0x0100, {0x04, 0x01});
    Shell.*h.field = h.value;
    StepCpu(7.0f);
    StepCpu(7.0f);
    EXPECT_EQ(Cpu.IAR, 0x0100) << h.name;
    EXPECT_FLOAT_EQ(Cpu.CycleAccumulator, 14.0f) << h.name;
  }
  SetUp();
  Start(0x0100, {0x04, 0x01});
  Shell.SpriteView = 1;  // panel shown without holding
  StepCpu(7.0f);
  EXPECT_EQ(Cpu.IAR, 0x0102);
}

// Rebuilds the base cost from the opcode's bit pattern and checks the whole table against it.
// Indirection is not in these numbers; a relative load's 9 becomes 15 only when it runs.
TEST_F(CpuTest, CycleCostsFollowTheOpcodeRules) {
  for (int op = 0; op < 256; ++op) {
    const int mode = (op >> 2) & 3;
    int expected;
    if ((op & 0x10) == 0) {  // data instructions
      expected = op >= 0xC4 && op <= 0xC7 ? 3 : (mode == 0 || mode == 1 ? 6 : mode == 2 ? 9 : 12);
    } else if ((op & 0x08) != 0) {  // branches
      expected = op >= 0xDC && op <= 0xDF ? 12 : 9;
    } else if (op == 0x10 || op == 0x11 || op == 0x90 || op == 0x91 || op == 0xB6 || op == 0xB7) {
      expected = 3;
    } else if (mode == 0) {  // x0-x3 of the odd rows
      expected = 6;
    } else {
      expected = 9;
    }
    EXPECT_EQ(CycleTable[op], expected) << Hex(op);
  }
}

// The low seven bits are a signed number from -64 to 63. Bit 7 marks indirection, so $C0 gives -64
// just as $40 does.
TEST_F(CpuTest, DisplacementsIgnoreTheIndirectBit) {
  const std::pair<int, int> cases[] = {{0x00, 0},   {0x3F, 63}, {0x40, -64}, {0x7F, -1},
                                       {0x80, 0},   {0xBF, 63}, {0xC0, -64}, {0xFF, -1}};
  for (const auto& [b, d] : cases) EXPECT_EQ(DisplacementTable[b], d) << Hex(b);
}

// Snapshots and recordings may load any 16-bit IAR or stack entry: every
// fetch and operand read must stay inside ConsoleMemory.
TEST_F(CpuTest, ReadsFromIarFFFFStayInsideMemory) {
  // LODA R0 at $FFFF: its operand bytes come from $0000 and $0001; the
  // operand address is $1234 in page 3.
  ConsoleMemory[0xFFFF] = 0x0C;
  ConsoleMemory[0x0000] = 0x12;
  ConsoleMemory[0x0001] = 0x34;
  ConsoleMemory[0x7234] = 0x77;
  Cpu.IAR = 0xFFFF;
  // Page 3 contributes $6000, which turns operand $1234 into $7234.
  Cpu.Page = 3;
  Step();
  EXPECT_EQ(Cpu.R[0], 0x77);
  // IAR is not masked: $FFFF + 3. Only the memory accesses wrap.
  EXPECT_EQ(Cpu.IAR, 0x10002);
  Step();  // fetches at $10002
  EXPECT_EQ(Cpu.IAR, 0x10003);  // $0002 holds $00, LODZ R0
}

// PSU $19 means stack pointer 1, so RETC takes RAS[1]. Page follows from bits 13-14 of the pulled
// address, which gives 3 for $FFFF.
TEST_F(CpuTest, ReturnToFFFFStaysInsideMemory) {
  Start(0x0100, {0x17});  // RETC,UN
  Cpu.PSU = 0x19;
  Cpu.RAS[1] = 0xFFFF;
  ConsoleMemory[0xFFFF] = 0x1F;  // BCTA,UN with operand bytes at $0000-$0001
  ConsoleMemory[0x0000] = 0x01;
  ConsoleMemory[0x0001] = 0x00;
  Step();
  EXPECT_EQ(Cpu.IAR, 0xFFFF);
  EXPECT_EQ(Cpu.Page, 3);
  Step();
  EXPECT_EQ(Cpu.IAR, 0x0100);
  // An absolute branch carries its own page bits, so it can leave page 3.
  EXPECT_EQ(Cpu.Page, 0);
}

TEST_F(CpuTest, EveryOpcodeAtTheTopOfMemoryStaysInside) {
  // Each opcode at $FFFF with indirect operands and odd stack contents; the
  // sanitizer build turns any read past the buffer into a failure.
  for (int op = 0; op < 256; ++op) {
    // With these starts a three-byte instruction fits exactly, wraps its last byte, or wraps both
    // operand bytes.
    for (const int at : {0xFFFD, 0xFFFE, 0xFFFF}) {
      SetUp();
      ConsoleMemory[at] = static_cast<uint8_t>(op);
      // $FF operands ask for indirection and indexing together, and the pointers they reach here
      // are $FFFF as well.
      for (int a = at + 1; a <= 0xFFFF; ++a) ConsoleMemory[a] = 0xFF;
      ConsoleMemory[0] = 0xFF;
      ConsoleMemory[1] = 0xFF;
      Cpu.IAR = at;
      Cpu.Page = 3;
      Cpu.R = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
      Cpu.RAS.fill(0xFFFF);
      for (int i = 0; i < 4; ++i) Step();
      // R has eight slots but only seven registers, so the last one is left out.
      for (int r = 0; r < 7; ++r) EXPECT_LE(Cpu.R[r], 0xFF) << Hex(op);
      EXPECT_TRUE(Cpu.Page >= 0 && Cpu.Page <= 3) << Hex(op);
    }
  }
}

}  // namespace
}  // namespace cpu_test
