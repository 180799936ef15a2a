// Jump to Address: moves the caret to a typed address, optionally selecting
// from the caret, and fills the address from a bookmark.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "binary_editor/dravent_doc.h"
#include "binary_editor/ui/dialog_hooks.h"
#include "binary_editor/ui/dialogs/dialog_common.h"
#include "binary_editor/ui/dialogs/logic/caret.h"
#include "binary_editor/ui/dialogs/logic/jump_logic.h"
#include "binary_editor/ui/view_access.h"

namespace dravent::ui {

namespace {

// Shows a modal dialog that turns a typed address, or one filled in from a bookmark, into a new
// caret position. The constructor normalises the view's caret into caret_, and that offset is both
// the field's opening text and the base handed to JumpToAddress. Both action buttons end in Jump,
// which lets JumpToAddress work on the document first and then copies the resulting caret and
// selection to the view. A failed jump leaves the dialog open for another try.
class JumpDialog : public wxDialog {
 public:
  JumpDialog(wxWindow* parent, DraventViewAccess& view)
      : wxDialog(parent, wxID_ANY, "Jump to Address"), view_(view), doc_(view.Document()) {
    const CaretPosition c = view.GetCaretPosition();
    // Bit 0x40 of the view mode selects the ASCII view, which decides the pane and nibble a caret
    // off the data falls back to.
    caret_ = dialogs::DialogCaret({c.offset, c.nibble, c.pane}, (view.ViewMode() & 0x40) != 0);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* fields = new wxBoxSizer(wxVERTICAL);
    address_ = new wxTextCtrl(this, wxID_ANY, Wx(dialogs::AddressFieldText(caret_.offset)));
    address_->SetMaxLength(61);
    AddLabelled(this, fields, "&Address", address_);
    bookmarks_ = new wxChoice(this, wxID_ANY);
    // slots_ maps each position in the choice to a document slot, so names must be appended in
    // exactly this order.
    slots_ = dialogs::ListedBookmarks(doc_);
    for (int slot : slots_) bookmarks_->Append(Wx(doc_.m_bookmarks[slot].name));
    auto* label = new wxStaticText(this, wxID_ANY, "&Bookmarks");
    NameControl(label, bookmarks_);
    fields->Add(label, 0, wxLEFT | wxRIGHT | wxTOP, 8);
    fields->Add(bookmarks_, 0, wxEXPAND | wxALL, 4);
    if (slots_.empty()) {
      bookmarks_->Disable();
      label->Disable();
    }
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto* jump = new wxButton(this, wxID_OK, "Jump");
    jump->SetDefault();
    buttons->Add(jump, 0, wxEXPAND | wxALL, 4);
    buttons->Add(new wxButton(this, wxID_APPLY, "&Select to"), 0, wxEXPAND | wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxEXPAND | wxALL, 4);
    top->Add(fields, 1, wxEXPAND | wxALL, 4);
    top->Add(buttons, 0, wxALL, 4);
    SetSizerAndFit(top);
    SetSize(wxSize(std::max(GetSize().x, 340), GetSize().y));
    address_->SetFocus();
    address_->SelectAll();

    // These handlers replace wxDialog's own handling of the two ids because they don't skip the
    // event; otherwise OK would close the dialog even after a failed jump. Cancel keeps the
    // default handling.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Jump(false); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Jump(true); }, wxID_APPLY);
    bookmarks_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
      const int n = bookmarks_->GetSelection();
      // GetSelection gives -1 when nothing is chosen, hence the lower bound. Choosing only fills
      // the field; the caret moves when a button is pressed.
      if (n >= 0 && n < static_cast<int>(slots_.size()))
        address_->SetValue(Wx(dialogs::AddressFieldText(doc_.m_bookmarks[slots_[n]].offset)));
    });
  }

 private:
  void Jump(bool select) {
    int target = 0;
    // Any nonzero result means no jump: the view's selection is set to -1, -1 and focus returns to
    // the address field.
    if (dialogs::JumpToAddress(doc_, Std(address_->GetValue()), caret_.offset, select, target) != 0) {
      view_.SetSelection(-1, -1);
      view_.Redraw();
      address_->SetFocus();
      return;
    }
    // The ends are copied before the view is touched, so SetSelection receives what JumpToAddress
    // left even if moving the caret alters the document's selection.
    const int anchor = doc_.m_selAnchor, end = doc_.m_selEnd;
    view_.SetCaretPosition(target, caret_.nibble, caret_.pane);
    view_.SetSelection(anchor, end);
    view_.Redraw();
    EndModal(wxID_OK);
  }

  DraventViewAccess& view_;
  CDraventDoc& doc_;
  dialogs::CaretPos caret_;
  wxTextCtrl* address_;
  wxChoice* bookmarks_;
  std::vector<int> slots_;
};

}  // namespace

void ShowJumpDialog(wxWindow* parent, DraventViewAccess& view) {
  JumpDialog dialog(parent, view);
  dialog.ShowModal();
}

}  // namespace dravent::ui
