/*
 * Connects a wx window to the view model that does the editing: events become model calls, and the
 * model's row text, caret and selection are drawn back. Pixels turn into columns and rows on the
 * way in, and back into pixels on the way out. The first paint starts the view; until then keys
 * and mouse clicks do not reach the model. Commands that can change the layout end in Redraw,
 * while typing and clicking end in the lighter AfterInput. The selection lives in the document,
 * and the main frame, when there is one, is told of changes for its status panes and data tip.
 */
#include "binary_editor/ui/hex_view.h"

#include <wx/caret.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include "binary_editor/dravent_app.h"
#include "binary_editor/ui/child_frame.h"
#include "binary_editor/ui/clipboard_formats.h"
#include "binary_editor/ui/command_ids.h"
#include "binary_editor/ui/dialog_hooks.h"
#include "binary_editor/ui/file_names.h"
#include "binary_editor/ui/icon_menu.h"
#include "binary_editor/ui/main_frame.h"

namespace dravent::ui {

using view::KeyInput;

// Row bytes as shown: Latin-1, with the Windows-1252 letters in 0x80-0x9F
// and "." where that code page has no character (DEL included), so every
// byte takes exactly one cell.
wxString DisplayText(const std::string& text) {
  // Indexed by the byte minus 0x80, so 0x85 takes entry 5. The loop reads unsigned char because a
  // signed one would make these bytes negative and miss both range tests.
  static const wxChar kHigh[32] = {
      0x20AC, '.', 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, '.', 0x017D, '.', '.', 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, '.', 0x017E, 0x0178};
  wxString out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c == 0x7F) out += '.';
    else if (c >= 0x80 && c < 0xA0) out += kHigh[c - 0x80];
    else out += static_cast<wxChar>(c);
  }
  return out;
}

// The shared pointer keeps the document alive as long as the view. The model is built from *doc_,
// so doc_ must be initialised before model_.
HexView::HexView(wxWindow* parent, ChildFrame* frame, std::shared_ptr<CDraventDoc> doc)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
               wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE | wxBORDER_NONE),
      doc_(std::move(doc)),
      model_(*doc_, AppState().settings.defaultMode),
      frame_(frame) {
  // Required by the buffered DC in OnPaint, which clears the whole area itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  font_ = wxFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE));
  SetFont(font_);
  MeasureFont();
  // The caret is an eighth of a cell wide but at least one pixel: 16 pixels give 2, and 7 would
  // give 0 without the lower bound. The window takes ownership of it.
  SetCaret(new wxCaret(this, std::max(model_.charWidth >> 3, 1), model_.charHeight));
  SetHelpText("The document: addresses at the left, the data in the middle, its characters at the "
              "right. Type hexadecimal digits or characters to change it; Insert switches between "
              "inserting and overwriting; the right button opens a menu of commands.");
  // The model reaches the user interface through these callbacks. They capture this, which holds
  // because the model is a member of the view.
  model_.beep = [] { wxBell(); };
  model_.openJump = [this] { ShowJumpDialog(this, *this); };

  Bind(wxEVT_PAINT, &HexView::OnPaint, this);
  Bind(wxEVT_SIZE, &HexView::OnSize, this);
  Bind(wxEVT_KEY_DOWN, &HexView::OnKeyDown, this);
  Bind(wxEVT_CHAR, &HexView::OnChar, this);
  Bind(wxEVT_LEFT_DOWN, &HexView::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &HexView::OnLeftUp, this);
  Bind(wxEVT_MOTION, &HexView::OnMotion, this);
  Bind(wxEVT_RIGHT_DOWN, &HexView::OnRightDown, this);
  Bind(wxEVT_CONTEXT_MENU, &HexView::OnContextMenu, this);
  Bind(wxEVT_SET_FOCUS, &HexView::OnSetFocus, this);
  Bind(wxEVT_KILL_FOCUS, &HexView::OnKillFocus, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &HexView::OnCaptureLost, this);
  Bind(wxEVT_LEAVE_WINDOW, [](wxMouseEvent& e) {
    if (auto* f = TheMainFrame()) f->DataTipCancel();
    e.Skip();
  });
}

