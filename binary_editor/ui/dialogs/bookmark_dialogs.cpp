// Bookmark combo on the General toolbar, "Bookmark Current Address" and the
// Bookmarks dialog. All three work on the bookmark table of a document.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/odcombo.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "binary_editor/dravent_app.h"
#include "binary_editor/dravent_doc.h"
#include "binary_editor/ui/dialog_hooks.h"
#include "binary_editor/ui/dialogs/dialog_common.h"
#include "binary_editor/ui/dialogs/logic/bookmark_logic.h"
#include "binary_editor/ui/dialogs/logic/jump_logic.h"
#include "binary_editor/ui/view_access.h"

namespace dravent::ui {

namespace {

// 12 x 12 marks: a filled square for a Fixed entry, a navy arrow for a Moveable one.
wxBitmap MarkBitmap(bool moveable) {
  // Painted through a memory DC on a white ground, so the mark keeps its white surround even on
  // the black row of a focused entry.
  wxBitmap bitmap(12, 12);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  const wxColour colour = moveable ? wxColour(0, 0, 128) : *wxBLACK;
  dc.SetPen(wxPen(colour));
  dc.SetBrush(wxBrush(colour));
  if (moveable) {
    const wxPoint arrow[] = {{1, 4}, {6, 4}, {6, 1}, {11, 6}, {6, 11}, {6, 8}, {1, 8}};
    dc.DrawPolygon(7, arrow);
  } else {
    dc.DrawRectangle(2, 2, 8, 8);
  }
  // The bitmap has to be released from the DC before it is handed out, since a bitmap still
  // selected into a DC must not be used elsewhere.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

// Lists a document's bookmarks by row: row n of the list belongs to offsets_[n] and
// moveable_flags_[n], copies taken by Fill and not read from the document again when drawing or
// choosing. view_ is borrowed, so Fill must be called with another view or nullptr before the view
// it points to goes away.
class BookmarkCombo : public wxOwnerDrawnComboBox {
 public:
  BookmarkCombo(wxWindow* parent, int id)
      : wxOwnerDrawnComboBox(parent, id, "", wxDefaultPosition, wxSize(180, -1), 0, nullptr,
                             wxCB_READONLY),
        fixed_(MarkBitmap(false)), moveable_(MarkBitmap(true)) {
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { Choose(); });
    // The rows are copies, so they are refreshed each time the list opens; otherwise a bookmark
    // changed since the last fill would show, and jump to, its old offset.
    Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent&) {
      Status("");
      if (view_) Fill(view_);
    });
    // Closing the list clears the hint text and gives the keyboard back to the view, whether or
    // not an entry was chosen.
    Bind(wxEVT_COMBOBOX_CLOSEUP, [this](wxCommandEvent&) {
      Status("");
      if (view_ && view_->Window()) view_->Window()->SetFocus();
    });
  }

  void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override {
    // The item can be -1 when the closed control is painted with nothing selected; the upper
    // bounds protect the row arrays.
    if (item < 0 || item >= static_cast<int>(GetCount()) || item >= kBookmarkCount) return;
    const bool moveable = moveable_flags_[item] != 0;
    // Only a highlighted row of the open list counts as focused; the closed control is painted in
    // the normal colours.
    const bool focused = (flags & wxODCB_PAINTING_SELECTED) && !(flags & wxODCB_PAINTING_CONTROL);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(focused ? *wxBLACK_BRUSH : *wxWHITE_BRUSH);
    dc.DrawRectangle(rect);
    dc.SetTextForeground(focused ? *wxWHITE : moveable ? wxColour(0, 0, 128) : *wxBLACK);
    dc.DrawText(GetString(item), rect.x + 18, rect.y + 1);
    // Centres the mark relative to the 16-pixel row height: at 16 it sits 1 pixel below the top,
    // at 20 it sits 3 below. Text starts at 18, clear of the mark, which covers 2 to 13.
    dc.DrawBitmap(moveable ? moveable_ : fixed_, rect.x + 2, rect.y + 1 + (rect.height - 16) / 2);
    // A row is repainted often, so shownItem_ lets the status text be set only when the highlight
    // reaches another row. The text is set through CallAfter, outside painting. Offset and kind
    // are captured by value because Fill may have replaced the arrays by then, and view_ is tested
    // again for the same reason.
    if (focused && item != shownItem_) {
      shownItem_ = item;
      const int offset = offsets_[item];
      auto* self = const_cast<BookmarkCombo*>(this);
      self->CallAfter([self, offset, moveable] {
        if (self->view_ && offset != -1) self->Status(dialogs::BookmarkStatusText(offset, moveable));
      });
    }
  }
  wxCoord OnMeasureItem(size_t) const override { return 16; }

