// Insert Bytes (a pattern repeated to a count, inserted or combined with the
// bytes there) and Insert Symbol (one character code per click from a grid
// or the list of named control codes).
#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "binary_editor/dravent_app.h"
#include "binary_editor/dravent_doc.h"
#include "binary_editor/ui/art.h"
#include "binary_editor/ui/dialog_hooks.h"
#include "binary_editor/ui/dialogs/dialog_common.h"
#include "binary_editor/ui/dialogs/logic/dialog_strings.h"
#include "binary_editor/ui/dialogs/logic/insert_logic.h"
#include "binary_editor/ui/view_access.h"

namespace dravent::ui {

namespace {

// Offers two ways to put bytes into the document. The first dialog gathers address, value, count,
// mode and operation, hands them over together on OK, and stays open if they are refused. The
// second stays open for one insertion after another: a painted grid and a list of named codes
// share one current code, and the view's caret is read before each insertion and moved on after
// it. In both, the functions in the dialogs namespace change the document, and the dialog then
// sets the view's selection and repaints it.
class InsertBytesDialog : public wxDialog {
 public:
  InsertBytesDialog(wxWindow* parent, DraventViewAccess& view)
      : wxDialog(parent, wxID_ANY, "Insert Bytes"), view_(view) {
    const CaretPosition c = view.GetCaretPosition();
    const dialogs::CaretPos caret{c.offset, c.nibble, c.pane};
    // Offset 0 is a real position, so a caret that is not on data is passed as -1 instead.
    const dialogs::InsertBytesFields fields =
        dialogs::InsertBytesOpening(view.Document(), dialogs::OnData(caret) ? caret.offset : -1);

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    address_ = new wxTextCtrl(this, wxID_ANY, Wx(fields.address));
    address_->SetMaxLength(62);
    AddLabelled(this, left, "Addr&ess", address_);
    value_ = new wxTextCtrl(this, wxID_ANY, Wx(fields.value));
    AddLabelled(this, left, "&Value", value_);
    count_ = new wxTextCtrl(this, wxID_ANY, Wx(fields.count));
    count_->SetMaxLength(62);
    AddLabelled(this, left, "Number of &Bytes", count_);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    ok_ = new wxButton(this, wxID_OK, "OK");
    ok_->SetDefault();
    more_ = new wxButton(this, wxID_ANY, Wx(dialogs::DialogString(62092)));
    buttons->Add(ok_, 0, wxEXPAND | wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxEXPAND | wxALL, 4);
    buttons->Add(more_, 0, wxEXPAND | wxALL, 4);
    row->Add(left, 1, wxEXPAND | wxALL, 4);
    row->Add(buttons, 0, wxALL, 4);
    top->Add(row, 0, wxEXPAND);

    // The advanced part is built at once and only hidden, so its radio buttons hold valid values
    // for CarryOut even if it is never opened.
    advanced_ = new wxStaticBoxSizer(wxVERTICAL, this, "Advanced");
    wxWindow* box = advanced_->GetStaticBox();
    insert_ = new wxRadioButton(box, wxID_ANY, "&Insert", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    overwrite_ = new wxRadioButton(box, wxID_ANY, "Overwrite &with...");
    auto* modes = new wxBoxSizer(wxHORIZONTAL);
    modes->Add(insert_, 0, wxALL, 4);
    modes->Add(overwrite_, 0, wxALL, 4);
    advanced_->Add(modes);
    auto* ops = new wxBoxSizer(wxHORIZONTAL);
    const char* names[] = {"&COPY", "&AND", "&OR", "&XOR", "&NOT", "NAN&D"};
    // The index is the operation number that CarryOut passes on, from 0 for COPY to 5 for NAND, so
    // the order of names must not change. The flag on the first button starts a second group;
    // without it, picking an operation would clear Insert or Overwrite.
    for (int i = 0; i < 6; ++i) {
      ops_[i] = new wxRadioButton(box, wxID_ANY, names[i], wxDefaultPosition, wxDefaultSize,
                                  i == 0 ? wxRB_GROUP : 0);
      ops->Add(ops_[i], 0, wxALL, 4);
    }
    advanced_->Add(ops);
    top->Add(advanced_, 0, wxEXPAND | wxALL, 8);
    SetSizer(top);

    ops_[0]->SetValue(true);
    (view.InsertMode() ? insert_ : overwrite_)->SetValue(true);
    ChooseMode();
    // Also gives the dialog its first size, since SetSizer above attaches the sizer without
    // fitting the window.
    ShowAdvanced(false);
    value_->SetFocus();
    value_->SelectAll();

    insert_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { ChooseMode(); });
    overwrite_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { ChooseMode(); });
    more_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowAdvanced(!expanded_); });
    // Only an empty value disables OK; address and count are left to CarryOutInsertBytes, which
    // can turn them down.
    value_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { ok_->Enable(!value_->GetValue().empty()); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CarryOut(); }, wxID_OK);
  }

 private:
  // The operations can be chosen only while the advanced part is open and Overwrite is on.
  // Disabling them does not clear the choice, so it is still there when the mode is switched back.
  void ChooseMode() {
    const bool insert = insert_->GetValue();
    for (auto* op : ops_) op->Enable(expanded_ && !insert);
    ok_->SetLabel(Wx(dialogs::InsertBytesOkLabel(insert)));
  }

  // Opens or folds the advanced part and resizes the dialog around it. expanded_ is set first
  // because ChooseMode reads it. Folding resets nothing: the mode and operation chosen earlier
  // still apply on OK.
  void ShowAdvanced(bool show) {
    expanded_ = show;
    GetSizer()->Show(advanced_, show, true);
    insert_->Enable(show);
    overwrite_->Enable(show);
    ChooseMode();
    more_->SetLabel(Wx(dialogs::DialogString(show ? 62093 : 62092)));
    Layout();
    // The minimum size is renewed before Fit; the larger one from the open state would otherwise
    // keep the dialog from shrinking.
    GetSizer()->SetSizeHints(this);
    Fit();
  }

  void CarryOut() {
    int operation = 0;
    // One button of the group is on, so the loop finds its index; with XOR chosen, operation
    // becomes 3. It is passed in insert mode too, together with the mode itself.
    for (int i = 0; i < 6; ++i)
      if (ops_[i]->GetValue()) operation = i;
    CDraventDoc& doc = view_.Document();
    // On false the dialog stays open with its fields as typed, so they can be corrected.
    if (!dialogs::CarryOutInsertBytes(doc, Std(address_->GetValue()), Std(count_->GetValue()),
                                      Std(value_->GetValue()), insert_->GetValue(), operation))
      return;
    view_.SetSelection(doc.m_selAnchor, doc.m_selEnd);
    view_.Redraw();
    EndModal(wxID_OK);
  }

  DraventViewAccess& view_;
  wxTextCtrl* address_;
  wxTextCtrl* value_;
  wxTextCtrl* count_;
  wxButton* ok_;
  wxButton* more_;
  wxStaticBoxSizer* advanced_;
  wxRadioButton* insert_;
  wxRadioButton* overwrite_;
  wxRadioButton* ops_[6];
  bool expanded_ = false;
};

