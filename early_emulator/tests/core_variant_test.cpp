// The early core against morva's: each case runs once in each variant.
#include <functional>

#include "fixture.h"
#include "shell/picture.h"
#include "shell/video.h"

namespace {

// What one StepCpu call must leave behind: the address the processor stands at, and the exact
// number of log lines counted since the run's reset.
struct Expect {
  int iar;
  int logLines;
};

struct VariantCase {
  const char* name;
  // Serves as load address and starting IAR, and its bits 13 and 14 give the page: 0x0100 is in
  // page 0, 0x7FFF in page 3.
  int at;
  std::vector<int> bytes;
  // Runs after the reset and the load, just before the step, so what it sets in Cpu or Shell is
  // not wiped again.
  std::function<void()> setup;
  Expect morva;
  Expect early;
  // Extra check, given whether the early core ran.
  std::function<void(bool)> check;
};

class VarnossCoreVariantTest : public VarnossTest {};

TEST_F(VarnossCoreVariantTest, DifferencesTable) {
  // The early column logs nothing in any row. In the single-stepped row, 0x7C is -4 in seven bits,
  // counted from the next instruction at 0x0104, so the early core lands on 0x0100 while morva
  // stays at 0x0104. In the 0x7FFF row morva leaves IAR at 0x8000, and the early core wraps it to
  // 0.
  const std::vector<VariantCase> cases = {
      {"undefined $10 advances by one", 0x0100, {0x10}, [] {}, {0x0101, 1}, {0x0101, 0}, nullptr},
      {"undefined $B6 advances by one", 0x0100, {0xB6}, [] {}, {0x0101, 1}, {0x0101, 0}, nullptr},
      {"$C5 loads its immediate byte", 0x0100, {0xC5, 0x42}, [] {}, {0x0102, 1}, {0x0102, 0},
       [](bool) { EXPECT_EQ(Cpu.R[1], 0x42); }},
      {"REDD clears the register only in morva", 0x0100, {0x72}, [] { Cpu.R[2] = 5; Cpu.PSL = 0x40; },
       {0x0101, 0}, {0x0101, 0},
       [](bool early) {
         EXPECT_EQ(Cpu.R[2], early ? 5 : 0);
         // Only the condition code bits are compared. The row starts them at 0x40, so an untouched
         // code differs from a cleared one.
         EXPECT_EQ(Cpu.PSL & kPslCC, early ? 0x40 : 0);
       }},
      {"BCTA,UN to itself", 0x0100, {0x1F, 0x01, 0x00}, [] {}, {0x0103, 2}, {0x0100, 0}, nullptr},
      {"BSTA,UN to itself keeps its return address", 0x0100, {0x3F, 0x01, 0x00}, [] {}, {0x0103, 2},
       {0x0100, 0}, [](bool) { EXPECT_EQ(Cpu.RAS[1], 0x0103); }},
      {"single-stepped BCTR back over two bytes", 0x0102, {0x18, 0x7C},
       [] { Shell.SingleStep = 1; }, {0x0104, 0}, {0x0100, 0}, nullptr},
      {"store to $17FF is dropped", 0x0100, {0xCC, 0x17, 0xFF}, [] { Cpu.R[0] = 9; }, {0x0103, 1},
       {0x0103, 0}, [](bool) { EXPECT_EQ(ConsoleMemory[0x17FF], 0); }},
      {"store to $1B00 is made", 0x0100, {0xCC, 0x1B, 0x00}, [] { Cpu.R[0] = 9; }, {0x0103, 0},
       {0x0103, 0}, [](bool) { EXPECT_EQ(ConsoleMemory[0x1B00], 9); }},
      {"IAR masked after the instruction", 0x7FFF, {0xC0}, [] { Cpu.Page = 3; }, {0x8000, 0},
       {0x0000, 0}, nullptr},
      {"held by the library view only in morva", 0x0100, {0xC0}, [] { Shell.LibraryShown = 1; },
       {0x0100, 0}, {0x0101, 0}, nullptr},
      {"held by a pause in both", 0x0100, {0xC0}, [] { Shell.Paused = 1; }, {0x0100, 0}, {0x0100, 0},
       nullptr},
  };
  for (const VariantCase& c : cases) {
    for (const bool early : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (early ? " (early)" : " (morva)"));
      ResetShellState();
      // The library row sets this flag and it holds morva's core, so each run starts with it
      // clear.
      Shell.LibraryShown = 0;
      std::memset(ConsoleMemory, 0, sizeof ConsoleMemory);
      Cpu = CpuState{};
      // Must follow the assignment above, which replaces the whole state, variant included.
      Cpu.Variant = early ? CoreVariant::Early : CoreVariant::Morva;
      Load(c.at, c.bytes);
      Cpu.IAR = c.at;
      Cpu.Page = (c.at >> 13) & 3;
      c.setup();
      StepCpu(100.0f);
      const Expect& e = early ? c.early : c.morva;
      EXPECT_EQ(Cpu.IAR, e.iar);
      EXPECT_EQ(LogLines.Count, e.logLines);
      // Rows with nullptr hold an empty function, which tests false and must not be called.
      if (c.check) c.check(early);
    }
  }
}