  // Rebuilds the list from the view's document, or empties and disables it for nullptr. The arrays
  // always get kBookmarkCount entries, with -1 marking a row that has no bookmark.
  void Fill(DraventViewAccess* view) {
    view_ = view;
    Clear();
    shownItem_ = -1;
    offsets_.assign(kBookmarkCount, -1);
    moveable_flags_.assign(kBookmarkCount, 0);
    if (!view) {
      Disable();
      return;
    }
    Enable();
    CDraventDoc& doc = view->Document();
    int n = 0;
    // slot is the place in the document's table, n the row in the list. They differ as soon as the
    // table has gaps: if slots 0 and 3 are listed, slot 3 becomes row 1.
    for (int slot : dialogs::ListedBookmarks(doc)) {
      const BookmarkEntry& entry = doc.m_bookmarks[slot];
      Append(Wx(entry.name));
      offsets_[n] = entry.offset;
      moveable_flags_[n] = entry.moveable;
      ++n;
    }
    // Shows the first name only; setting the selection from code sends no combo event, so the
    // caret stays put.
    if (n > 0) SetSelection(0);
  }

 private:
  void Status(const std::string& text) {
    // Does nothing when the top-level window is not a frame or has no status bar.
    if (auto* frame = dynamic_cast<wxFrame*>(wxGetTopLevelParent(this)))
      if (frame->GetStatusBar()) frame->SetStatusText(Wx(text), 0);
  }

  // Carries out a jump to the chosen row. The Shift key is asked for directly, since the combo's
  // event does not carry key states.
  void Choose() {
    if (!view_) return;
    if (view_->Window()) view_->Window()->SetFocus();
    const int n = GetSelection();
    if (n < 0 || n >= kBookmarkCount || offsets_[n] == -1) return;
    const bool shift = wxGetKeyState(WXK_SHIFT);
    CDraventDoc& doc = view_->Document();
    const CaretPosition c = view_->GetCaretPosition();
    const dialogs::CaretPos caret = dialogs::ChooseBookmark(
        doc, {c.offset, c.nibble, c.pane}, (view_->ViewMode() & 0x40) != 0, offsets_[n], shift);
    // Copied before the caret is set and applied after it, so that moving the caret cannot lose
    // the selection ChooseBookmark left in the document.
    const int anchor = doc.m_selAnchor, end = doc.m_selEnd;
    view_->SetCaretPosition(caret.offset, caret.nibble, caret.pane);
    view_->SetSelection(anchor, end);
    view_->Redraw();
  }

  DraventViewAccess* view_ = nullptr;
  wxBitmap fixed_, moveable_;
  mutable int shownItem_ = -1;
  std::vector<int> offsets_, moveable_flags_;
};