HexView::~HexView() {
  // wx does not allow a window to be destroyed while it holds the mouse capture.
  if (HasCapture()) ReleaseMouse();
}

void HexView::MeasureFont() {
  wxClientDC dc(this);
  dc.SetFont(font_);
  // Defaults in case measuring gives nothing. The lower bound of 1 below matters because mouse
  // positions are divided by the cell size.
  wxCoord w = 8, h = 16;
  dc.GetTextExtent("X", &w, &h);
  model_.charWidth = std::max(w, 1);
  model_.charHeight = std::max(h, 1);
}

CaretPosition HexView::GetCaretPosition() {
  const view::CaretInfo c = model_.Caret();
  return {c.offset, c.nibble, c.pane};
}

bool HexView::SetCaretPosition(int offset, int nibble, int pane) {
  // The result says whether the model accepted the position; the view is redrawn in both cases.
  const bool placed = model_.SetCaretOffset(offset, nibble, pane) != 0;
  Redraw();
  return placed;
}

void HexView::GetSelection(int& anchor, int& end) {
  anchor = doc_->m_selAnchor;
  end = doc_->m_selEnd;
}

// Marks the range without moving the caret or scrolling; a repaint is enough because the layout
// does not depend on it here.
void HexView::SetSelection(int anchor, int end) {
  doc_->m_selAnchor = anchor;
  doc_->m_selEnd = end;
  Refresh(false);
}

bool HexView::InsertMode() const { return AppState().insertMode != 0; }

int HexView::PasteBytes(const std::vector<uint8_t>& bytes) {
  const int result = model_.PasteBytes(bytes.data(), static_cast<int>(bytes.size()));
  Redraw();
  return result;
}

void HexView::RecalcLayout() {
  // The model has to know the window and cell size before Relayout can work with them.
  const wxSize size = GetClientSize();
  model_.SetClientSize(size.x, size.y, model_.charWidth, model_.charHeight);
  model_.Relayout();
}

// The full refresh after a command. The order counts: the layout comes first, then scrolling to
// the caret, and only then the caret's pixel position, which depends on the scroll offsets.
void HexView::Redraw() {
  RecalcLayout();
  model_.EnsureCaretVisible();
  UpdateCaretPos();
  Refresh(false);
  if (frame_) frame_->UpdateScrollBar();
  if (auto* f = TheMainFrame()) {
    f->RefreshBookmarkCombo();
    f->DocumentChanged(this);
  }
}

void HexView::ChangeMode(int mode) {
  // Brings the layout up to date before the switch; Redraw then lays out again for the new mode.
  RecalcLayout();
  model_.ChangeMode(mode);
  Redraw();
}

void HexView::UpdateCaretPos() {
  // Does nothing before the first layout, when the model has no valid caret cell yet.
  if (!model_.initialised || !wxWindow::GetCaret()) return;
  // With cells of 8 x 16, caret column 12, scrollX 16, caret row 105 and top row 100, the caret
  // lands at x = 96 - 16 = 80 and y = 5 * 16 = 80.
  const int x = model_.caretColumn * model_.charWidth - model_.scrollX;
  const int y = (model_.caretRow - model_.TopRow()) * model_.charHeight;
  wxWindow::GetCaret()->Move(x, y);
  // While a data tip is open the caret stays hidden; HideDataTip brings it back.
  if (!wxWindow::GetCaret()->IsVisible() && tip_ == nullptr) wxWindow::GetCaret()->Show();
  UpdateCaretStatus();
}

