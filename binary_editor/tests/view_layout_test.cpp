// Hex view geometry: row widths per view mode, row text, cell mapping,
// selection runs, scroll bar arithmetic and the view-mode commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binary_editor/ui/view_layout.h"

namespace dravent::view {
namespace {

constexpr int kW = 8;  // cell width in pixels

ViewLayout LayoutFor(int mode, int cells) {
  ViewLayout layout;
  layout.mode = mode;
  ComputeRowGeometry(layout, cells * kW, kW);
  return layout;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

TEST(ViewLayout, BytesPerRowForEachMode) {
  struct Case {
    int mode;
    int cells;
    int bytesPerRow;
  } cases[] = {
      {0x80080, 60, 11},          // Byte with ASCII pane: (60 - 13) / 4
      {0x80083, 60, 8},           // Long with pane: 47 / 25 = 1 unit of 8 bytes
      {0x80001, 60, 18},          // Word without pane: 47 / 5 = 9 units
      {0x80002, 60, 20},          // Double without pane: 47 / 9 = 5 units
      {0x80040, 60, 47},          // ASCII view: one cell per byte
      {0x100021, 200, 16},        // fixed 16 bytes in Word
      {0x80000 | 0x23, 200, 8},   // fixed 8 bytes in Long
      {0x80080, 5, 1},            // too narrow: at least one unit
      {0x10020, 100, 1},          // fixed 1 byte
      {0xFF0020, 300, 128},       // a stored 255 is used as 128
      {0x000020, 100, 1},         // a stored 0 is used as 1
  };
  for (const Case& c : cases) {
    const ViewLayout layout = LayoutFor(c.mode, c.cells);
    EXPECT_EQ(layout.bytesPerRow, c.bytesPerRow) << std::hex << c.mode << std::dec << " " << c.cells;
  }
}

TEST(ViewLayout, OneByteDocumentRowsAndPanes) {
  ViewLayout layout = LayoutFor(0x80080, 29);  // (29 - 13) / 4 = 4 bytes per row
  ASSERT_EQ(layout.bytesPerRow, 4);
  const uint8_t data[1 + 16] = {0x41};
  std::string text;
  FormatRowText(layout, 0, data, 1, 4, 0, text);
  const auto lines = Lines(text);
  ASSERT_EQ(lines.size(), 5u);  // rows 0 and 1, then blank lines to rows + 1
  EXPECT_EQ(lines[0], ">00000000: 41" + std::string(10, ' ') + "A   ");
  EXPECT_EQ(lines[1], ">00000004:" + std::string(17, ' '));
  EXPECT_EQ(lines[2], std::string(lines[1].size(), ' '));
  EXPECT_EQ(layout.lastFormattedRow, 1);
  EXPECT_EQ(layout.lastRow, 3);
  EXPECT_EQ(layout.hexStart, 11);
  EXPECT_EQ(layout.hexEnd, 10 + 3 * 4);
  EXPECT_EQ(layout.asciiStart, 23);
  EXPECT_EQ(layout.asciiEnd, 27);
}

TEST(ViewLayout, UnitsInFileOrderAndPartialUnits) {
  ViewLayout layout = LayoutFor(0x40021, 100);  // Word, fixed 4 bytes per row
  ASSERT_EQ(layout.bytesPerRow, 4);
  const uint8_t data[3 + 16] = {0x12, 0x34, 0x56};
  std::string text;
  FormatRowText(layout, 0, data, 3, 2, 0, text);
  EXPECT_EQ(Lines(text)[0], ">00000000: 1234 5600 ");
}

TEST(ViewLayout, AsciiPaneAndDecimalAddresses) {
  ViewLayout layout = LayoutFor(0x80080 | 0x20, 100);  // fixed 8 bytes
  const uint8_t data[8 + 16] = {0x00, 0x1F, 0x20, 'A', 0x7E, 0x80, 0xFF, 'z'};
  std::string text;
  FormatRowText(layout, 12345, data, 8, 1, 2, text);
  const std::string line = Lines(text)[0];
  EXPECT_EQ(line.substr(0, 11), "    12345: ");
  EXPECT_EQ(line.substr(layout.asciiStart), std::string("..") + " A~\x80\xFFz");
  FormatRowText(layout, 99999999, data, 8, 1, 2, text);
  EXPECT_EQ(text.substr(0, 11), ">05F5E0FF: ");
}

TEST(ViewLayout, CellToOffsetMapping) {
  ViewLayout layout = LayoutFor(0x80081, 100);  // Word with ASCII pane
  const uint8_t data[64 + 16] = {};
  std::string text;
  FormatRowText(layout, 0, data, 64, 4, 0, text);
  const int bpr = layout.bytesPerRow;
  struct Case {
    int column, row, offset, nibble, pane;
  } cases[] = {
      {1, 1, bpr, 0, kPaneAddress},             {8, 0, 0, 7, kPaneAddress},
      {0, 2, 2 * bpr, kNibbleNone, kPaneNone},  {10, 0, 0, kNibbleNone, kPaneNone},
      {11, 0, 0, kNibbleHigh, kPaneHex},        {12, 0, 0, kNibbleLow, kPaneHex},
      {13, 0, 1, kNibbleHigh, kPaneHex},        {14, 1, bpr + 1, kNibbleLow, kPaneHex},
      {15, 0, 0, kNibbleNone, kPaneHex},        {16, 0, 2, kNibbleHigh, kPaneHex},
      {layout.asciiStart + 3, 1, bpr + 3, kNibbleAscii, kPaneAscii},
      {layout.hexEnd, 0, 0, kNibbleNone, kPaneNone},
  };
  for (const Case& c : cases) {
    int nibble = -1, pane = -1;
    EXPECT_EQ(CellToOffset(layout, 0, c.column, c.row, nibble, pane), c.offset) << c.column;
    EXPECT_EQ(nibble, c.nibble) << c.column;
    EXPECT_EQ(pane, c.pane) << c.column;
  }
}

TEST(ViewLayout, SelectionRunsOverRows) {
  ViewLayout layout = LayoutFor(0x800A0, 100);  // Byte, ASCII pane, fixed 8 bytes
  const uint8_t data[64 + 16] = {};
  std::string text;
  FormatRowText(layout, 0, data, 64, 6, 0, text);
  // Bytes 6..17 (exclusive 18): rows 0 to 2.
  const auto runs = SelectionRuns(layout, 0, 18, 6);
  ASSERT_EQ(runs.size(), 6u);
  EXPECT_EQ(runs[0].row, 0);
  EXPECT_EQ(runs[0].first, 11 + 6 * 3);
  EXPECT_EQ(runs[0].last, layout.hexEnd);
  EXPECT_EQ(runs[1].first, 11);
  EXPECT_EQ(runs[1].last, layout.hexEnd);
  EXPECT_EQ(runs[2].row, 2);
  EXPECT_EQ(runs[2].last, 11 + 2 * 3);
  EXPECT_EQ(runs[3].first, layout.asciiStart + 6);
  EXPECT_EQ(runs[5].last, layout.asciiStart + 2);
  // Ending exactly on a row start draws nothing on that row.
  EXPECT_EQ(SelectionRuns(layout, 0, 0, 16).size(), 4u);
  EXPECT_TRUE(SelectionRuns(layout, 0, 5, 5).empty());
  EXPECT_TRUE(SelectionRuns(layout, 0, 200, 300).empty());
}

TEST(ViewLayout, ScrollBarAndScrollCodes) {
  // 100 rows of 16 bytes, 10 rows shown (last row 9).
  ScrollBarState s = ComputeScrollBar(1600, 16, 9, 0);
  EXPECT_FALSE(s.allDisabled);
  EXPECT_FALSE(s.upEnabled);
  EXPECT_TRUE(s.downEnabled);
  EXPECT_DOUBLE_EQ(s.scale, 32767.0 / 91);
  s = ComputeScrollBar(1600, 16, 9, 91 * 16);
  EXPECT_EQ(s.position, 32767);
  EXPECT_TRUE(ComputeScrollBar(100, 16, 9, 0).allDisabled);
  EXPECT_TRUE(ComputeScrollBar(160, 16, 10, 0).allDisabled);  // zero range

  EXPECT_EQ(ScrollTop(ScrollCode::kLineUp, 0, 16, 9, 1600), 0);
  EXPECT_EQ(ScrollTop(ScrollCode::kLineUp, 32, 16, 9, 1600), 16);
  EXPECT_EQ(ScrollTop(ScrollCode::kLineDown, 0, 16, 9, 1600), 16);
  EXPECT_EQ(ScrollTop(ScrollCode::kLineDown, 0, 16, 9, 100), 0);   // shorter than a screen
  EXPECT_EQ(ScrollTop(ScrollCode::kPageDown, 0, 16, 9, 100), 0);
  EXPECT_EQ(ScrollTop(ScrollCode::kPageDown, 0, 16, 9, 1600), 18 * 16);
  EXPECT_EQ(ScrollTop(ScrollCode::kPageUp, 5 * 16, 16, 9, 1600), 0);
  EXPECT_EQ(ScrollTop(ScrollCode::kThumb, 0, 16, 9, 1600, 32767, 32767.0 / 91), 91 * 16);
}

// The wheel moves rows, never a share of the file: three rows a notch on a
// 200 MB file, stopping at both ends like the bar's arrows; sideways it moves
// columns within the row width.
TEST(ViewLayout, WheelScrollsByRows) {
  const int big = 200 * 1024 * 1024;
  EXPECT_EQ(WheelScrollBy(-1, 3, false, 0, 16, 40, big, 0, 80, 80).top, 48);
  EXPECT_EQ(WheelScrollBy(-2, 3, false, 1600, 16, 40, big, 0, 80, 80).top, 1600 + 96);
  EXPECT_EQ(WheelScrollBy(1, 3, false, 32, 16, 40, big, 0, 80, 80).top, 0);  // stops at the top
  // 50 rows of data, 41 on the screen: line down stops once the end shows.
  EXPECT_EQ(WheelScrollBy(-10, 3, false, 0, 16, 40, 800, 0, 80, 80).top, 160);
  EXPECT_EQ(WheelScrollBy(-1, 3, false, 0, 16, 40, 100, 0, 80, 80).top, 0);  // fits the window
  const WheelScroll side = WheelScrollBy(-1, 3, true, 0, 16, 40, big, 0, 80, 60);
  EXPECT_EQ(side.top, 0);
  EXPECT_EQ(side.column, 6);
  EXPECT_EQ(WheelScrollBy(-5, 3, true, 0, 16, 40, big, 16, 80, 60).column, 20);  // up to the width
  EXPECT_EQ(WheelScrollBy(2, 3, true, 0, 16, 40, big, 4, 80, 60).column, 0);
  EXPECT_EQ(WheelScrollBy(-1, 3, true, 0, 16, 40, big, 0, 50, 60).column, 0);  // nothing to the side
}

TEST(ViewLayout, ModeCommands) {
  const int asciiView = ApplyModeCommand(0x80083, ModeCommand::kAsciiView);
  EXPECT_EQ(ModeUnit(asciiView), 0);
  EXPECT_TRUE(ModeCommandChecked(asciiView, ModeCommand::kAsciiView));
  EXPECT_FALSE(ModeCommandChecked(asciiView, ModeCommand::kByte));
  EXPECT_FALSE(ModeCommandEnabled(asciiView, ModeCommand::kAsciiPane));
  EXPECT_TRUE(ModeCommandChecked(asciiView, ModeCommand::kAsciiPane));  // keeps its mark
  const int word = ApplyModeCommand(asciiView, ModeCommand::kWord);
  EXPECT_EQ(word & 0x47, 1);
  EXPECT_TRUE(ModeCommandChecked(word, ModeCommand::kWord));
  EXPECT_EQ(ApplyModeCommand(word, ModeCommand::kByte) & 0x47, 0);
  EXPECT_EQ(ApplyModeCommand(0x80080, ModeCommand::kAsciiPane), 0x80000);
  const int keep = ApplyModeCommand(0x80080, ModeCommand::kKeepCursor);
  EXPECT_TRUE(KeepCursor(keep));
  EXPECT_FALSE(KeepCursor(ApplyModeCommand(keep, ModeCommand::kKeepCursor)));

  EXPECT_EQ(FixedBytesPerRow(ApplyBytesPerRow(0x80080, 0, false)), 1);
  EXPECT_EQ(FixedBytesPerRow(ApplyBytesPerRow(0x80080, 500, false)), 128);
  EXPECT_TRUE(ApplyBytesPerRow(0x80080, 16, false) & kModeFixed);
  EXPECT_FALSE(ApplyBytesPerRow(0x800A0, 16, true) & kModeFixed);
  EXPECT_EQ(StepBytesPerRow(128, -1), 128);
  EXPECT_EQ(StepBytesPerRow(5, -1), 6);
  EXPECT_EQ(StepBytesPerRow(1, 1), 1);
}

}  // namespace
}  // namespace dravent::view
