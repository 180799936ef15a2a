// The caret position the dialogs take from and give back to the view:
// offset, nibble (240 high, 15 low, 255 whole byte, 128 not on data) and pane
// (1 hex, 2 ASCII, 3 address column, 128 none).
#pragma once

namespace dravent::dialogs {

constexpr int kNibbleHigh = 240;
constexpr int kNibbleLow = 15;
constexpr int kNibbleByte = 255;
constexpr int kNibbleNone = 128;
constexpr int kPaneHex = 1;
constexpr int kPaneAscii = 2;
constexpr int kPaneAddress = 3;
constexpr int kPaneNone = 128;

struct CaretPos {
  int offset = 0;
  int nibble = kNibbleHigh;
  int pane = kPaneHex;
  bool operator==(const CaretPos&) const = default;
};

// True when the caret stands on a data element (hex or ASCII pane).
inline bool OnData(const CaretPos& c) {
  return (c.pane == kPaneHex || c.pane == kPaneAscii) && c.nibble != kNibbleNone && c.offset >= 0;
}

// The caret a dialog puts back: a low nibble becomes the high one; a caret
// off the data goes to offset 0 (when not on data at all) and to the ASCII
// pane in ASCII view, else to the hex pane's high nibble.
inline CaretPos DialogCaret(CaretPos c, bool asciiView) {
  if (!OnData(c) && c.pane != kPaneAddress) c = {0, 0, kPaneAddress};
  if (c.pane == kPaneAddress) {
    if (c.offset < 0) c.offset = 0;
    c.pane = asciiView ? kPaneAscii : kPaneHex;
    c.nibble = asciiView ? kNibbleByte : kNibbleHigh;
  } else if (c.nibble == kNibbleLow) {
    c.nibble = kNibbleHigh;
  }
  return c;
}

}  // namespace dravent::dialogs