// The 32 x 8 character grid.
class SymbolGrid : public wxPanel {
 public:
  // The panel is 32 * 18 + 1 = 577 by 8 * 22 + 1 = 177 pixels; the extra pixel holds the closing
  // grid line.
  static constexpr int kCellW = 18, kCellH = 22;
  SymbolGrid(wxWindow* parent, int& code)
      : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(32 * kCellW + 1, 8 * kCellH + 1)),
        code_(code) {
    // wxAutoBufferedPaintDC requires this style. It also stops the background from being erased
    // separately, so Draw has to paint the whole area.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { Draw(); });
  }

 private:
  void Draw() {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    // Taken from the real client size, less the pixel for the closing line: (577 - 1) / 32 = 18
    // and (177 - 1) / 8 = 22. The click handler in InsertSymbolDialog computes the same values,
    // and the two must agree for a click to hit the painted cell.
    const int w = (size.x - 1) / 32, h = (size.y - 1) / 8;
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, size.x, size.y);
    // Code 65 lies in column 1, row 2, so its black cell starts at x = 19, y = 45 and measures 17
    // by 21, just inside the grid lines.
    const int col = code_ % 32, row = code_ / 32;
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.DrawRectangle(col * w + 1, row * h + 1, w - 1, h - 1);  // the selected cell, inverted
    dc.SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE)));
    for (int c = 0; c < 256; ++c) {
      if (c < 32 || (c >= 127 && c < 160)) continue;  // control codes have no glyph
      dc.SetTextForeground(c == code_ ? *wxWHITE : *wxBLACK);
      // The code is taken as a Unicode code point, so 233 is drawn as U+00E9.
      dc.DrawText(wxString(wxUniChar(static_cast<unsigned>(c))), 2 + (c % 32) * w, 3 + (c / 32) * h);
    }
    // These draw the left and top edge of each cell; the outer right and bottom edges come from
    // the rectangle drawn first.
    for (int i = 0; i < 32; ++i) dc.DrawLine(i * w, 0, i * w, size.y);
    for (int i = 0; i < 8; ++i) dc.DrawLine(0, i * h, size.x, i * h);
  }

  // Refers to the dialog's own code_, so the grid keeps no selection of its own. After a change
  // the dialog must have it repainted, which ShowCode does.
  int& code_;
};