void HexView::UpdateCaretStatus() {
  auto* f = TheMainFrame();
  if (!f) return;
  const view::CaretInfo c = model_.Caret();
  f->SetStatusPane(1, view::CaretStatusText(AppState().settings.cursorPosIndicator, c.offset,
                                            model_.caretColumn, model_.caretRow));
  f->SetStatusPane(2, view::InsertStatusText(AppState().insertMode != 0));
}

void HexView::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxColour back = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  const wxColour fore = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  dc.SetBackground(wxBrush(back));
  dc.Clear();
  dc.SetFont(font_);
  if (!model_.initialised) {
    // Set before UpdateCaretPos below, which returns at once while the flag is false.
    model_.initialised = true;
    RecalcLayout();
    model_.SetCaretOffset(0, view::kNibbleHigh, view::kPaneHex);
    if (frame_) frame_->UpdateScrollBar();
    UpdateCaretPos();
  } else {
    const wxSize size = GetClientSize();
    const bool resized = size.x != model_.clientWidth || size.y != model_.clientHeight;
    // Read before the new layout, so that after a resize the caret can be put back on the same
    // offset, nibble and pane, though its row and column may differ.
    view::CaretInfo caret = model_.Caret();
    RecalcLayout();
    if (model_.layoutFailed) {
      // Reported once per failure, not on every paint.
      if (!failureShown_) {
        // Set before the message appears, because the message box can itself cause another paint.
        // The first successful layout clears it, so a later failure is reported again.
        failureShown_ = true;
        view::ShowViewMessage(61450, 62067, kMbIconStop);
      }
      return;
    }
    failureShown_ = false;
    if (resized) {
      model_.SetCaretOffset(caret.offset, caret.nibble, caret.pane);
      UpdateCaretPos();
    }
  }
  const int w = model_.charWidth, h = model_.charHeight;
  dc.SetTextForeground(fore);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  // Rows, one text line per row; bytes 0x80-0xFF show as Latin-1.
  std::vector<std::string> lines;
  // Splits the model's text at line feeds. One at the very end adds no empty row: "AB\nCD\n" gives
  // two lines.
  size_t start = 0;
  const std::string& text = model_.rowText;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  for (size_t r = 0; r < lines.size(); ++r)
    dc.DrawText(DisplayText(lines[r]), -model_.scrollX,
                static_cast<int>(r) * h);
  // Selection: highlighted cells with their text drawn again.
  const wxColour hiBack = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
  const wxColour hiFore = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
  for (const view::CellRun& run :
       view::SelectionRuns(model_.layout, model_.top, doc_->m_selAnchor, doc_->m_selEnd)) {
    // A run can lie outside the rows that were laid out; it is skipped, since lines is indexed
    // with it below.
    if (run.row < 0 || run.row >= static_cast<int>(lines.size())) continue;
    dc.SetBrush(wxBrush(hiBack));
    dc.SetPen(*wxTRANSPARENT_PEN);
    // run.last is exclusive: a run from 12 to 14 with 8-pixel cells is drawn 16 pixels wide,
    // starting at 96 less the scroll offset.
    dc.DrawRectangle(run.first * w - model_.scrollX, run.row * h, (run.last - run.first) * w, h);
    const std::string& line = lines[run.row];
    // The highlight may extend past the end of the row's text. Then there is nothing to draw over
    // it, and substr would throw for a start beyond the end.
    if (run.first < static_cast<int>(line.size())) {
      std::string part = line.substr(run.first, run.last - run.first);
      dc.SetTextForeground(hiFore);
      dc.DrawText(DisplayText(part),
                  run.first * w - model_.scrollX, run.row * h);
      dc.SetTextForeground(fore);
    }
  }
  if (frame_) frame_->UpdateScrollBar();
}

void HexView::OnSize(wxSizeEvent& event) {
  // Layout is left to the next paint, which compares the window size with the model's and places
  // the caret again.
  Refresh(false);
  event.Skip();
}