TEST_F(VarnossCoreVariantTest, EarlyResetTouchesOnlyProcessorAndRunState) {
  for (const bool early : {false, true}) {
    SCOPED_TRACE(early ? "early" : "morva");
    ResetShellState();
    Cpu = CpuState{};
    Cpu.Variant = early ? CoreVariant::Early : CoreVariant::Morva;
    // Everything set from here to the reset is non-zero, so a field the reset clears can be told
    // from one it leaves alone.
    Cpu.IAR = 0x1234;
    Cpu.R[4] = 7;
    Cpu.RAS[3] = 99;
    Cpu.FlagOut = 1;
    Shell.Paused = 1;
    Shell.PendingAction = 2;
    Shell.ToneRunning = 1;
    Shell.StepMode = 1;
    ResetConsole();
    EXPECT_EQ(Cpu.IAR, 0);
    EXPECT_EQ(Cpu.PSU, 0x18);
    EXPECT_EQ(Cpu.R[4], 0);
    EXPECT_EQ(Cpu.RAS[3], 0);
    EXPECT_EQ(Cpu.FlagOut, 0);
    EXPECT_EQ(Shell.Paused, 0);
    EXPECT_EQ(Shell.PendingAction, 0);
    // Here the variants part: the early reset leaves the tone and step mode as they were and adds
    // no log line, while morva clears both and logs one.
    EXPECT_EQ(Shell.ToneRunning, early ? 1 : 0);
    EXPECT_EQ(Shell.StepMode, early ? 1 : 0);
    EXPECT_EQ(LogLines.Count, early ? 0 : 1);
  }
}

// The early renderer inverts on Flag output OR pause, per line, from line 0.
TEST_F(VarnossCoreVariantTest, EarlyInversionTableFollowsFlagOrPause) {
  ResetVideoState();
  Cpu.FlagOut = 1;
  Shell.Paused = 1;   // holds the processor: nothing changes the flag
  RunFrameLines(false);
  EXPECT_EQ(InversionTable[0], 1);
  EXPECT_EQ(InversionTable[311], 1);
  // Both causes of inversion are removed together, since either one alone would keep the table at
  // 1.
  Cpu.FlagOut = 0;
  Shell.Paused = 0;
  // With the pause gone the processor runs during the frame, so it needs a program that leaves the
  // flag alone. 0x7E is -2, and 2 - 2 leads back to address 0.
  Load(0, {0x1B, 0x7E});   // BCTR,UN to itself
  RunFrameLines(false);
  EXPECT_EQ(InversionTable[0], 0);
  EXPECT_EQ(InversionTable[200], 0);
}

}  // namespace

namespace {

// morva latches a row's codes on its first line; the early renderer reads
// them again on every line.
TEST_F(VarnossCoreVariantTest, RendererLineLatchOnlyInMorva) {
  FillVarnossCharacterGenerator();
  std::vector<uint32_t> pixels(144 * 232);
  for (const bool early : {false, true}) {
    SCOPED_TRACE(early ? "early" : "morva");
    ResetVideoState();
    Cpu = CpuState{};
    Cpu.Variant = early ? CoreVariant::Early : CoreVariant::Morva;
    std::memset(ConsoleMemory, 0, sizeof ConsoleMemory);
    Shell.FixedBandStart = 1;          // row 0 on lines 17-24
    ConsoleMemory[console::kColours] = 0x80;   // 8-line rows
    ConsoleMemory[0x1800] = 3;         // a full block
    Picture.Pixels = pixels.data();
    Picture.Pitch = 144;
    BeginFrameLines();
    for (int L = 0; L <= 17; ++L) RunLine(L, true);
    EXPECT_EQ(CollisionBuffer[0], 0xFF);
    ConsoleMemory[0x1800] = 16;        // the digit 0
    RunLine(18, true);
    EXPECT_EQ(CollisionBuffer[16], early ? CharacterGenerator[16][1][0] : 0xFF);
    // Drops the pointer into the local pixel buffer, which would dangle once the test returns and
    // the vector is freed.
    Picture = LockedPicture{};
  }
}

}  // namespace
