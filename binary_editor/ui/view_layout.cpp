/*
 * Turns a mode word and a window width into rows of text, and maps between text cells and byte
 * offsets. ComputeRowGeometry comes first and fixes the units and bytes per row; FormatRowText
 * then writes the text and records the pane columns and row counts in the same ViewLayout.
 * CellToOffset, SelectionRuns and HexColumnOfByte read those fields, so they are right only for
 * the last formatted layout. The scroll and mode functions at the end hold no state and work on
 * their arguments alone.
 */
#include "binary_editor/ui/view_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>

namespace dravent::view {

// Each unit takes its digits plus one space. With 2-byte units, byte 5 is the second byte of unit
// 2: 11 + 2 * 5 + 1 * 2 = column 23.
int ViewLayout::HexColumnOfByte(int p) const {
  const int bpu = BytesPerUnit(mode);
  return kAddressColumns + (p / bpu) * (DigitsPerUnit(mode) + 1) + (p % bpu) * 2;
}

// In the default mode a byte costs four columns: two digits, a space and its ASCII cell. A client
// 800 pixels wide with 8-pixel cells has 100 columns, less 13 leaves 87, and 87 / 4 gives 21 bytes
// per row.
void ComputeRowGeometry(ViewLayout& layout, int clientWidth, int charWidth) {
  const int mode = layout.mode;
  const int digits = DigitsPerUnit(mode);
  const int bpu = BytesPerUnit(mode);
  const bool asciiView = (mode & kModeAsciiView) != 0;
  int units;
  if (mode & kModeFixed) {
    // A stored mode word may hold any number; rows take 1 to 128 bytes.
    const int fixed = std::clamp(FixedBytesPerRow(mode), 1, 128);
    // Whole units only: 10 fixed bytes with 8-byte units give one unit and so 8 bytes per row. 4
    // bytes would give zero units, which the max below raises to one.
    units = asciiView ? fixed : fixed / bpu;
  } else {
    int f = asciiView ? 1 : digits + 1;
    if (!asciiView && (mode & kModeAsciiPane)) f += bpu;
    int columns = (charWidth > 0 ? clientWidth / charWidth : 0) - 13;
    // A window too narrow, or a zero cell width, still gets at least one unit, so the row width
    // never becomes zero.
    if (columns <= f) columns = f + 2;
    units = columns / f;
  }
  layout.units = std::max(units, 1);
  layout.bytesPerRow = asciiView ? layout.units : layout.units * bpu;
}

// Formats row after row from data, padding the rest of the screen with blank lines. At least one
// row is written even when got is 0, so an empty document shows an address.
void FormatRowText(ViewLayout& layout, uint32_t top, const uint8_t* data, int got, int rows,
                   int cursorPosIndicator, std::string& out) {
  out.clear();
  const int mode = layout.mode;
  const int digits = DigitsPerUnit(mode);
  const int bpu = BytesPerUnit(mode);
  const int bpr = layout.bytesPerRow;
  const bool asciiView = (mode & kModeAsciiView) != 0;
  const bool asciiPane = !asciiView && (mode & kModeAsciiPane);
  char text[32];
  int r = 0;
  size_t lastLineLength = 0;
  for (;; ++r) {
    const size_t lineStart = out.size();
    const int rowPos = r * bpr;  // position within data
    const uint32_t offset = top + static_cast<uint32_t>(rowPos);
    // Both forms are 11 characters wide, which keeps the panes at kAddressColumns. Offsets from
    // 99999999 on are written in hex even when decimal is asked for.
    if (cursorPosIndicator == 2 && offset < 99999999u)
      std::snprintf(text, sizeof text, "%9u: ", offset);
    else
      std::snprintf(text, sizeof text, ">%08X: ", offset);
    out += text;
    auto byteAt = [&](int pos) -> uint8_t { return pos < got ? data[pos] : 0; };
    if (!asciiView) {
      for (int u = 0; u < layout.units; ++u) {
        const int first = rowPos + u * bpu;
        // A unit wholly past the data is left blank, while one that is partly filled shows 00 for
        // its missing bytes through byteAt.
        if (first >= got) {
          out.append(static_cast<size_t>(digits + 1), ' ');
          continue;
        }
        for (int b = 0; b < bpu; ++b) {
          std::snprintf(text, sizeof text, "%02X", byteAt(first + b));
          out += text;
        }
        out += ' ';
      }
    }
    if (asciiView || asciiPane) {
      for (int i = 0; i < bpr; ++i) {
        const int pos = rowPos + i;
        if (pos >= got) out += ' ';
        else out += data[pos] < 32 ? '.' : static_cast<char>(data[pos]);
      }
    }
    out += '\n';
    lastLineLength = out.size() - lineStart;
    // The test looks at the row just written, so data that fills its rows exactly gets one more
    // row with an address and no bytes. 32 bytes at 16 per row give rows 0, 1 and an empty row 2,
    // where the caret can stand at the end of the data.
    if (!(rowPos < got && r + 1 < rows)) break;
  }
  if (asciiView) {
    layout.hexStart = layout.hexEnd = -1;
    layout.asciiStart = kAddressColumns;
    layout.asciiEnd = kAddressColumns + layout.units;
  } else {
    layout.hexStart = kAddressColumns;
    // This is one column short of the units' full width, because the space after the last unit
    // belongs to no pane. Sixteen 1-byte units give hexEnd 58, the space at 58 and asciiStart 59.
    layout.hexEnd = 10 + (digits + 1) * layout.units;
    if (asciiPane) {
      layout.asciiStart = layout.hexEnd + 1;
      layout.asciiEnd = layout.asciiStart + bpr;
    } else {
      layout.asciiStart = layout.asciiEnd = -1;
    }
  }
  layout.lastFormattedRow = r;
  layout.lastRow = rows - 1;
  std::string blank(lastLineLength > 0 ? lastLineLength - 1 : 0, ' ');
  blank += '\n';
  // The r + 1 formatted rows and these rows - r blank ones make rows + 1 lines in all, the blanks
  // as wide as the last formatted row.
  for (int i = r; i < rows; ++i) out += blank;
}

int CellToOffset(const ViewLayout& layout, uint32_t top, int column, int row, int& nibble,
                 int& pane) {
  const int bpr = std::max(layout.bytesPerRow, 1);
  const int64_t rowStart64 =
      (static_cast<int64_t>(row) - top / bpr) * bpr + static_cast<int64_t>(top);
  const int rowStart = static_cast<int>(std::clamp<int64_t>(rowStart64, 0, INT32_MAX));
  if (column >= 1 && column <= 8) {
    pane = kPaneAddress;
    nibble = column - 1;
    return rowStart;
  }
  if (layout.InHex(column)) {
    const int k = DigitsPerUnit(layout.mode);
    const int i = column - layout.hexStart;
    const int unit = i / (k + 1);
    const int j = i % (k + 1);
    pane = kPaneHex;
    // The space between two units names no byte, so it yields the row's start with kNibbleNone;
    // callers test the nibble before they trust the offset.
    if (j == k) {
      nibble = kNibbleNone;
      return rowStart;
    }
    nibble = (j % 2 == 0) ? kNibbleHigh : kNibbleLow;
    // With 2-byte units, cell 7 of the pane is unit 1, digit 2: the high nibble of byte 1 * 2 + 1
    // = 3 in the row.
    return rowStart + unit * BytesPerUnit(layout.mode) + j / 2;
  }
  if (layout.InAscii(column)) {
    pane = kPaneAscii;
    nibble = kNibbleAscii;
    // No check against the data's length is made here, so a cell after the last byte gives an
    // offset beyond the end, and callers compare it with the document size.
    return rowStart + (column - layout.asciiStart);
  }
  pane = kPaneNone;
  nibble = kNibbleNone;
  return rowStart;
}

// The two ends may come in either order. Nothing is returned for a missing or empty selection, or
// for one wholly outside the rows shown.
std::vector<CellRun> SelectionRuns(const ViewLayout& layout, uint32_t top, int anchor, int end) {
  std::vector<CellRun> runs;
  if (anchor < 0 || end < 0 || anchor == end || layout.lastRow < 0) return runs;
  const int64_t a = std::min(anchor, end), b = std::max(anchor, end);
  const int bpr = std::max(layout.bytesPerRow, 1);
  const int64_t visibleEnd = static_cast<int64_t>(top) + static_cast<int64_t>(layout.lastRow + 1) * bpr;
  if (b <= static_cast<int64_t>(top) || a >= visibleEnd) return runs;
  const int64_t relStart = std::max<int64_t>(a - top, 0);
  // Clipping to the visible end gives a multiple of the row width, so v becomes lastRow + 1 and pe
  // 0, and addPane then adds no run below the screen.
  const int64_t relEnd = std::min(b, visibleEnd) - top;
  const int u = static_cast<int>(relStart / bpr), v = static_cast<int>(relEnd / bpr);
  const int ps = static_cast<int>(relStart % bpr), pe = static_cast<int>(relEnd % bpr);
  auto addPane = [&](int paneStart, int paneEnd, auto columnOf) {
    const int startCol = columnOf(ps), endCol = columnOf(pe);
    if (u == v) {
      if (endCol > startCol) runs.push_back({u, startCol, endCol});
      return;
    }
    runs.push_back({u, startCol, paneEnd});
    for (int row = u + 1; row < v; ++row) runs.push_back({row, paneStart, paneEnd});
    // A selection that ends at a row's first byte has no cells on that row, so no empty run is
    // pushed.
    if (endCol > paneStart) runs.push_back({v, paneStart, endCol});
  };
  if (layout.HasHexPane())
    addPane(layout.hexStart, layout.hexEnd, [&](int p) { return layout.HexColumnOfByte(p); });
  if (layout.HasAsciiPane())
    addPane(layout.asciiStart, layout.asciiEnd, [&](int p) { return layout.asciiStart + p; });
  return runs;
}

// Maps the top row onto 0 to 32767. 1600 bytes at 16 per row are 100 rows; with lastRow 20 the
// range is 80 and the scale about 409.59, so top 320 (row 20) gives position 8192.
ScrollBarState ComputeScrollBar(int size, int bytesPerRow, int lastRow, uint32_t top) {
  ScrollBarState s;
  const int bpr = std::max(bytesPerRow, 1);
  const int totalRows = size / bpr;
  const int range = totalRows - lastRow;
  if (totalRows < lastRow || range <= 0) {
    // Everything fits: nothing to scroll (a zero range has no finite scale).
    s.allDisabled = true;
    s.scale = 1.0;
    s.position = 0;
    return s;
  }
  s.allDisabled = false;
  s.scale = 32767.0 / range;
  const int topRow = static_cast<int>(top / bpr);
  s.position = static_cast<int>(std::lround(s.scale * topRow));
  // The top row may lie beyond the range near the end of the data, which would put the scaled
  // value past the bar's end.
  s.position = std::clamp(s.position, 0, 32767);
  s.upEnabled = topRow != 0;
  s.downEnabled =
      !(static_cast<int64_t>(top) + static_cast<int64_t>(lastRow + 1) * bpr > size);
  return s;
}

// Steps that would cross a bound leave top as it is, and WheelScrollBy takes an unchanged top as
// the sign to stop. Codes without a case here also return top unchanged.
int64_t ScrollTop(ScrollCode code, int64_t top, int bytesPerRow, int lastRow, int size,
                  int thumbPos, double scale) {
  const int64_t b = std::max(bytesPerRow, 1);
  const int64_t r = lastRow;
  switch (code) {
    case ScrollCode::kLineUp:
      if (top - b >= 0) top -= b;
      break;
    case ScrollCode::kLineDown:
      if (r * b + top < size) top += b;
      break;
    case ScrollCode::kPageUp:
      // A page is up to twice lastRow single-row steps, stopping at the first that would go above
      // the start, so top keeps its alignment to the row width.
      for (int64_t i = 0; i < 2 * r; ++i) {
        if (top - b < 0) break;
        top -= b;
      }
      break;
    case ScrollCode::kPageDown:
      for (int64_t i = 0; i < 2 * r; ++i) {
        if (r * b + top > size) break;
        top += b;
      }
      break;
    case ScrollCode::kThumb:
      // Undoes the scaling of ComputeScrollBar: position 8192 at a scale of about 409.59 gives row
      // 20 after truncation, hence top 320 with 16 bytes per row.
      if (scale > 0) top = static_cast<int64_t>(thumbPos / scale) * b;
      break;
    default:
      break;
  }
  return top;
}

WheelScroll WheelScrollBy(int notches, int linesPerNotch, bool sideways, int64_t top,
                          int bytesPerRow, int lastRow, int size, int column, int totalColumns,
                          int pageColumns) {
  WheelScroll out{top, column};
  // A notch moves at least one line, and the cap bounds the loop below.
  const int steps = std::clamp(std::abs(notches) * std::max(linesPerNotch, 1), 0, 10000);
  if (sideways) {
    const int widest = std::max(totalColumns - pageColumns, 0);
    const int64_t moved = static_cast<int64_t>(column) - (notches > 0 ? 2 : -2) * int64_t{steps};
    out.column = static_cast<int>(std::clamp<int64_t>(moved, 0, widest));
    return out;
  }
  const ScrollCode code = notches > 0 ? ScrollCode::kLineUp : ScrollCode::kLineDown;
  for (int i = 0; i < steps; ++i) {
    const int64_t next = ScrollTop(code, out.top, bytesPerRow, lastRow, size);
    if (next == out.top) break;
    out.top = next;
  }
  return out;
}

// Mask 0x47 covers the unit bits, bit 2 and the ASCII view bit, so choosing a unit also leaves the
// ASCII view: kWord turns 0x800C0 into 0x80081. The ASCII view clears the unit to one byte but
// keeps the pane bit, so the pane is back when a unit is chosen again.
int ApplyModeCommand(int mode, ModeCommand command) {
  switch (command) {
    case ModeCommand::kByte: return mode & ~0x47;
    case ModeCommand::kWord: return (mode & ~0x47) | 1;
    case ModeCommand::kDouble: return (mode & ~0x47) | 2;
    case ModeCommand::kLong: return (mode & ~0x47) | 3;
    case ModeCommand::kAsciiView: return (mode & ~0x07) | kModeAsciiView;
    case ModeCommand::kAsciiPane: return mode ^ kModeAsciiPane;
    case ModeCommand::kKeepCursor:
      return static_cast<int>(static_cast<unsigned>(mode) ^ kModeKeepCursor);
  }
  return mode;
}

bool ModeCommandChecked(int mode, ModeCommand command) {
  switch (command) {
    case ModeCommand::kByte: return (mode & 0x47) == 0;
    case ModeCommand::kWord: return !(mode & kModeAsciiView) && ModeUnit(mode) == 1;
    case ModeCommand::kDouble: return !(mode & kModeAsciiView) && ModeUnit(mode) == 2;
    case ModeCommand::kLong: return !(mode & kModeAsciiView) && ModeUnit(mode) == 3;
    case ModeCommand::kAsciiView: return (mode & kModeAsciiView) != 0;
    case ModeCommand::kAsciiPane: return (mode & kModeAsciiPane) != 0;
    case ModeCommand::kKeepCursor: return KeepCursor(mode);
  }
  return false;
}

// The ASCII pane switch has no effect in the ASCII view, where FormatRowText ignores its bit.
bool ModeCommandEnabled(int mode, ModeCommand command) {
  return command != ModeCommand::kAsciiPane || !(mode & kModeAsciiView);
}

// 16 fixed bytes turn 0x80080 into 0x1000A0. With dynamic set the number is still stored, though
// ComputeRowGeometry does not use it until the fixed bit is set again.
int ApplyBytesPerRow(int mode, int number, bool dynamic) {
  number = std::clamp(number, 1, 128);
  mode = (mode & ~0xFF0000) | (number << 16);
  return dynamic ? (mode & ~kModeFixed) : (mode | kModeFixed);
}

int StepBytesPerRow(int number, int delta) {
  if (delta < 0 && number < 128) ++number;
  else if (delta > 0 && number > 1) --number;
  return std::clamp(number, 1, 128);
}

}  // namespace dravent::view