// The light refresh after a key or click: unlike Redraw it neither lays out nor scrolls to the
// caret, and leaves the bookmark list alone. The repaint it requests does the layout.
void HexView::AfterInput() {
  UpdateCaretPos();
  Refresh(false);
  if (frame_) frame_->UpdateScrollBar();
  if (auto* f = TheMainFrame()) f->DocumentChanged(this);
}

void HexView::OnKeyDown(wxKeyEvent& event) {
  // Before its first layout the view takes no key, but the menus' keys
  // typed meanwhile (Ctrl+W right after Ctrl+N) still reach them.
  if (!model_.initialised) {
    event.Skip();
    return;
  }
  if (auto* f = TheMainFrame()) f->DataTipCancel();
  KeyInput key;
  key.shift = event.ShiftDown();
  key.ctrl = event.ControlDown();
  switch (event.GetKeyCode()) {
    case WXK_BACK: key.special = KeyInput::kBack; break;
    case WXK_TAB: key.special = KeyInput::kTab; break;
    case WXK_PAGEUP: key.special = KeyInput::kPageUp; break;
    case WXK_PAGEDOWN: key.special = KeyInput::kPageDown; break;
    case WXK_END: case WXK_NUMPAD_END: key.special = KeyInput::kEnd; break;
    case WXK_HOME: case WXK_NUMPAD_HOME: key.special = KeyInput::kHome; break;
    case WXK_LEFT: case WXK_NUMPAD_LEFT: key.special = KeyInput::kLeft; break;
    case WXK_UP: case WXK_NUMPAD_UP: key.special = KeyInput::kUp; break;
    case WXK_RIGHT: case WXK_NUMPAD_RIGHT: key.special = KeyInput::kRight; break;
    case WXK_DOWN: case WXK_NUMPAD_DOWN: key.special = KeyInput::kDown; break;
    case WXK_INSERT:
      if (key.ctrl || key.shift) { event.Skip(); return; }  // Ctrl/Shift+Insert: Copy/Paste
      key.special = KeyInput::kInsert;
      break;
    case WXK_DELETE:
      if (key.shift) { event.Skip(); return; }  // Shift+Delete: Cut
      key.special = KeyInput::kDelete;
      break;
    // Bare modifier keys end here and do not reach the model.
    case WXK_SHIFT: case WXK_CONTROL: case WXK_ALT: return;
    default:
      event.Skip();  // characters arrive as wxEVT_CHAR; Ctrl keys go to the menus
      return;
  }
  // Alt+Backspace is passed on for others to handle instead of deleting.
  if (key.special == KeyInput::kBack && event.AltDown()) { event.Skip(); return; }
  model_.OnKey(key);
  AfterInput();
}

void HexView::OnChar(wxKeyEvent& event) {
  // Ctrl and Alt combinations are not text; they go on to the menus.
  if (!model_.initialised || event.ControlDown() || event.AltDown()) {
    event.Skip();
    return;
  }
  const wxChar ch = event.GetUnicodeKey();
  if (ch == WXK_NONE || ch < 32 || ch == 127) {
    event.Skip();
    return;
  }
  KeyInput key;
  key.shift = event.ShiftDown();
  // A key can be a digit and a character at once: "b" gives hexDigit 11 and character 98, and the
  // model receives both. A "g" gives the character alone.
  if (ch >= '0' && ch <= '9') key.hexDigit = ch - '0';
  else if (ch >= 'a' && ch <= 'f') key.hexDigit = ch - 'a' + 10;
  else if (ch >= 'A' && ch <= 'F') key.hexDigit = ch - 'A' + 10;
  if (ch < 0xFF) key.character = static_cast<int>(ch);  // Latin-1 only; 0xFF counts as none
  model_.OnKey(key);
  AfterInput();
}

// Turns a window point into a document cell. With 8-pixel cells, x = 50 and scrollX = 14 give
// column 64 / 8 = 8. A negative y is set to -1 explicitly, since integer division would round -5 /
// 16 to row 0 instead of the row above the window.
void HexView::CellAt(const wxPoint& p, int& column, int& row) const {
  column = std::max((p.x + model_.scrollX) / model_.charWidth, 0);
  row = (p.y >= 0 ? p.y / model_.charHeight : -1) + model_.TopRow();
}

