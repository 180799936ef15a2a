// DraventViewAccess: what a dialog may use of a hex view. The dialogs get
// the active view through it, change the document only through the
// document's byte operations, then ask the view to redraw.
#pragma once

#include <cstdint>
#include <vector>

class wxWindow;

namespace dravent {
class CDraventDoc;
}

namespace dravent::ui {

// Caret position as offset, nibble (240 high, 15 low, 255 ASCII, 128 none;
// 0-7 digit index on the address column) and pane (1 hex, 2 ASCII,
// 3 address column, 128 none).
struct CaretPosition {
  int offset = 0;
  int nibble = 240;
  int pane = 1;
};

class DraventViewAccess {
 public:
  virtual ~DraventViewAccess() = default;

  virtual CDraventDoc& Document() = 0;
  // The view's window (owner for dialogs).
  virtual wxWindow* Window() = 0;

  virtual CaretPosition GetCaretPosition() = 0;
  // Places the caret (scrolling it into view); false when not placed.
  virtual bool SetCaretPosition(int offset, int nibble, int pane) = 0;

  // Selection anchor and end (-1 none); stored in the document.
  virtual void GetSelection(int& anchor, int& end) = 0;
  virtual void SetSelection(int anchor, int end) = 0;

  // The view mode word, bytes per unit of its unit, bytes per row now shown.
  virtual int ViewMode() const = 0;
  virtual int BytesPerUnit() const = 0;
  virtual int BytesPerRow() const = 0;

  // Application insert mode: true insert, false overwrite.
  virtual bool InsertMode() const = 0;

  // Pastes bytes at the selection's lower end or the caret, as Paste does
  // (insert or overwrite by the insert mode, with undo); 0 on success.
  virtual int PasteBytes(const std::vector<uint8_t>& bytes) = 0;

  // Lays the view out again and repaints it; also refreshes the status bar
  // and the bookmark combo. Call after changing the document.
  virtual void Redraw() = 0;
};

}  // namespace dravent::ui