// Names the caret's offset. OK is enabled only while the name field holds text.
class AddBookmarkDialog : public wxDialog {
 public:
  AddBookmarkDialog(wxWindow* parent, DraventViewAccess& view)
      : wxDialog(parent, wxID_ANY, "Bookmark Current Address"), view_(view) {
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    name_ = new wxTextCtrl(this, wxID_ANY);
    name_->SetMaxLength(dialogs::kBookmarkNameField);
    AddLabelled(this, left, "&Bookmark Name", name_);
    fixed_ = new wxCheckBox(this, wxID_ANY, "&Fixed");
    left->Add(fixed_, 0, wxALL, 8);
    ok_ = new wxButton(this, wxID_OK, "OK");
    ok_->SetDefault();
    ok_->Disable();
    top->Add(left, 1, wxEXPAND | wxALL, 4);
    top->Add(ok_, 0, wxALL, 12);
    SetSizerAndFit(top);
    SetSize(wxSize(std::max(GetSize().x, 320), GetSize().y));
    CancelOnEscape(this);
    name_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { ok_->Enable(!name_->GetValue().empty()); });
    // Handled here without Skip, so the standard OK handling does not close the dialog and Ok
    // decides whether it ends.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Ok(); }, wxID_OK);
  }

 private:
  void Ok() {
    const CaretPosition c = view_.GetCaretPosition();
    const auto result = dialogs::AddBookmarkAtCaret(view_.Document(), Std(name_->GetValue()),
                                                    fixed_->GetValue(), {c.offset, c.nibble, c.pane});
    // Only an empty name keeps the dialog open; every other result closes it.
    if (result == dialogs::AddBookmarkResult::kEmptyName) return;
    EndModal(wxID_OK);
  }

  DraventViewAccess& view_;
  wxTextCtrl* name_;
  wxCheckBox* fixed_;
  wxButton* ok_;
};