void HexView::OnLeftDown(wxMouseEvent& event) {
  SetFocus();
  if (!model_.initialised) return;
  if (auto* f = TheMainFrame()) f->DataTipCancel();
  int column, row;
  CellAt(event.GetPosition(), column, row);
  // The row can be -1 above the first document row, so it is raised to 0 for the model.
  model_.LButtonDown(column, std::max(row, 0), event.ShiftDown());
  // Capturing the mouse lets a drag go on outside the window. It is taken once, as wx expects each
  // capture to be matched by a release.
  if (!HasCapture()) CaptureMouse();
  AfterInput();
}

void HexView::OnMotion(wxMouseEvent& event) {
  const wxPoint p = event.GetPosition();
  // A motion event at an unchanged position does not count as movement for the data tip.
  if (p != lastMouse_) {
    lastMouse_ = p;
    if (auto* f = TheMainFrame()) f->DataTipMoved(this);
  }
  if (event.LeftIsDown() && HasCapture() && model_.initialised) {
    const int column = std::max((p.x + model_.scrollX) / model_.charWidth, 0);
    // DragTo is given a row relative to the window, not a document row as CellAt returns; -1
    // stands for any point above the top edge.
    const int screenRow = p.y >= 0 ? p.y / model_.charHeight : -1;
    const int before = doc_->m_selEnd;
    model_.DragTo(column, screenRow);
    UpdateCaretPos();
    // Repaints just when the drag really changed the end of the selection.
    if (doc_->m_selEnd != before) Refresh(false);
    if (frame_) frame_->UpdateScrollBar();
  }
}

void HexView::OnLeftUp(wxMouseEvent& event) {
  if (HasCapture()) ReleaseMouse();
  if (!model_.initialised) return;
  if (auto* f = TheMainFrame()) f->DataTipRestart();
  int column, row;
  CellAt(event.GetPosition(), column, row);
  model_.LButtonUp(column, std::max(row, 0));
  AfterInput();
}

// wx demands a handler for this event from a window that captures the mouse. Nothing needs
// undoing: OnMotion and OnLeftUp ask HasCapture themselves.
void HexView::OnCaptureLost(wxMouseCaptureLostEvent&) {}

// The caret moves on the press: the context menu opens on it (and takes the
// release), so its commands act at the clicked cell.
void HexView::OnRightDown(wxMouseEvent& event) {
  SetFocus();
  if (auto* f = TheMainFrame()) f->DataTipCancel();
  if (model_.initialised) {
    int column, row;
    CellAt(event.GetPosition(), column, row);
    model_.RButtonDown(column, std::max(row, 0));
    AfterInput();
  }
  event.Skip();  // raises the context menu event
}

