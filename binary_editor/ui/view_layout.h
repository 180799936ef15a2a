// Hex view geometry without a window: the view mode word, the row layout in
// character cells, the row text, the cell <-> offset mapping, the selection
// rectangles and the vertical scroll bar arithmetic. Columns 0-10 hold the
// address, the hex pane starts at column 11; a column belongs to a pane when
// start <= column < end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dravent::view {

// View mode word.
constexpr int kModeUnitMask = 0x03;
constexpr int kModeFixed = 0x20;
constexpr int kModeAsciiView = 0x40;
constexpr int kModeAsciiPane = 0x80;
constexpr unsigned kModeKeepCursor = 0x80000000u;
constexpr int kDefaultMode = 0x80080;

// Nibble and pane values of a caret position.
constexpr int kNibbleHigh = 240;
constexpr int kNibbleLow = 15;
constexpr int kNibbleAscii = 255;
constexpr int kNibbleNone = 128;
constexpr int kPaneHex = 1;
constexpr int kPaneAscii = 2;
constexpr int kPaneAddress = 3;
constexpr int kPaneNone = 128;

constexpr int kAddressColumns = 11;
// Largest read of one paint: bytes per row x (rows + 1).
constexpr int kMaxPaintBytes = 0xFFFE;

inline int ModeUnit(int mode) { return mode & kModeUnitMask; }
inline int DigitsPerUnit(int mode) { return 2 << ModeUnit(mode); }
inline int BytesPerUnit(int mode) { return 1 << ModeUnit(mode); }
inline int FixedBytesPerRow(int mode) { return (mode >> 16) & 0xFF; }
inline bool KeepCursor(int mode) { return (static_cast<unsigned>(mode) & kModeKeepCursor) != 0; }

struct ViewLayout {
  int mode = kDefaultMode;
  int bytesPerRow = 1;
  int units = 1;
  int hexStart = -1, hexEnd = -1;
  int asciiStart = -1, asciiEnd = -1;
  int lastFormattedRow = -1;  // screen row index of the last row formatted from data
  int lastRow = -1;           // screen rows - 1

  bool HasHexPane() const { return hexStart >= 0; }
  bool HasAsciiPane() const { return asciiStart >= 0; }
  bool InHex(int column) const { return hexStart >= 0 && column >= hexStart && column < hexEnd; }
  bool InAscii(int column) const {
    return asciiStart >= 0 && column >= asciiStart && column < asciiEnd;
  }
  // End column of the rightmost pane.
  int LastPaneEnd() const { return asciiEnd >= 0 ? asciiEnd : hexEnd; }
  // Column of byte position p of a row in the hex pane (high nibble).
  int HexColumnOfByte(int p) const;
};

// Units and bytes per row for a client width in pixels and a cell width.
void ComputeRowGeometry(ViewLayout& layout, int clientWidth, int charWidth);

// Row text of the rows starting at top: data holds the bytes read there
// (got of them). rows is the number of screen rows. Sets the pane columns and
// row counts. cursorPosIndicator 2 writes decimal addresses.
void FormatRowText(ViewLayout& layout, uint32_t top, const uint8_t* data, int got, int rows,
                   int cursorPosIndicator, std::string& out);

// Offset, nibble and pane of a cell (row absolute).
int CellToOffset(const ViewLayout& layout, uint32_t top, int column, int row, int& nibble,
                 int& pane);

// One inverted run of cells on a screen row: columns [first, last).
struct CellRun {
  int row;
  int first;
  int last;
};
// Cell runs of the selection [a, b) in both panes for the rows shown.
std::vector<CellRun> SelectionRuns(const ViewLayout& layout, uint32_t top, int anchor, int end);

// Vertical scroll bar of the child frame.
struct ScrollBarState {
  bool upEnabled = false;
  bool downEnabled = false;
  bool allDisabled = true;
  int position = 0;
  double scale = 1.0;
};
ScrollBarState ComputeScrollBar(int size, int bytesPerRow, int lastRow, uint32_t top);

// Scroll codes of the child frame's bar.
enum class ScrollCode { kLineUp, kLineDown, kPageUp, kPageDown, kThumb, kEnd, kTop, kBottom };
// New top offset for a scroll code (thumbPos / scale for kThumb).
int64_t ScrollTop(ScrollCode code, int64_t top, int bytesPerRow, int lastRow, int size,
                  int thumbPos = 0, double scale = 1.0);

// The mouse wheel: notches > 0 turn up (or left), < 0 down (or right).
// Vertically the view moves linesPerNotch rows per notch with the bounds of
// the scroll bar's arrows; sideways (the wheel's own horizontal axis, or
// Shift) it moves 2 x linesPerNotch columns within the row width.
struct WheelScroll {
  int64_t top;
  int column;
};
WheelScroll WheelScrollBy(int notches, int linesPerNotch, bool sideways, int64_t top,
                          int bytesPerRow, int lastRow, int size, int column, int totalColumns,
                          int pageColumns);

// View-menu commands on the mode word.
enum class ModeCommand { kByte, kWord, kDouble, kLong, kAsciiView, kAsciiPane, kKeepCursor };
int ApplyModeCommand(int mode, ModeCommand command);
// Whether a command shows a mark for the mode, and whether it is enabled.
bool ModeCommandChecked(int mode, ModeCommand command);
bool ModeCommandEnabled(int mode, ModeCommand command);
// Bytes per Row dialog result: the number (clamped to 1..128) into bits
// 16-23, fixed bit set unless dynamic.
int ApplyBytesPerRow(int mode, int number, bool dynamic);
// Up-down step of the Bytes per Row number: delta < 0 raises, > 0 lowers.
int StepBytesPerRow(int number, int delta);

}  // namespace dravent::view
