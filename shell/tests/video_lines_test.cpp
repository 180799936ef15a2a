// The line schedule: $18FF over a frame, Sense, processor steps and budgets.
#include <vector>

#include "shell/tests/video_fixture.h"

namespace video_test {
namespace {

using Changes_ = std::vector<std::pair<int, int>>;

// $18FF takes row r's value on line `first + step * r`, for rows [from, to).
void AddRows(Changes_& expected, int first, int step, int from, int to) {
  for (int r = from; r < to; ++r) expected.emplace_back(first + step * (r - from), 0xF0 | (r % 13));
}

struct RowCase {
  const char* name;
  int bandStart;
  int colours;      // $19F9: bit 7 set for 8-line rows
  int mode;         // $19F8: bit 6 set for 26-row mode
  int ntsc;
  Changes_ expected;
};

std::vector<RowCase> RowCases() {
  std::vector<RowCase> cases;
  {
    // 8-line rows, 13-row mode: row 13 gives $FD from its second line and keeps it.
    Changes_ e{{0, 0xFF}};
    AddRows(e, 33, 8, 0, 13);
    e.emplace_back(32 + 8 * 13 + 1, 0xFD);
    cases.push_back({"rows8_mode13", 32, 0x87, 0x00, 0, e});
  }
  {
    // 8-line rows, 26-row mode: rows 13-25 repeat $F0-$FC, $FD on the second line past the band.
    Changes_ e{{0, 0xFF}};
    AddRows(e, 33, 8, 0, 26);
    e.emplace_back(32 + 208 + 1, 0xFD);
    cases.push_back({"rows8_mode26", 32, 0x87, 0x40, 0, e});
  }
  {
    // 16-line rows: the value arrives on each row's fifth line; row end past the band.
    Changes_ e{{0, 0xFF}};
    AddRows(e, 36, 16, 0, 13);
    e.emplace_back(32 + 208 + 1, 0xFD);
    cases.push_back({"rows16_mode13", 32, 0x07, 0x00, 0, e});
  }
  {
    // 16-line rows in 26-row mode never reach the row end: $FD comes with the last line.
    Changes_ e{{0, 0xFF}};
    AddRows(e, 36, 16, 0, 13);
    e.emplace_back(311, 0xFD);
    cases.push_back({"rows16_mode26", 32, 0x07, 0x40, 0, e});
  }
  {
    // The same in an NTSC frame: the last line is 261.
    Changes_ e{{0, 0xFF}};
    AddRows(e, 36, 16, 0, 13);
    e.emplace_back(261, 0xFD);
    cases.push_back({"rows16_mode26_ntsc", 32, 0x07, 0x40, 1, e});
  }
  {
    // $18FC = $FF: the band starts on line 0.
    Changes_ e{{0, 0xFF}};
    AddRows(e, 1, 8, 0, 13);
    e.emplace_back(8 * 13 + 1, 0xFD);
    cases.push_back({"band_at_line_0", 0, 0x87, 0x00, 0, e});
  }
  {
    // $18FC = 0: the band starts on line 255 and is cut by the end of the frame.
    Changes_ e{{0, 0xFF}};
    AddRows(e, 256, 8, 0, 7);
    e.emplace_back(311, 0xFD);
    cases.push_back({"band_wraps_past_frame_end", 255, 0x87, 0x00, 0, e});
  }
  return cases;
}

class VideoRowValueTest : public VideoTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(VideoRowValueTest, CharacterLineRegisterOverAFrame) {
  const RowCase& c = GetParam();
  SetBandStart(c.bandStart);
  Poke(0x19F9, c.colours);
  Poke(0x19F8, c.mode);
  Shell.Ntsc = c.ntsc;
  Frame();   // the previous line's samples carry over from here
  const std::vector<int> values = RowValues();
  EXPECT_EQ(values.size(), c.ntsc ? 262u : 312u);
  EXPECT_EQ(Changes(values), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoRowValueTest, ::testing::ValuesIn(RowCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VideoTest, RowValueHeldOnBothDoubledLines) {
  SetBandStart(32);
  Poke(0x19F9, 0x07);   // 16-line rows
  Frame();
  BeginFrameLines();
  for (int line = 0; line <= 36; ++line) RunLine(line, true);
  EXPECT_EQ(ConsoleMemory[0x18FF], 0xF0);
  Poke(0x18FF, 0x00);
  RunLine(37, true);    // the row's sixth line writes it again
  EXPECT_EQ(ConsoleMemory[0x18FF], 0xF0);
}

TEST_F(VideoTest, SenseClearedOnFirstLineAndSetOnLast) {
  for (int ntsc : {0, 1}) {
    Shell.Ntsc = ntsc;
    Cpu.PSU |= kPsuSense;
    BeginFrameLines();
    const int last = ntsc ? 261 : 311;
    ASSERT_EQ(Video.LastLine, last);
    for (int line = 0; line <= last; ++line) {
      RunLine(line, true);
      EXPECT_EQ((Cpu.PSU & kPsuSense) != 0, line == last) << "line " << line;
    }
  }
}

TEST_F(VideoTest, NtscFrameNeverReachesLinesPast261) {
  Shell.Ntsc = 1;
  Shell.ColourInversion = 1;   // every line reached marks its inversion entry
  RunFrameLines(true);
  EXPECT_EQ(Video.Line, 261);
  EXPECT_EQ(InversionTable[261 - 8], 1);
  EXPECT_EQ(InversionTable[262 - 8], 0);
}

// With the processor held every step only adds its budget to the accumulator,
// so the accumulator counts steps times budget.
TEST_F(VideoTest, StepsAndBudgetsPerLine) {
  ASSERT_EQ(Shell.LibraryShown, 1);   // processor held
  SetBandStart(32);
  Poke(0x19F9, 0x87);
  Frame();
  struct Expect { int line; float budget; int steps; };
  const Expect cases[] = {
      {0, 7.0f, 283},      // before the band: 28 + 255
      {10, 7.0f, 28},
      {100, 2.23f, 28},    // in the band, off the row-value lines
      {270, 4.55f, 28},    // past N + 232
  };
  BeginFrameLines();
  int next = 0;
  for (const Expect& e : cases) {
    for (; next < e.line; ++next) RunLine(next, true);
    Cpu.CycleAccumulator = 0.0f;
    RunLine(next++, true);
    EXPECT_NEAR(Cpu.CycleAccumulator, e.budget * e.steps, 0.05f) << "line " << e.line;
    EXPECT_FLOAT_EQ(StepBudget, e.budget);
  }
  for (; next < 311; ++next) RunLine(next, true);
  Cpu.CycleAccumulator = 0.0f;
  RunLine(311, true);   // 255 steps with the previous line's budget, then 28
  EXPECT_NEAR(Cpu.CycleAccumulator, 4.55f * 283, 0.1f);
}

TEST_F(VideoTest, RowValueLinesRestartTheCycleCount) {
  SetBandStart(32);
  Poke(0x19F9, 0x87);
  Frame();
  BeginFrameLines();
  for (int line = 0; line < 33; ++line) RunLine(line, true);
  Cpu.CycleAccumulator = 1000.0f;
  Cpu.LastCycles = 12;
  RunLine(33, true);   // $F0 arrives: the count restarts before the line's 28 steps
  EXPECT_EQ(Cpu.LastCycles, 0);
  EXPECT_NEAR(Cpu.CycleAccumulator, 2.23f * 28, 0.05f);
}

// A running program sees the row values: it waits for row 5 ($F5) and then
// turns the background blue, which shows from that line on.
TEST_F(VideoTest, ProgramSyncedToRowValueChangesBackground) {
  const uint8_t program[] = {
      0x0C, 0x18, 0xFF,   // 0000 LODA,R0 $18FF
      0xE4, 0xF5,         // 0003 COMI,R0 $F5
      0x98, 0x79,         // 0005 BCFR,EQ $0000
      0x04, 0x86,         // 0007 LODI,R0 $86
      0xCC, 0x19, 0xF9,   // 0009 STRA,R0 $19F9
      0x1B, 0x7E,         // 000C BCTR,UN $000C
  };
  std::memcpy(ConsoleMemory, program, sizeof program);
  Shell.LibraryShown = 0;
  SetBandStart(32);
  Poke(0x19F9, 0x87);   // 8-line rows, black
  FrameBackground = 7;  // as left by a previous black frame
  Frame();
  EXPECT_EQ(ConsoleMemory[0x19F9], 0x86);
  EXPECT_EQ(FrameBackground, 7);
  const int rowFive = 32 + 8 * 5 + 1 - 8;   // picture line of $F5
  for (int x = 0; x < 144; ++x) {
    EXPECT_EQ(At(x, rowFive - 1), Palette[7]) << x;
    EXPECT_EQ(At(x, rowFive + 4), Palette[6]) << x;
    EXPECT_EQ(At(x, 231), Palette[6]) << x;
  }
}

}  // namespace
}  // namespace video_test