void HexView::OnContextMenu(wxContextMenuEvent& event) {
  if (!model_.initialised) return;
  wxPoint p = event.GetPosition();
  // No position means the menu was called from the keyboard. It then opens one row below the
  // caret's top edge, so the caret's cell stays visible. A mouse position comes in screen
  // coordinates and is converted.
  if (p == wxDefaultPosition) {
    p = wxPoint(model_.caretColumn * model_.charWidth - model_.scrollX,
                (model_.caretRow - model_.TopRow() + 1) * model_.charHeight);
  } else {
    p = ScreenToClient(p);
  }
  const int column = (p.x + model_.scrollX) / model_.charWidth;
  // The column chooses the menu: the address column, the hexadecimal pane
  // (or anything before the ASCII pane), the ASCII pane.
  const view::ViewLayout& layout = model_.layout;
  // Columns 0 to 10 count as the address column. In a layout without an ASCII pane everything to
  // the right of them gets the hexadecimal menu.
  const int resource = column <= 10 ? kMenuAddressColumn
                       : !layout.HasAsciiPane() || column < layout.asciiStart ? kMenuHexPane
                                                                              : kMenuAsciiPane;
  // A local object is enough, because PopupMenu returns only after the menu has closed.
  CIconMenu menu;
  menu.SetCheckImages(kBitmapCheck, kBitmapCheckSelected);
  wxMenu* popup = menu.LoadOwnerDrawMenu(resource) ? menu.GetSubMenu(0) : nullptr;
  if (popup == nullptr) {
    wxBell();
    return;
  }
  menu.SetTransparentColor(kMenuTransparentColor);
  for (int id : {kCmdEditCut, kCmdEditPaste, kCmdEditCopy}) menu.SetItemImage(nullptr, id, kToolbarGeneral);
  for (int id : {kCmdViewByte, kCmdViewWord, kCmdViewDouble, kCmdViewLong, kCmdViewAscii, kCmdViewAsciiPane})
    menu.SetItemImage(nullptr, id, kToolbarView);
  for (int id : {kCmdInsertFile, kCmdInsertBytes, kCmdInsertSymbol, kCmdEditJump, kCmdToolsAddBookmark,
                 kCmdToolsBookmarks})
    menu.SetItemImage(nullptr, id, kToolbarTools);
  // The commands travel up to the main frame, which handles and enables them.
  PopupMenu(popup, p);
}

void HexView::OnSetFocus(wxFocusEvent& event) {
  if (auto* f = TheMainFrame()) f->DataTipCancel();
  UpdateCaretPos();
  Refresh(false);
  event.Skip();
}

void HexView::OnKillFocus(wxFocusEvent& event) { event.Skip(); }

void HexView::OnEditCopy() { model_.CopySelectionToBuffer(); }

void HexView::OnEditCut() {
  model_.Cut();
  Redraw();
}

// Sources are tried in a fixed order: the program's own clipboard, then text if the setting allows
// it, then the wizard if it is enabled, and last the first clipboard block that can be read.
void HexView::OnEditPaste() {
  auto& clip = view::InternalClipboard();
  if (!clip.empty()) {
    model_.PasteBytes(clip.data(), static_cast<int>(clip.size()));
    Redraw();
    return;
  }
  const auto& s = AppState().settings;
  std::vector<uint8_t> bytes;
  // Offered text that gives no bytes, like any format that cannot be read, beeps.
  const ClipboardRead text = s.enablePasteText ? ReadClipboardText(bytes) : ClipboardRead::kNone;
  // kNone means that no text was offered or that text pasting is off, and the search goes on.
  // kUnreadable stops with a beep and does not fall back to another format.
  if (text != ClipboardRead::kNone) {
    if (text == ClipboardRead::kUnreadable) {
      wxBell();
      return;
    }
    model_.PasteBytes(bytes.data(), static_cast<int>(bytes.size()));
    Redraw();
    return;
  }
  if (s.showClipboardWizard) {
    ShowClipboardWizard(this, *this);
    Redraw();
    return;
  }
  if (ReadFirstClipboardBlock(bytes) != ClipboardRead::kRead) {
    wxBell();
    return;
  }
  model_.PasteBytes(bytes.data(), static_cast<int>(bytes.size()));
  Redraw();
}

void HexView::OnEditDelete() {
  model_.DeleteSelection();
  Redraw();
}

void HexView::OnEditSelectAll() {
  model_.SelectAll();
  Redraw();
}

void HexView::OnEditUndo() {
  model_.Undo();
  Redraw();
}

void HexView::OnToolsTruncate() {
  // Any answer other than Yes leaves the document untouched.
  if (view::ShowViewMessage(view::kMsgTruncate, 62063, kMbYesNo | 0x20) != kIdYes) return;
  model_.Truncate();
  Redraw();
}