// Keeps the current code in code_ and shows it in three places: the grid, the list and the text
// line. The Insert button leaves the dialog open, and only a failed insertion or Close ends it.
class InsertSymbolDialog : public wxDialog {
 public:
  InsertSymbolDialog(wxWindow* parent, DraventViewAccess& view)
      : wxDialog(parent, wxID_ANY, "Insert Symbol"), view_(view) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* tabs = new wxNotebook(this, wxID_ANY);
    auto* symbolPage = new wxPanel(tabs);
    auto* s1 = new wxBoxSizer(wxVERTICAL);
    s1->Add(new wxStaticText(symbolPage, wxID_ANY, "Insertable Symbols"), 0, wxALL, 4);
    grid_ = new SymbolGrid(symbolPage, code_);
    s1->Add(grid_, 0, wxALL, 4);
    auto* codeRow = new wxBoxSizer(wxHORIZONTAL);
    codeRow->Add(new wxStaticText(symbolPage, wxID_ANY, "Selected Character Code"), 0, wxALL, 4);
    codeText_ = new wxStaticText(symbolPage, wxID_ANY, "", wxDefaultPosition, wxSize(140, -1));
    codeRow->Add(codeText_, 0, wxALL, 4);
    s1->Add(codeRow);
    symbolPage->SetSizer(s1);
    auto* specialPage = new wxPanel(tabs);
    auto* s2 = new wxBoxSizer(wxVERTICAL);
    s2->Add(new wxStaticText(specialPage, wxID_ANY, "Special Symbols"), 0, wxALL, 4);
    // Items in columns, as many as the height takes. This list leaves the
    // selection alone when it gets the focus (a visit to the tab keeps the code).
    list_ = new wxListView(specialPage, wxID_ANY, wxDefaultPosition, wxSize(-1, 8 * SymbolGrid::kCellH),
                           wxLC_LIST | wxLC_SINGLE_SEL | wxBORDER_SUNKEN);
    // The row index equals the character code, 0 to 32, and both ShowInList and the selection
    // handler rely on that.
    for (int c = 0; c <= 32; ++c) list_->InsertItem(c, Wx(dialogs::SymbolListItem(c)));
    ShowInList(0);
    s2->Add(list_, 1, wxEXPAND | wxALL, 4);
    specialPage->SetSizer(s2);
    tabs->SetImageList(DialogImageList());
    const bool images = DialogImageList() != nullptr;
    tabs->AddPage(symbolPage, "Symbol  ", false, images ? kImageSymbol : -1);
    tabs->AddPage(specialPage, "Special  ", false, images ? kImageSpecial : -1);
    top->Add(tabs, 1, wxEXPAND | wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* insert = new wxButton(this, wxID_OK, "&Insert");
    insert->SetDefault();
    buttons->Add(insert, 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Close"), 0, wxALL, 4);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(top);
    ShowCode();

    grid_->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
      const wxSize size = grid_->GetClientSize();
      Select(dialogs::SymbolAtPoint(e.GetX(), e.GetY(), (size.x - 1) / 32, (size.y - 1) / 8));
    });
    // The first press of a double click has already selected the cell through the handler above,
    // so only the insertion is left.
    grid_->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { Insert(); });
    list_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
      // Select sets code_ before it touches the list, so the event which that causes finds the
      // same code and stops here.
      if (e.GetIndex() >= 0 && e.GetIndex() <= 0x20 && e.GetIndex() != code_) {
        code_ = static_cast<int>(e.GetIndex());
        ShowCode();
      }
    });
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { Insert(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Insert(); }, wxID_OK);
  }

 private:
  void Select(int code) {
    code_ = code;
    ShowInList(code);
    ShowCode();
  }

  // The list selects the code when it has a name, nothing otherwise.
  void ShowInList(int code) {
    const long shown = list_->GetFirstSelected();
    if (shown == code) return;
    // Code 65 has no row, so coming from row 10 this clears the row and selects no other.
    if (shown >= 0) list_->Select(shown, false);
    if (code <= 0x20) {
      list_->Select(code);
      list_->Focus(code);
    }
  }

  void ShowCode() {
    codeText_->SetLabel(Wx(dialogs::SymbolCodeText(code_)));
    grid_->Refresh();
  }

  // Inserts the current code at the view's caret, which is read anew each time because the
  // previous insertion moved it. On failure it beeps and closes the dialog as cancelled; on
  // success the caret goes to the position returned in next, so repeated clicks put characters one
  // after another.
  void Insert() {
    const CaretPosition c = view_.GetCaretPosition();
    dialogs::CaretPos next;
    CDraventDoc& doc = view_.Document();
    if (!dialogs::InsertSymbol(doc, {c.offset, c.nibble, c.pane}, code_, view_.InsertMode(), next)) {
      view_.SetSelection(-1, -1);
      view_.Redraw();
      wxBell();
      EndModal(wxID_CANCEL);
      return;
    }
    view_.SetSelection(-1, -1);
    view_.Redraw();
    view_.SetCaretPosition(next.offset, next.nibble, next.pane);
  }

  DraventViewAccess& view_;
  int code_ = 0;
  SymbolGrid* grid_;
  wxStaticText* codeText_;
  wxListView* list_;
};

}  // namespace

void ShowInsertBytesDialog(wxWindow* parent, DraventViewAccess& view) {
  InsertBytesDialog dialog(parent, view);
  dialog.ShowModal();
}

// Returns nothing, since each insertion is already in the document by the time the dialog closes.
void ShowInsertSymbolDialog(wxWindow* parent, DraventViewAccess& view) {
  InsertSymbolDialog dialog(parent, view);
  dialog.ShowModal();
}

}  // namespace dravent::ui
