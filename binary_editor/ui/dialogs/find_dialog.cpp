// Find/Replace: a modal dialog over the view; every Find, Replace and
// Replace All works on the view beneath it and repaints it.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/utils.h>

#include "binary_editor/dravent_app.h"
#include "binary_editor/dravent_doc.h"
#include "binary_editor/pattern_search.h"
#include "binary_editor/ui/dialog_hooks.h"
#include "binary_editor/ui/dialogs/dialog_common.h"
#include "binary_editor/ui/dialogs/logic/caret.h"
#include "binary_editor/ui/dialogs/logic/find_logic.h"
#include "binary_editor/ui/view_access.h"

namespace dravent::ui {

namespace {

// Runs repeated searches and replacements from one modal dialog, with a PatternSearch object
// holding the state between clicks. The constructor calls Begin before the controls take their
// start values from that object, and the close handler stores the options and calls End. Each
// action button goes through Run, which copies the controls into the search object, acts, and
// carries caret, selection and histories back to the view and the boxes. Handlers on the two combo
// boxes record whether a text was typed or picked from the history.
constexpr int kIdReplace = wxID_HIGHEST + 1;
// Ids above wxID_HIGHEST cannot clash with the stock ids wxID_OK and wxID_CANCEL, which this
// dialog also handles.
constexpr int kIdReplaceAll = wxID_HIGHEST + 2;

class FindDialog : public wxDialog {
 public:
  FindDialog(wxWindow* parent, DraventViewAccess& view, bool replace)
      : wxDialog(parent, wxID_ANY, "Find/Replace"), view_(view), search_(view.Document()) {
    const CaretPosition c = view.GetCaretPosition();
    const dialogs::CaretPos caret =
        dialogs::DialogCaret({c.offset, c.nibble, c.pane}, (view.ViewMode() & 0x40) != 0);
    // A search gives back only an offset, so the nibble and pane from the opening are kept and
    // reused whenever Run moves the caret.
    nibble_ = caret.nibble;
    pane_ = caret.pane;
    search_.Begin(caret.offset);
    view_.Redraw();

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    find_ = new wxComboBox(this, wxID_ANY);
    AddLabelled(this, left, "Values to Fi&nd", find_);
    replace_ = new wxComboBox(this, wxID_ANY);
    AddLabelled(this, left, "Replace &With", replace_);
    FillHistory(find_, AppState().findHistory, search_.m_findText);
    FillHistory(replace_, AppState().replaceHistory, "");

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* direction = new wxStaticBoxSizer(wxVERTICAL, this, "Direction");
    up_ = new wxRadioButton(direction->GetStaticBox(), wxID_ANY, "&Up", wxDefaultPosition,
                            wxDefaultSize, wxRB_GROUP);
    down_ = new wxRadioButton(direction->GetStaticBox(), wxID_ANY, "&Down");
    direction->Add(up_, 0, wxALL, 3);
    direction->Add(down_, 0, wxALL, 3);
    row->Add(direction, 0, wxALL, 4);
    auto* boxes = new wxBoxSizer(wxVERTICAL);
    // One check box serves both directions; Relabel replaces this text to suit the chosen one
    // before the dialog is shown.
    startFromTop_ = new wxCheckBox(this, wxID_ANY, "&Start from bottom");
    optimize_ = new wxCheckBox(this, wxID_ANY, "&Optimize");
    boxes->Add(startFromTop_, 0, wxALL, 4);
    boxes->Add(optimize_, 0, wxALL, 4);
    row->Add(boxes, 0, wxALL, 4);
    left->Add(row, 0, wxTOP, 4);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    findButton_ = new wxButton(this, wxID_OK, "&Find Next");
    findButton_->SetDefault();
    replaceButton_ = new wxButton(this, kIdReplace, "&Replace");
    replaceAll_ = new wxButton(this, kIdReplaceAll, "Replace &All");
    buttons->Add(findButton_, 0, wxEXPAND | wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Close"), 0, wxEXPAND | wxALL, 4);
    buttons->Add(replaceButton_, 0, wxEXPAND | wxALL, 4);
    buttons->Add(replaceAll_, 0, wxEXPAND | wxALL, 4);
    top->Add(left, 1, wxEXPAND | wxALL, 4);
    top->Add(buttons, 0, wxALL, 4);
    SetSizerAndFit(top);
    // Widens a narrow fit only: a fitted width of 400 becomes 460, while 520 stays.
    SetSize(wxSize(std::max(GetSize().x, 460), GetSize().y));

    optimize_->SetValue(search_.m_optimize);
    (search_.m_up ? up_ : down_)->SetValue(true);
    // Setting a radio button in code sends no event, so the labels and buttons are brought into
    // line by hand.
    Relabel();
    EnableButtons();
    (replace ? replace_ : find_)->SetFocus();

    up_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { Relabel(); });
    down_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { Relabel(); });
    // Text events raised while FillHistory changes the box must not count as typing, hence the
    // test of filling_.
    find_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
      if (filling_) return;
      search_.m_findEdited = true;
      EnableButtons();
    });
    find_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
      search_.m_findEdited = false;  // a history entry chosen, not typed
      EnableButtons();
    });
    replace_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
      if (!filling_) search_.m_replaceEdited = true;
    });
    replace_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { search_.m_replaceEdited = false; });
    // Not skipping the event keeps wxDialog from closing on wxID_OK, so the user can press Find
    // again and again.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Run(kFind); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Run(kReplace); }, kIdReplace);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Run(kReplaceAll); }, kIdReplaceAll);
    // Close raises the close event handled below, so the button and the window's close box share
    // one way out and End is not missed.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
      // Run stores these too, but the user may have changed them since the last click, or never
      // have clicked at all.
      search_.m_optimize = optimize_->GetValue();
      search_.m_up = up_->GetValue();
      search_.End();
      EndModal(wxID_CANCEL);
    });
  }

 private:
  enum Action { kFind, kReplace, kReplaceAll };

  // Rebuilds the drop-down from the history, leaving out empty slots, and then sets the edit text.
  // The text goes in last because Clear empties it along with the list.
  void FillHistory(wxComboBox* box, const SearchHistory& history, const std::string& text) {
    filling_ = true;
    box->Clear();
    for (const std::string& entry : history.Slots())
      if (!entry.empty()) box->Append(Wx(entry));
    box->ChangeValue(Wx(text));
    filling_ = false;
  }

  void Relabel() {
    const bool up = up_->GetValue();
    startFromTop_->SetLabel(Wx(dialogs::StartBoxLabel(up)));
    findButton_->SetLabel(Wx(dialogs::FindButtonLabel(up)));
    Layout();  // the new texts differ in width
  }

  // Only the search text counts; an empty replacement leaves Replace and Replace All enabled.
  void EnableButtons() {
    const bool any = !find_->GetValue().empty();
    findButton_->Enable(any);
    replaceButton_->Enable(any);
    replaceAll_->Enable(any);
  }

  void Run(Action action) {
    search_.m_findText = Std(find_->GetValue());
    search_.m_replaceText = Std(replace_->GetValue());
    search_.m_up = up_->GetValue();
    search_.m_startFromTop = startFromTop_->GetValue();
    search_.m_optimize = optimize_->GetValue();
    // Means that no caret move is wanted. Offset 0 is a valid result, which is why the check below
    // is for >= 0.
    search_.m_caretOffset = -1;
    const int findCount = AppState().findHistory.Count();
    const int replaceCount = AppState().replaceHistory.Count();
    // Copies, not references, so that they still hold the old entries after the action has changed
    // the histories.
    const std::string findNewest = AppState().findHistory.Newest();
    const std::string replaceNewest = AppState().replaceHistory.Newest();
    int result;
    {
      // The block ends the busy cursor before ReplaceAll shows its summary and before any result
      // is reported.
      wxBusyCursor wait;
      int replacements = 0;
      if (action == kFind) result = search_.FindNext();
      else if (action == kReplace) result = search_.ReplaceCurrent(replacements);
      else result = -100;
    }
    // Overwrites the filler -100 set above. ReportSearchResult is then skipped for this action.
    if (action == kReplaceAll) result = search_.ReplaceAll();  // shows its own summary
    // Shows the flag as the action left it; otherwise the next click would send the old setting
    // again.
    startFromTop_->SetValue(search_.m_startFromTop);
    CDraventDoc& doc = view_.Document();
    // Read before the caret is moved, so the selection made by the search is put back even if
    // SetCaretPosition changes it.
    const int anchor = doc.m_selAnchor, end = doc.m_selEnd;
    if (search_.m_caretOffset >= 0) view_.SetCaretPosition(search_.m_caretOffset, nibble_, pane_);
    view_.SetSelection(anchor, end);
    view_.Redraw();
    // The count alone would miss a change that keeps the number of entries, such as an older entry
    // becoming the newest.
    if (AppState().findHistory.Count() != findCount ||
        AppState().findHistory.Newest() != findNewest)
      FillHistory(find_, AppState().findHistory, search_.m_findText);
    if (AppState().replaceHistory.Count() != replaceCount ||
        AppState().replaceHistory.Newest() != replaceNewest)
      FillHistory(replace_, AppState().replaceHistory, search_.m_replaceText);
    if (action != kReplaceAll) dialogs::ReportSearchResult(result, action == kReplace);
  }

  DraventViewAccess& view_;
  PatternSearch search_;
  // The constructor overwrites both before it binds any handler, so these start values never reach
  // the view.
  int nibble_ = 240;
  int pane_ = 1;
  bool filling_ = false;
  wxComboBox* find_;
  wxComboBox* replace_;
  wxRadioButton* up_;
  wxRadioButton* down_;
  wxCheckBox* startFromTop_;
  wxCheckBox* optimize_;
  wxButton* findButton_;
  wxButton* replaceButton_;
  wxButton* replaceAll_;
};

}  // namespace

// The replace flag only picks which box gets the focus; both boxes and all buttons are there
// either way. No result is returned, as each action has already been applied to the document.
void ShowFindReplaceDialog(wxWindow* parent, DraventViewAccess& view, bool replace) {
  FindDialog dialog(parent, view, replace);
  dialog.ShowModal();
}

}  // namespace dravent::ui