void HexView::OnInsertFile() {
  wxFileDialog dialog(this, "Insert File", wxEmptyString, wxEmptyString, "All Files (*.*)|*",
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return;
  // The layout is refreshed after the dialog closes and before the caret offset is read from the
  // model as the insertion point.
  RecalcLayout();
  const int offset = model_.Caret().offset;
  if (doc_->InsertFile(FileNameBytes(dialog.GetPath()), offset) != 0)
    view::ShowViewMessage(view::kMsgInsertFileFailed, 62067, kMbIconStop);
  // Also runs after a failed insertion, so the view matches whatever the document then holds.
  Redraw();
}

void HexView::OnViewSetDefault() {
  if (view::ShowViewMessage(view::kMsgSetDefault, 0, kMbYesNo | 0x20) == kIdYes)
    AppState().settings.defaultMode = model_.Mode();
}

// Builds the tip for the cell under the last known mouse position. An empty string means no tip:
// tips are off, the view is not started, the pointer is not on a data cell, it is past the end of
// the data, or reading failed.
std::string HexView::DataTipText() {
  const int fields = AppState().settings.dataTip;
  if (fields == 0 || !model_.initialised) return {};
  int column, row;
  CellAt(lastMouse_, column, row);
  int nibble = 0, pane = 0;
  const int offset = model_.GetCaretOffset(column, row, nibble, pane);
  if (pane == view::kPaneNone || nibble == view::kNibbleNone || offset >= doc_->GetSize()) return {};
  // Zero-filled, so that if fewer than 8 bytes are read near the end of the data, the rest still
  // have a defined value.
  uint8_t bytes[8] = {};
  int got = 0;
  if (doc_->ReadBytes(offset, bytes, 8, got) != 0) return {};
  const int mode = model_.Mode();
  // The ASCII view works in single bytes whatever unit size the other mode bits give.
  const int unit = (mode & view::kModeAsciiView) ? 1 : view::BytesPerUnit(mode);
  return view::BuildDataTipText(fields, bytes, offset, nibble, pane, unit, unit == 1);
}

void HexView::ShowDataTip(const wxString& text) {
  // A tip already open is left as it is; HideDataTip has to run before another can appear.
  if (tip_) return;
  wxClientDC dc(this);
  dc.SetFont(*wxNORMAL_FONT);
  const wxSize extent = dc.GetTextExtent(text);
  const wxSize client = GetClientSize();
  int width = extent.x + 8, height = extent.y + 4;
  int x = lastMouse_.x, y = lastMouse_.y;
  // In the upper half the tip goes below the pointer, in the lower half above it, and in the right
  // half to its left. At x = 390 in a window 400 wide, a tip of width 100 starts at 390 - 102 =
  // 288.
  y += (y < client.y / 2) ? 19 : -(height + 2);
  if (x > client.x / 2) x -= width + 2;
  // Corrections for wide tips: one that would cross the right edge is pulled back to end 10 pixels
  // before it. If it then starts left of the window, it begins at 10 and may run past the right
  // side.
  if (x + width > client.x) x = client.x - width - 10;
  if (x < 0) x = 10;
  if (wxWindow::GetCaret()) wxWindow::GetCaret()->Hide();
  tip_ = new wxStaticText(this, wxID_ANY, text, wxPoint(x, y), wxSize(width, height),
                          wxBORDER_SIMPLE | wxST_NO_AUTORESIZE);
  tip_->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
  tip_->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
  tip_->SetFont(*wxNORMAL_FONT);
}

// Can be called with no tip open. The pointer is cleared along with the window, since
// UpdateCaretPos and ShowDataTip test it.
void HexView::HideDataTip() {
  if (tip_) {
    tip_->Destroy();
    tip_ = nullptr;
    Refresh(false);
  }
  // The caret returns only if the view has the focus, so an inactive view does not show one.
  if (wxWindow::GetCaret() && HasFocus() && !wxWindow::GetCaret()->IsVisible()) wxWindow::GetCaret()->Show();
}

}  // namespace dravent::ui
