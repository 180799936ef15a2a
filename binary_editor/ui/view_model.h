// HexViewModel: everything a hex view decides, without a window. It holds the
// layout, the top offset, the caret cell and the horizontal scroll, and
// implements caret movement, selection, typing, deletion and the clipboard
// commands on its document. The window feeds it sizes, keys and clicks and
// paints its row text; beeps and the Jump to Address dialog go out through
// the two callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "binary_editor/dravent_doc.h"
#include "binary_editor/ui/view_layout.h"

namespace dravent::view {

// Texts of the view and the frame that are not in the document's table.
constexpr int kMsgOutOfMemory = 62000;
constexpr int kMsgExpandFailed = 62002;
constexpr int kMsgSetDefault = 62003;
constexpr int kMsgTruncate = 62061;
constexpr int kMsgInsertFileFailed = 62078;
constexpr int kMsgPrinting = 62209;
constexpr int kMsgNoMemoryStart = 61453;
const char* ViewText(int id);
// Shows one of the texts above (or of the document's table) with a caption.
int ShowViewMessage(int textId, int captionId, unsigned flags);

// The internal clipboard shared by all documents.
std::vector<uint8_t>& InternalClipboard();

struct KeyInput {
  enum Special { kNone, kBack, kTab, kPageUp, kPageDown, kEnd, kHome, kLeft, kUp, kRight, kDown,
                 kInsert, kDelete, kModifier };
  Special special = kNone;
  int hexDigit = -1;   // 0-15 for "0"-"9", "A"-"F" and the keypad digits
  int character = -1;  // the character the key gives, -1 none
  bool shift = false;
  bool ctrl = false;
};

struct CaretInfo {
  int offset = 0;
  int nibble = kNibbleHigh;
  int pane = kPaneHex;
};

class HexViewModel {
 public:
  HexViewModel(CDraventDoc& doc, int mode);

  CDraventDoc& doc;
  ViewLayout layout;
  uint32_t top = 0;
  int caretColumn = 0;
  int caretRow = 0;
  bool initialised = false;
  // Client size in pixels, cell size, horizontal scroll in pixels.
  int clientWidth = 0, clientHeight = 0;
  int charWidth = 8, charHeight = 16;
  int scrollX = 0;
  std::string rowText;
  bool layoutFailed = false;

  std::function<void()> beep;
  std::function<void()> openJump;

  int Mode() const { return layout.mode; }
  void SetMode(int mode);
  int TopRow() const { return static_cast<int>(top / std::max(layout.bytesPerRow, 1)); }

  // Layout from the window size and the top offset; fills the row text.
  // False on a read failure or a window too tall (positions then reset).
  bool Relayout();
  void SetClientSize(int width, int height, int cw, int ch);

  int GetCaretOffset(int column, int row, int& nibble, int& pane) const;
  CaretInfo Caret() const;
  int SetCaretOffset(int offset, int nibble, int pane);
  void EnsureCaretVisible();
  void ScrollTo(int64_t newTop);

  // Keyboard.
  void OnKey(const KeyInput& key);
  bool MoveUp();
  bool MoveDown();
  bool MoveLeft(bool keep);
  bool MoveRight(bool keep);
  bool ExtendUp();
  bool ExtendDown();
  bool ExtendLeft();
  bool ExtendRight();
  void MoveHome(bool keep, bool shift, bool ctrl);
  void MoveEnd(bool keep, bool shift, bool ctrl);
  void SwitchPane();
  void PlaceCaret(int column, int row);
  void SnapCaret(int nibble, int pane);
  void DeleteBackward();
  void DeleteForward();
  void TypeKey(const KeyInput& key);

  // Mouse (cells).
  void LButtonDown(int column, int row, bool shift);
  void DragTo(int column, int row);
  void LButtonUp(int column, int row);
  // A right click: the caret goes to the cell, the selection stays.
  void RButtonDown(int column, int row);

  // Edit commands; 0 success, 1 failure.
  int CopySelectionToBuffer();
  void Cut();
  int DeleteSelection();
  int PasteBytes(const uint8_t* data, int count);
  void SelectAll();
  void Truncate();  // without the question
  int Undo();

  // Keeps the caret's offset, nibble and pane over a mode or size change.
  void ChangeMode(int mode);

 private:
  void Beep();
  void ClampSelectionEnd(int offset);
  int DeleteSelectionAt(CaretInfo& after);
  bool DeleteHandledByPaneOrSelection(const CaretInfo& c);
  bool ExtendWith(const std::function<bool()>& move);
  void MoveHomeEnd(bool home, bool keep, bool shift, bool ctrl);
  bool OnDataElement(int column) const;
};

// Status bar texts.
std::string CaretStatusText(int indicator, int offset, int column, int row);
std::string InsertStatusText(bool insertMode);

// DataTip text of the cell under the pointer; "" for none.
std::string BuildDataTipText(int fields, const uint8_t bytes[8], int offset, int nibble, int pane,
                             int bytesPerUnit, bool byteViewHex);
// The count binary digits of the bytes, first byte most significant; "" for
// a count outside 0..64.
std::string FormatBinary(const uint8_t* bytes, int bitCount);

}  // namespace dravent::view
