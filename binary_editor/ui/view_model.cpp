/*
 * Holds what a hex view knows without its window: the layout, the scroll position and the caret,
 * and turns keys and mouse events into document edits. The caret is kept as a text column and an
 * absolute row, and its offset is worked out from the current layout when needed. So code that
 * changes the document or the mode notes the offset first, calls Relayout, then places the caret
 * again. The selection lives in the document as an anchor and an end. Edits that replace a
 * selection run inside a CDraventDoc::Change, so a failure can give back the earlier state.
 */
#include "binary_editor/ui/view_model.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "binary_editor/dravent_app.h"

namespace dravent::view {

namespace {

struct ViewString {
  int id;
  const char* text;
};

constexpr ViewString kViewStrings[] = {
    {61450, "An unexpected disk error has occurred.\nThe file is no longer accessible..."},
    {61453, "There is not enough memory to run this application.\nClose some other applications "
            "and try again"},
    {62000, "Error allocating memory.\nThe memory may full"},
    {62002, "An unexpected disk error has occurred, while expanding the temporary workspace "
            "file.\nThe disk may full or the file is no longer accessible"},
    {62003, "Do you want to set this view as default?\nThe new document windows will use these "
            "settings in the future."},
    {62061, "This command will truncate the file from the cursor position. All data will be lost "
            "behind the cursor.\nIf the deleted data is long, you will be unable to undo this "
            "operation.\n\nAre you sure to truncate this file?"},
    {62078, "Unable to insert this file.\nThis file is unreadable. Check the access rights or the "
            "network connections"},
    {62209, "Printing is not available in this version..."},
};

// Indexed by byte value, 0 to 32; BuildDataTipText checks for a value below 33 before it looks
// here.
constexpr const char* kCharNames[33] = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US",  "SPC"};

// The I/O buffer of one paint plus 16 zero bytes.
std::vector<uint8_t>& PaintBuffer() {
  // One buffer serves every model, so its contents hold only until the next Relayout of any view.
  static std::vector<uint8_t> buffer(kMaxPaintBytes + 16);
  return buffer;
}


void DiskError() { ShowViewMessage(61450, 62067, kMbIconStop); }

}  // namespace

// The table above is searched first, and other ids fall through to the program's general strings.
const char* ViewText(int id) {
  for (const auto& s : kViewStrings)
    if (s.id == id) return s.text;
  return LoadDraventString(id);
}

int ShowViewMessage(int textId, int captionId, unsigned flags) {
  return ShowMessageText(textId, ViewText(textId), captionId, flags);
}

std::vector<uint8_t>& InternalClipboard() {
  // Shared by all views for the life of the process, so bytes copied in one view are there for
  // another.
  static std::vector<uint8_t> clipboard;
  return clipboard;
}

HexViewModel::HexViewModel(CDraventDoc& d, int mode) : doc(d) { layout.mode = mode; }

void HexViewModel::Beep() {
  if (beep) beep();
}

void HexViewModel::SetMode(int mode) { layout.mode = mode; }

// Cell sizes are kept at 1 or more because the layout and scroll code divides by them.
void HexViewModel::SetClientSize(int width, int height, int cw, int ch) {
  clientWidth = std::max(width, 0);
  clientHeight = std::max(height, 0);
  charWidth = std::max(cw, 1);
  charHeight = std::max(ch, 1);
}

// Rebuilds everything derived from the mode, size and document: row width, aligned top, row text
// and pane columns. It has to run after each change of these, as caret lookups read the layout it
// leaves. On failure it returns false with no panes, the caret at cell 0, 0 and top at 0.
bool HexViewModel::Relayout() {
  ComputeRowGeometry(layout, clientWidth, charWidth);
  const int bpr = layout.bytesPerRow;
  // The row width may just have changed, so top drops to a row start: 100 becomes 96 with 16 bytes
  // per row.
  top -= top % static_cast<uint32_t>(bpr);
  // Counts one row more than fits whole, for the part row at the bottom: height 100 with 16-pixel
  // rows gives 116 / 16 = 7.
  const int rows = std::max((clientHeight + charHeight) / charHeight, 1);
  layoutFailed = false;
  int got = 0;
  auto& buffer = PaintBuffer();
  const long long want = static_cast<long long>(bpr) * (rows + 1);
  // The size test stands before the read because the buffer is fixed. 128 bytes per row with 511
  // rows would want 65536 bytes, over the limit of 65534, and fails without touching the document.
  if (want > kMaxPaintBytes ||
      doc.ReadBytes(static_cast<int>(top), buffer.data(), static_cast<int>(want), got) != 0) {
    layoutFailed = true;
    // With the columns at -1, InHex and InAscii are false for every column, so no caret cell maps
    // to a byte until a later Relayout succeeds.
    layout.hexStart = layout.hexEnd = layout.asciiStart = layout.asciiEnd = -1;
    layout.lastFormattedRow = layout.lastRow = -1;
    top = 0;
    caretColumn = caretRow = 0;
    rowText.clear();
    return false;
  }
  std::fill(buffer.begin() + got, buffer.begin() + got + 16, 0);
  FormatRowText(layout, top, buffer.data(), got, rows, AppState().settings.cursorPosIndicator,
                rowText);
  return true;
}

int HexViewModel::GetCaretOffset(int column, int row, int& nibble, int& pane) const {
  return CellToOffset(layout, top, column, row, nibble, pane);
}

CaretInfo HexViewModel::Caret() const {
  CaretInfo c;
  c.offset = GetCaretOffset(caretColumn, caretRow, c.nibble, c.pane);
  return c;
}

// Returns 1 when the caret was placed as asked and 0 otherwise. Offset 37 with 16 single bytes per
// row and the low nibble lands on row 2, column 11 + 5 * 3 + 1 = 27. The offset is not checked
// against the document size.
int HexViewModel::SetCaretOffset(int offset, int nibble, int pane) {
  const int bpr = std::max(layout.bytesPerRow, 1);
  // A negative offset or a position without a nibble parks the caret at the first data column of
  // the top row.
  if (offset < 0 || nibble == kNibbleNone) {
    caretColumn = kAddressColumns;
    caretRow = TopRow();
    return 0;
  }
  if (pane == kPaneAddress) {
    caretRow = offset / bpr;
    caretColumn = kAddressColumns;
  } else {
    // A pane that is not shown is swapped for the other one with a nibble that fits it, so an
    // offset survives a switch to or from the ASCII view.
    if (pane == kPaneHex && !layout.HasHexPane()) {
      pane = kPaneAscii;
      nibble = kNibbleAscii;
    } else if (pane == kPaneAscii && !layout.HasAsciiPane()) {
      pane = kPaneHex;
      nibble = kNibbleHigh;
    }
    if (pane == kPaneHex) {
      caretRow = offset / bpr;
      caretColumn = layout.HexColumnOfByte(offset % bpr) + (nibble == kNibbleLow ? 1 : 0);
    } else if (pane == kPaneAscii) {
      caretRow = offset / bpr;
      caretColumn = layout.asciiStart + offset % bpr;
    } else {
      return 0;
    }
  }
  EnsureCaretVisible();
  return 1;
}

// Keeps top at a row start within the range of int, as ReadBytes takes the offset as an int. A
// failed Relayout resets top and the caret, so the wanted position is lost then.
void HexViewModel::ScrollTo(int64_t newTop) {
  const int bpr = std::max(layout.bytesPerRow, 1);
  if (newTop < 0) newTop = 0;
  newTop -= newTop % bpr;
  if (newTop > INT32_MAX) newTop = INT32_MAX - (INT32_MAX % bpr);
  top = static_cast<uint32_t>(newTop);
  Relayout();
}

void HexViewModel::EnsureCaretVisible() {
  if (!initialised) return;
  const int bpr = std::max(layout.bytesPerRow, 1);
  const int x = caretColumn * charWidth - scrollX;
  const int y = (caretRow - TopRow()) * charHeight;
  const int visibleRows = std::max(clientHeight / charHeight, 1);
  if (y < 0) {
    ScrollTo(static_cast<int64_t>(caretRow) * bpr);
  } else if (y + charHeight > clientHeight) {
    // When the caret is below the window, up to five rows of context stay above it: caret row 100
    // with 20 visible rows makes row 95 the top.
    const int newTopRow = std::max(caretRow - std::min(5, visibleRows - 1), 0);
    ScrollTo(static_cast<int64_t>(newTopRow) * bpr);
  }
  // Sideways scrolling goes to a multiple of 64 pixels at or left of the caret: column 80 with
  // 10-pixel cells is at 800, so scrollX becomes 768.
  if (x < 0 || x + charWidth > clientWidth) scrollX = (caretColumn * charWidth) & ~63;
}

bool HexViewModel::OnDataElement(int column) const {
  int nibble = 0, pane = 0;
  GetCaretOffset(column, caretRow, nibble, pane);
  return nibble != kNibbleNone;
}

bool HexViewModel::MoveUp() {
  if (caretRow <= 0) {
    Beep();
    return false;
  }
  // Scrolling comes before the row changes, so the row above is already formatted when the caret
  // steps onto it.
  if (caretRow == TopRow()) ScrollTo(static_cast<int64_t>(top) - layout.bytesPerRow);
  --caretRow;
  return true;
}

bool HexViewModel::MoveDown() {
  const int bpr = std::max(layout.bytesPerRow, 1);
  // The caret reaches the row that starts at the end of the data, never beyond.
  if (static_cast<int64_t>(caretRow + 1) * bpr > doc.GetSize()) {
    Beep();
    return false;
  }
  const int visibleLast = std::max(clientHeight / charHeight - 1, 0);
  if (caretRow - TopRow() >= visibleLast) ScrollTo(static_cast<int64_t>(top) + bpr);
  ++caretRow;
  return true;
}

// With keep the caret stays in its pane and wraps to the end of the row above; without it the
// caret runs on through the gaps and the address columns. It returns false, with the caret
// unmoved, when there is no row above.
bool HexViewModel::MoveLeft(bool keep) {
  const int col = caretColumn;
  if (keep && layout.InHex(col) && col == layout.hexStart) {
    if (!MoveUp()) return false;
    // This is one column past the pane and so no data cell; the check at the end steps back onto
    // the last digit.
    caretColumn = layout.hexEnd;
  } else if (keep && layout.InAscii(col) && col == layout.asciiStart) {
    if (!MoveUp()) return false;
    caretColumn = layout.asciiEnd;
  } else if (col <= 1) {
    if (!MoveUp()) return false;
    caretColumn = layout.LastPaneEnd();
  } else {
    caretColumn = col - 1;
  }
  // Gaps between units and panes are one column wide, so a single further step crosses them.
  if (caretColumn >= 10 && !OnDataElement(caretColumn)) --caretColumn;
  return true;
}

bool HexViewModel::MoveRight(bool keep) {
  const int col = caretColumn;
  if (keep && layout.InHex(col) && col + 1 >= layout.hexEnd) {
    if (!MoveDown()) return false;
    caretColumn = layout.hexStart;
  } else if (keep && layout.InAscii(col) && col + 1 >= layout.asciiEnd) {
    if (!MoveDown()) return false;
    caretColumn = layout.asciiStart;
  } else if (col + 1 >= layout.LastPaneEnd()) {
    if (!MoveDown()) return false;
    // Without keep, leaving the last pane leads to the first address digit of the next row.
    caretColumn = 1;
  } else {
    caretColumn = col + 1;
  }
  if (caretColumn >= 10 && !OnDataElement(caretColumn)) ++caretColumn;
  return true;
}

// The anchor is set from the caret before the move and the end after it, so the selection spans
// the distance travelled. The end is capped at the document size because the caret can stand on
// cells past the last byte.
bool HexViewModel::ExtendWith(const std::function<bool()>& move) {
  const int size = doc.GetSize();
  if (doc.m_selAnchor < 0) {
    const int offset = Caret().offset;
    if (offset <= size) doc.m_selAnchor = offset;
  }
  const bool moved = move();
  if (doc.m_selAnchor >= 0) doc.m_selEnd = std::min(Caret().offset, size);
  return moved;
}

bool HexViewModel::ExtendUp() { return ExtendWith([this] { return MoveUp(); }); }
bool HexViewModel::ExtendDown() { return ExtendWith([this] { return MoveDown(); }); }
bool HexViewModel::ExtendLeft() { return ExtendWith([this] { return MoveLeft(true); }); }
bool HexViewModel::ExtendRight() { return ExtendWith([this] { return MoveRight(true); }); }

void HexViewModel::MoveHome(bool keep, bool shift, bool ctrl) { MoveHomeEnd(true, keep, shift, ctrl); }
void HexViewModel::MoveEnd(bool keep, bool shift, bool ctrl) { MoveHomeEnd(false, keep, shift, ctrl); }

void HexViewModel::MoveHomeEnd(bool home, bool keep, bool shift, bool ctrl) {
  const int size = doc.GetSize();
  CaretInfo c = Caret();
  if (shift && doc.m_selAnchor < 0) {
    if (c.offset <= size) doc.m_selAnchor = doc.m_selEnd = c.offset;
    else doc.ClearSelection();
  }
  // From the address or a gap, Ctrl+Home and Ctrl+End put the caret in the hex pane, or in the
  // ASCII pane when the hex one is hidden.
  const int pane = c.pane == kPaneAscii ? kPaneAscii : kPaneHex;
  const int nibble = pane == kPaneAscii ? kNibbleAscii : kNibbleHigh;
  if (ctrl) {
    SetCaretOffset(home ? 0 : size, nibble, pane);
  } else {
    int column;
    if (home) {
      if (layout.InHex(caretColumn)) column = layout.hexStart;
      else if ((keep || shift) && layout.HasAsciiPane()) column = layout.asciiStart;
      else column = kAddressColumns;
    } else {
      if (layout.InAscii(caretColumn) || !layout.HasHexPane()) column = layout.asciiEnd - 1;
      else if (keep || shift || !layout.HasAsciiPane()) column = layout.hexEnd - 2;
      else column = layout.asciiEnd - 1;
    }
    caretColumn = column;
    CaretInfo now = Caret();
    // The row's last cell can lie past the data on a part-filled row; the caret then goes to the
    // position just after the last byte.
    if (now.offset > size) SetCaretOffset(size, now.nibble == kNibbleLow ? kNibbleHigh : now.nibble, now.pane);
  }
  if (shift && doc.m_selAnchor >= 0) {
    // End takes in the byte under the caret and Home does not: from offset 3 in a 16-byte row the
    // caret stops at 15 and the selection runs from 3 to 16.
    const int offset = Caret().offset + (home ? 0 : 1);
    doc.m_selEnd = std::min(offset, size);
  }
  EnsureCaretVisible();
}

// Between the hex and ASCII panes the offset is kept. From the address or a gap there is no byte
// to keep, so the caret goes to the start of a pane on the same row.
void HexViewModel::SwitchPane() {
  const CaretInfo c = Caret();
  if (!(layout.mode & kModeAsciiView)) {
    if (c.pane == kPaneHex) {
      if (!layout.HasAsciiPane()) Beep();
      else SetCaretOffset(c.offset, kNibbleAscii, kPaneAscii);
    } else if (c.pane == kPaneAscii) {
      SetCaretOffset(c.offset, kNibbleHigh, kPaneHex);
    } else if (layout.HasHexPane()) {
      caretColumn = layout.hexStart;
    } else if (layout.HasAsciiPane()) {
      caretColumn = layout.asciiStart;
    } else {
      Beep();
    }
  } else if (c.pane != kPaneAscii && layout.HasAsciiPane()) {
    caretColumn = layout.asciiStart;
  } else {
    Beep();
  }
}

// Limits a clicked cell to the last pane column and the last row formatted from data. It may still
// be a gap, so mouse handlers call SnapCaret afterwards.
void HexViewModel::PlaceCaret(int column, int row) {
  const int lastEnd = layout.LastPaneEnd();
  if (lastEnd > 0 && column >= lastEnd) column = lastEnd - 1;
  caretColumn = std::max(column, 0);
  row = std::max(row, 0);
  if (layout.lastFormattedRow >= 0 && row - TopRow() > layout.lastFormattedRow)
    row = TopRow() + layout.lastFormattedRow;
  caretRow = row;
}

// Moves a caret that stands on no data or address digit to a nearby cell that does. Right of the
// panes it goes back to the last cell, and in the gap between units or at column 0 it moves right.
void HexViewModel::SnapCaret(int nibble, int pane) {
  (void)pane;
  if (nibble != kNibbleNone) return;
  const int col = caretColumn;
  if (layout.HasAsciiPane() && layout.HasHexPane() && col >= layout.hexEnd && col < layout.asciiStart)
    caretColumn = layout.asciiStart;
  else if (layout.HasAsciiPane() && col >= layout.asciiEnd)
    caretColumn = layout.asciiEnd - 1;
  else if (!layout.HasAsciiPane() && layout.HasHexPane() && col >= layout.hexEnd)
    caretColumn = layout.hexEnd - 1;
  else if (col != 0 && col < kAddressColumns && (col < 1 || col > 8))
    caretColumn = kAddressColumns;
  else if (col == 0 || layout.InHex(col))
    MoveRight(false);
}

// Returns 0 when the selection was deleted or there was none, and 1 after a failure that the user
// has been told of. c receives the caret from before the deletion and is left alone when nothing
// was selected.
int HexViewModel::DeleteSelectionAt(CaretInfo& c) {
  if (!doc.HasSelection()) return 0;
  const int start = doc.SelectionStart();
  const int length = doc.SelectionLength();
  CDraventDoc::Change change(doc);  // a failure gives the selection back too
  doc.ClearSelection();
  c = Caret();
  if (doc.DeleteBytes(start, length, 1) != 0) {
    change.Abandon();
    DiskError();
    Relayout();
    return 1;
  }
  change.Commit();
  int offset = start;
  const int size = doc.GetSize();
  // The caret goes to the byte that followed the selection. Deleting bytes 6 to 9 of 10 leaves a
  // size of 6, so offset 6 becomes 5; an empty document gives 0.
  if (offset >= size) offset = size > 0 ? size - 1 : 0;
  Relayout();
  SetCaretOffset(offset, c.nibble == kNibbleLow ? kNibbleHigh : c.nibble, c.pane);
  return 0;
}

int HexViewModel::DeleteSelection() {
  CaretInfo c;
  return DeleteSelectionAt(c);
}

// What Backspace and Delete share: the address pane opens Jump, a pane that
// holds no bytes beeps, and a selection is deleted whole. True when handled.
bool HexViewModel::DeleteHandledByPaneOrSelection(const CaretInfo& c) {
  if (c.pane == kPaneAddress) {
    if (openJump) openJump();
    return true;
  }
  if (c.pane != kPaneHex && c.pane != kPaneAscii) {
    Beep();
    return true;
  }
  if (doc.HasSelection()) {
    DeleteSelection();
    return true;
  }
  return false;
}

// On a high nibble or in the ASCII pane the byte before the caret goes. On a low nibble the
// document keeps its length and the digit before the caret goes. The offset in c is taken before
// the edit and used after it, as the caret cell alone would not follow the deletion.
void HexViewModel::DeleteBackward() {
  const CaretInfo c = Caret();
  const int size = doc.GetSize();
  if (DeleteHandledByPaneOrSelection(c)) return;
  if (c.pane == kPaneHex && c.nibble == kNibbleHigh && c.offset >= 1 && c.offset <= size) {
    if (doc.DeleteBytes(c.offset - 1, 1, 1) != 0) return DiskError();
    Relayout();
    SetCaretOffset(c.offset - 1, kNibbleHigh, kPaneHex);
  } else if (c.pane == kPaneHex && c.nibble == kNibbleLow && c.offset < size) {
    // A result above 255 is no byte value and means the read failed.
    const int old = doc.ReadByte(c.offset);
    if (old > 255) return DiskError();
    // Drops the high digit and moves the low one into its place: 0xAB becomes 0xB0.
    uint8_t value = static_cast<uint8_t>(old << 4);
    int count = 1;
    if (doc.WriteBytes(c.offset, &value, count, 0, 1, kOpCopy) != 0) return DiskError();
    --caretColumn;
    Relayout();
  } else if (c.pane == kPaneAscii && c.offset >= 1 && c.offset <= size) {
    if (doc.DeleteBytes(c.offset - 1, 1, 1) != 0) return DiskError();
    Relayout();
    SetCaretOffset(c.offset - 1, kNibbleAscii, kPaneAscii);
  } else {
    Beep();
  }
}

void HexViewModel::DeleteForward() {
  const CaretInfo c = Caret();
  const int size = doc.GetSize();
  if (DeleteHandledByPaneOrSelection(c)) return;
  // The end of the data is a valid caret position but has no byte to delete.
  if (c.offset >= size || c.nibble == kNibbleNone) {
    Beep();
    return;
  }
  if (c.pane == kPaneHex && c.nibble == kNibbleLow) {
    const int old = doc.ReadByte(c.offset);
    if (old > 255) return DiskError();
    // Clears the digit under the caret and keeps the byte, so 0xAB becomes 0xA0; on a high nibble
    // or in the ASCII pane the whole byte is removed instead.
    uint8_t value = static_cast<uint8_t>(old & 0xF0);
    int count = 1;
    if (doc.WriteBytes(c.offset, &value, count, 0, 1, kOpCopy) != 0) return DiskError();
  } else if (doc.DeleteBytes(c.offset, 1, 1) != 0) {
    return DiskError();
  }
  Relayout();
}

void HexViewModel::TypeKey(const KeyInput& key) {
  CaretInfo c = Caret();
  if (c.pane == kPaneNone || c.nibble == kNibbleNone) {
    Beep();
    return;
  }
  const bool keep = KeepCursor(layout.mode);
  const int insert = AppState().insertMode ? 1 : 0;
  if (c.pane == kPaneAddress) {
    if (key.character >= 0 && openJump) openJump();
    return;
  }
  // One keystroke is one change: the selection it replaces and the bytes it
  // writes hold together, or the document stays as it was.
  CDraventDoc::Change change(doc, CDraventDoc::Change::kSeveralSteps);
  auto failed = [&](int textId) {
    change.Abandon();
    ShowViewMessage(textId, 62067, kMbIconStop);
    Relayout();
  };
  if (c.pane == kPaneAscii) {
    if (key.character < 0 || key.character > 255) return;
    if (DeleteSelection() != 0) return;
    // Deleting the selection moved the caret, so the position is read again before the write.
    c = Caret();
    uint8_t value = static_cast<uint8_t>(key.character);
    int count = 1;
    change.LastStep();
    if (doc.WriteBytes(c.offset, &value, count, insert, 1, kOpCopy) != 0) return failed(kMsgExpandFailed);
    change.Commit();
    Relayout();
    MoveRight(keep);
    return;
  }
  if (key.hexDigit < 0 || key.hexDigit > 15) return;
  if (DeleteSelection() != 0) return;
  c = Caret();
  uint8_t value;
  if (c.nibble == kNibbleHigh) {
    // In insert mode the first digit makes room with a zero byte and then fills its high half:
    // typing A gives 0xA0. The second digit falls in the branch below and overwrites the low half,
    // so two keys add one byte.
    if (insert) {
      uint8_t zero = 0;
      int count = 1;
      if (doc.WriteBytes(c.offset, &zero, count, 1, 1, kOpCopy) != 0) return failed(kMsgExpandFailed);
    }
    const int old = doc.ReadByte(c.offset);
    if (old > 255) return failed(61450);
    // The other half of the byte is kept: typing A over the high digit of 0x3C gives 0xAC.
    value = static_cast<uint8_t>((key.hexDigit << 4) | (old & 0x0F));
  } else {
    const int old = doc.ReadByte(c.offset);
    if (old > 255) return failed(61450);
    value = static_cast<uint8_t>((old & 0xF0) | key.hexDigit);
  }
  int count = 1;
  change.LastStep();
  if (doc.WriteBytes(c.offset, &value, count, 0, 1, kOpCopy) != 0) return failed(kMsgExpandFailed);
  change.Commit();
  Relayout();
  // Moving follows the Relayout and the write, since MoveDown compares with the document's new
  // size when the caret wraps.
  MoveRight(keep);
}

void HexViewModel::OnKey(const KeyInput& key) {
  if (!initialised) return;
  const bool keep = KeepCursor(layout.mode);
  switch (key.special) {
    case KeyInput::kBack: DeleteBackward(); break;
    case KeyInput::kTab:
      if (doc.HasSelection()) doc.ClearSelection();
      SwitchPane();
      break;
    case KeyInput::kPageUp:
      // A page is lastRow single steps, at least one, ending at the first that cannot move, so it
      // stops at the document's bounds with one beep.
      for (int i = 0; i < std::max(layout.lastRow, 1); ++i)
        if (!(key.shift ? ExtendUp() : MoveUp())) break;
      break;
    case KeyInput::kPageDown:
      for (int i = 0; i < std::max(layout.lastRow, 1); ++i)
        if (!(key.shift ? ExtendDown() : MoveDown())) break;
      break;
    case KeyInput::kEnd: MoveEnd(keep, key.shift, key.ctrl); break;
    case KeyInput::kHome: MoveHome(keep, key.shift, key.ctrl); break;
    case KeyInput::kLeft:
      if (key.shift) ExtendLeft();
      else { MoveLeft(keep); doc.ClearSelection(); }
      break;
    case KeyInput::kUp:
      if (key.shift) ExtendUp();
      else { MoveUp(); doc.ClearSelection(); }
      break;
    case KeyInput::kRight:
      if (key.shift) ExtendRight();
      else { MoveRight(keep); doc.ClearSelection(); }
      break;
    case KeyInput::kDown:
      if (key.shift) ExtendDown();
      else { MoveDown(); doc.ClearSelection(); }
      break;
    case KeyInput::kInsert: AppState().insertMode = AppState().insertMode ? 0 : 1; break;
    case KeyInput::kDelete: DeleteForward(); break;
    // A modifier key alone returns at once, so pressing Shift or Ctrl does not scroll the view
    // back to the caret.
    case KeyInput::kModifier: return;
    case KeyInput::kNone: TypeKey(key); break;
  }
  EnsureCaretVisible();
}

void HexViewModel::LButtonDown(int column, int row, bool shift) {
  const int size = doc.GetSize();
  // The old position has to be read before PlaceCaret overwrites it, as a Shift click selects from
  // there when no selection exists.
  const int old = std::min(Caret().offset, size);
  PlaceCaret(column, row);
  const CaretInfo c = Caret();
  SnapCaret(c.nibble, c.pane);
  const int now = std::min(Caret().offset, size);
  if (shift) {
    if (doc.m_selAnchor != doc.m_selEnd) {
      doc.m_selEnd = now;
      if (doc.m_selAnchor < 0) doc.m_selAnchor = old;
    } else {
      doc.m_selAnchor = old;
      doc.m_selEnd = now;
    }
  } else {
    doc.ClearSelection();
    // A plain click leaves just an anchor, from which DragTo and LButtonUp build the selection.
    doc.m_selAnchor = now;
  }
}

// Near the upper or lower edge a drag extends by one row and scrolls with it, one row per call.
// When no such step is due or possible, the caret follows the pointer.
void HexViewModel::DragTo(int column, int screenRow) {
  const int visibleLast = std::max(clientHeight / charHeight - 1, 0);
  if (screenRow > 0 && screenRow >= visibleLast - 1 &&
      static_cast<int64_t>(TopRow() + visibleLast + 1) * layout.bytesPerRow <= doc.GetSize()) {
    if (ExtendDown()) return;
  } else if (screenRow <= 0 && top > 0) {
    if (ExtendUp()) return;
  }
  PlaceCaret(column, TopRow() + std::max(screenRow, 0));
  const CaretInfo c = Caret();
  SnapCaret(c.nibble, c.pane);
  if (doc.m_selAnchor >= 0) {
    const int now = std::min(Caret().offset, doc.GetSize());
    // The end is left as it was when the pointer is back at the anchor; LButtonUp clears the
    // selection if the button is released there.
    if (now != doc.m_selAnchor) doc.m_selEnd = now;
  }
}

void HexViewModel::LButtonUp(int column, int row) {
  PlaceCaret(column, row);
  const CaretInfo c = Caret();
  SnapCaret(c.nibble, c.pane);
  const int now = std::min(Caret().offset, doc.GetSize());
  if (now == doc.m_selAnchor) doc.ClearSelection();
  else if (doc.m_selAnchor >= 0) doc.m_selEnd = now;
}

void HexViewModel::RButtonDown(int column, int row) {
  PlaceCaret(column, row);
  const CaretInfo c = Caret();
  SnapCaret(c.nibble, c.pane);
}

// Returns 0 with the clipboard unchanged when nothing is selected. On a failure the clipboard is
// left empty and 1 returned, so a short read never leaves part of the data behind.
int HexViewModel::CopySelectionToBuffer() {
  if (!doc.HasSelection()) return 0;
  auto& clip = InternalClipboard();
  clip.clear();
  const int n = doc.SelectionLength();
  try {
    clip.resize(static_cast<size_t>(n) + 1);
  } catch (const std::bad_alloc&) {
    clip.clear();
    ShowViewMessage(kMsgOutOfMemory, 62066, kMbIconExclamation);
    return 1;
  }
  int got = 0;
  if (doc.ReadBytes(doc.SelectionStart(), clip.data(), n, got) != 0 || got != n) {
    clip.clear();
    DiskError();
    return 1;
  }
  clip.resize(static_cast<size_t>(n));
  return 0;
}

void HexViewModel::Cut() {
  if (!doc.HasSelection()) return;
  // The bytes are deleted only once they are all in the clipboard.
  if (CopySelectionToBuffer() != 0) return;
  DeleteSelection();
}

// Returns 0 on success and 1 for empty input or a failure. The selection's removal and the write
// share one Change, so abandoning it after a failed write also brings the selected bytes back.
int HexViewModel::PasteBytes(const uint8_t* data, int count) {
  if (data == nullptr || count <= 0) return 1;
  Relayout();
  CaretInfo c = Caret();
  // Taken before DeleteSelection, which clears the selection and moves the caret.
  const int offset = doc.HasSelection() ? doc.SelectionStart() : c.offset;
  // The selection gives way only when the pasted bytes arrive. A failure is
  // told once, below, whatever its cause (a full disk too).
  struct Quiet {
    explicit Quiet(CDraventDoc& d) : doc(d), was(d.m_callerReportsNoSpace) { d.m_callerReportsNoSpace = true; }
    // Restoring the earlier value in the destructor covers the early returns and keeps a flag that
    // the caller had already set.
    ~Quiet() { doc.m_callerReportsNoSpace = was; }
    CDraventDoc& doc;
    bool was;
  } quiet(doc);
  CDraventDoc::Change change(doc, CDraventDoc::Change::kSeveralSteps);
  if (DeleteSelection() != 0) return 1;
  std::vector<uint8_t> bytes(data, data + count);
  int n = count;
  change.LastStep();
  if (doc.WriteBytes(offset, bytes.data(), n, AppState().insertMode ? 1 : 0, 1, kOpCopy) != 0) {
    change.Abandon();
    ShowViewMessage(kMsgExpandFailed, 62067, kMbIconStop);
    Relayout();
    return 1;
  }
  change.Commit();
  Relayout();
  SetCaretOffset(offset + count, c.nibble == kNibbleLow ? kNibbleHigh : c.nibble, c.pane);
  return 0;
}

void HexViewModel::SelectAll() {
  const CaretInfo c = Caret();
  doc.m_selAnchor = 0;
  doc.m_selEnd = doc.GetSize();
  SetCaretOffset(doc.GetSize(), c.nibble == kNibbleNone ? kNibbleHigh : c.nibble,
                 c.pane == kPaneAscii ? kPaneAscii : kPaneHex);
}

// Selects from the caret to the end and lets DeleteSelection do the work; the user is not asked
// for confirmation here.
void HexViewModel::Truncate() {
  const int offset = Caret().offset;
  if (offset >= doc.GetSize()) return;
  doc.m_selAnchor = offset;
  doc.m_selEnd = doc.GetSize();
  DeleteSelection();
}

int HexViewModel::Undo() {
  const CaretInfo c = Caret();
  int caret = -1;
  const int result = doc.UndoLastRecord(&caret);
  if (result == 0) doc.ClearSelection();
  Relayout();
  // The caret moves only if the undo reported a position; -1 leaves it on its cell.
  if (caret >= 0)
    SetCaretOffset(caret, c.pane == kPaneAscii ? kNibbleAscii : kNibbleHigh,
                   c.pane == kPaneAscii ? kPaneAscii : kPaneHex);
  return result;
}

// The offset is noted in the old layout, because the same cell means another byte once the units
// or row width change.
void HexViewModel::ChangeMode(int mode) {
  const CaretInfo c = Caret();
  layout.mode = mode;
  Relayout();
  SetCaretOffset(c.offset, c.nibble, c.pane);
}

std::string CaretStatusText(int indicator, int offset, int column, int row) {
  char text[64];
  if (indicator == 1) std::snprintf(text, sizeof text, "Addr: 0x%08X", static_cast<unsigned>(offset));
  else if (indicator == 2) std::snprintf(text, sizeof text, "Addr: %i", offset);
  else std::snprintf(text, sizeof text, "Ln %i,  Col %i", row, column);
  return text;
}

std::string InsertStatusText(bool insertMode) { return insertMode ? "" : "OVR"; }

// Writes the first byte first and each byte from its top bit, so 0xA5 with 8 bits gives 10100101.
// Counts outside 0 to 64 give an empty string.
std::string FormatBinary(const uint8_t* bytes, int bitCount) {
  if (bitCount < 0 || bitCount > 64) return {};
  std::string out;
  for (int i = 0; i < bitCount; ++i)
    out += (bytes[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
  return out;
}

// Each bit of fields adds one part. Fields 74 (64 + 8 + 2) at offset 16 on the 2-byte unit 41 42
// give the address 0x00000010, the value 0x4142 and the characters AB.
std::string BuildDataTipText(int fields, const uint8_t bytes[8], int offset, int nibble, int pane,
                             int bytesPerUnit, bool byteViewHex) {
  if (fields == 0 || pane == kPaneNone || nibble == kNibbleNone) return {};
  char text[64];
  std::string tip = "  ";
  std::string part;
  if (fields & 2) {
    std::snprintf(text, sizeof text, "0x%08X   ", static_cast<unsigned>(offset));
    part += text;
  }
  if (fields & 1) {
    std::snprintf(text, sizeof text, "%i   ", offset);
    part += text;
  }
  // The long binary address shows only on the address pane or when no value field is chosen.
  if ((fields & 4) && (pane == kPaneAddress || !(fields & (8 | 16 | 32 | 64)))) {
    const uint8_t be[4] = {static_cast<uint8_t>(offset >> 24), static_cast<uint8_t>(offset >> 16),
                           static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset)};
    part += "%" + FormatBinary(be, 32) + "   ";
  }
  if (!part.empty()) tip += "Address: " + part;
  if (pane == kPaneAddress) return tip.size() < 4 ? std::string() : tip;
  const int u = std::clamp(bytesPerUnit, 1, 8);
  part.clear();
  // Left out in the hex pane of a byte view, which already shows the same digits.
  if ((fields & 8) && !(pane == kPaneHex && byteViewHex)) {
    part += "0x";
    for (int i = 0; i < u; ++i) {
      std::snprintf(text, sizeof text, "%02X", bytes[i]);
      part += text;
    }
    part += "   ";
  }
  if (fields & 16) {
    double value = 0;
    // The first byte weighs most: 01 02 gives 258. A double holds whole numbers exactly up to
    // 2^53, so larger 8-byte values may come out rounded.
    for (int i = 0; i < u; ++i) value = value * 256 + bytes[i];
    std::snprintf(text, sizeof text, "%.0f   ", value);
    part += text;
  }
  if (fields & 32) part += "%" + FormatBinary(bytes, 8 * u) + "   ";
  if (!part.empty()) tip += "Value: " + part;
  if (fields & 64) {
    part.clear();
    if (u == 1) {
      if (bytes[0] < 33) part = kCharNames[bytes[0]];
      else if (pane != kPaneAscii) part = std::string(1, static_cast<char>(bytes[0]));
    } else {
      for (int i = 0; i < u; ++i) part += bytes[i] < 32 ? '.' : static_cast<char>(bytes[i]);
    }
    if (!part.empty()) tip += "Asc: " + part;
  }
  // A tip of just its two leading spaces has nothing to show and becomes empty.
  return tip.size() < 4 ? std::string() : tip;
}

}  // namespace dravent::view