// Edits the document's bookmark table directly: Add, Modify and Remove take effect at once, and
// closing undoes nothing. Row i of the list stands for table slot slots_[i]; selected_ is a row,
// not a slot, and is -1 when nothing is selected.
class BookmarksDialog : public wxDialog {
 public:
  BookmarksDialog(wxWindow* parent, DraventViewAccess& view)
      : wxDialog(parent, wxID_ANY, "Bookmarks"), view_(view), doc_(view.Document()) {
    const CaretPosition c = view.GetCaretPosition();
    // Offset 0 is the fallback when the caret is not on data.
    caretOffset_ = dialogs::OnData({c.offset, c.nibble, c.pane}) ? c.offset : 0;

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "Bookmark");
    wxWindow* box = group->GetStaticBox();
    name_ = new wxTextCtrl(box, wxID_ANY);
    name_->SetMaxLength(dialogs::kBookmarkNameField);
    AddLabelled(box, group, "&Name", name_);
    address_ = new wxTextCtrl(box, wxID_ANY);
    AddLabelled(box, group, "A&ddress", address_);
    fixed_ = new wxCheckBox(box, wxID_ANY, "&Fixed");
    group->Add(fixed_, 0, wxALL, 8);
    left->Add(group, 0, wxEXPAND | wxALL, 4);
    list_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 140));
    AddLabelled(this, left, "Available &Bookmarks", list_);
    useFiles_ = new wxCheckBox(this, wxID_ANY, "&Use Bookmark Files");
    useFiles_->SetValue(AppState().settings.bookmarkFile != 0);
    left->Add(useFiles_, 0, wxALL, 8);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto* close = new wxButton(this, wxID_OK, "Close");
    close->SetDefault();
    add_ = new wxButton(this, wxID_ANY, "&Add");
    modify_ = new wxButton(this, wxID_ANY, "&Modify");
    remove_ = new wxButton(this, wxID_ANY, "&Remove");
    auto* here = new wxButton(this, wxID_ANY, "&This Address");
    for (wxButton* b : {close, add_, modify_, remove_, here}) buttons->Add(b, 0, wxEXPAND | wxALL, 4);
    add_->Disable();
    top->Add(left, 1, wxEXPAND | wxALL, 4);
    top->Add(buttons, 0, wxALL, 4);
    SetSizerAndFit(top);
    SetSize(wxSize(std::max(GetSize().x, 380), GetSize().y));
    // There is no Cancel button, so Esc acts as Close.
    SetEscapeId(wxID_OK);
    ThisAddress();
    FillList();

    here->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ThisAddress(); });
    name_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { NameChanged(); });
    name_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
      NameChanged();
      e.Skip();
    });
    list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { Selected(); });
    add_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      dialogs::AddBookmark(doc_, Std(name_->GetValue()), Std(address_->GetValue()), fixed_->GetValue());
      FillList();
    });
    modify_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      if (selected_ < 0) return;
      dialogs::ModifyBookmark(doc_, slots_[selected_], Std(name_->GetValue()),
                              Std(address_->GetValue()), fixed_->GetValue());
      FillList();
    });
    remove_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      if (selected_ < 0) return;
      dialogs::RemoveBookmark(doc_, slots_[selected_]);
      FillList();
    });
    // Button, Esc and the window's own close control all end in the close handler below, the one
    // place that stores the bookmark file setting and ends the dialog.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); }, wxID_OK);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
      AppState().settings.bookmarkFile = useFiles_->GetValue() ? 1 : 0;
      EndModal(wxID_OK);
    });
  }

 private:
  void ThisAddress() {
    address_->SetValue(Wx(dialogs::AddressFieldText(caretOffset_)));
    address_->SetFocus();
  }

  // Refills the list after each change. The slots may be different afterwards, so the old
  // selection is dropped, and Remove and Modify stay off until a row is chosen again.
  void FillList() {
    remove_->Disable();
    modify_->Disable();
    selected_ = -1;
    list_->Clear();
    slots_ = dialogs::ListedBookmarks(doc_);
    for (int slot : slots_) list_->Append(Wx(doc_.m_bookmarks[slot].name));
  }

  // Add needs only a name, Modify a name and a selected row. FillList also clears selected_, so
  // text left in the field after an Add enables Add alone.
  void NameChanged() {
    const bool text = !name_->GetValue().empty();
    add_->Enable(text);
    modify_->Enable(text && selected_ >= 0);
  }

  // Copies the chosen entry into the fields. Fixed is the opposite of the entry's moveable flag.
  void Selected() {
    selected_ = list_->GetSelection();
    if (selected_ < 0 || selected_ >= static_cast<int>(slots_.size())) {
      selected_ = -1;
      remove_->Disable();
      modify_->Disable();
      return;
    }
    const BookmarkEntry& entry = doc_.m_bookmarks[slots_[selected_]];
    address_->SetValue(Wx(dialogs::AddressFieldText(entry.offset)));
    name_->SetValue(Wx(entry.name));
    fixed_->SetValue(entry.moveable == 0);
    remove_->Enable();
    // Runs after selected_ is set, so Modify is enabled according to the new row.
    NameChanged();
  }

  DraventViewAccess& view_;
  CDraventDoc& doc_;
  int caretOffset_ = 0;
  int selected_ = -1;
  std::vector<int> slots_;
  wxTextCtrl* name_;
  wxTextCtrl* address_;
  wxCheckBox* fixed_;
  wxListBox* list_;
  wxCheckBox* useFiles_;
  wxButton* add_;
  wxButton* modify_;
  wxButton* remove_;
};

}  // namespace

wxWindow* CreateBookmarkCombo(wxWindow* toolbar, int id) {
  auto* combo = new BookmarkCombo(toolbar, id);
  // Gives the row arrays their full size and starts the combo disabled, before any view is known.
  combo->Fill(nullptr);
  return combo;
}

void FillBookmarkCombo(wxWindow* combo, DraventViewAccess* view) {
  // The cast lets callers hold a plain wxWindow; null or a window of another class is ignored.
  if (auto* c = dynamic_cast<BookmarkCombo*>(combo)) c->Fill(view);
}

void ShowAddBookmarkDialog(wxWindow* parent, DraventViewAccess& view) {
  AddBookmarkDialog dialog(parent, view);
  dialog.ShowModal();
  view.Redraw();  // refills the combo too
}

void ShowBookmarksDialog(wxWindow* parent, DraventViewAccess& view) {
  BookmarksDialog dialog(parent, view);
  dialog.ShowModal();
  // The table may have changed however the dialog was closed, so the view is redrawn in every
  // case.
  view.Redraw();
}

}  // namespace dravent::ui
