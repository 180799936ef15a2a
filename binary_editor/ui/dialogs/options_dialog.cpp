// Options: four pages (General, Undo, Bookmarks, DataTip) over the editor's
// settings. OK stores every page; Cancel stores nothing.
#include <memory>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/bmpbuttn.h>
#include <wx/imaglist.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "binary_editor/dravent_app.h"
#include "binary_editor/ui/art.h"
#include "binary_editor/ui/dialog_hooks.h"
#include "binary_editor/ui/registration.h"
#include "binary_editor/ui/dialogs/dialog_common.h"
#include "binary_editor/ui/dialogs/folder_dialog.h"
#include "binary_editor/ui/dialogs/logic/dialog_strings.h"
#include "binary_editor/ui/dialogs/logic/options_logic.h"
#include "binary_editor/ui/message_box.h"

namespace dravent::ui {

namespace {

// A digits-only number field with an up-down control, kept within lo..hi.
class NumberField {
 public:
  // Builds label, edit field, arrows and trailing text as one row and adds it to the given sizer,
  // so the caller adds nothing itself. The controls belong to the parent window. The handlers
  // capture this, so the object must stay at one address, which holding it through a unique_ptr
  // ensures.
  NumberField(wxWindow* parent, wxSizer* sizer, const char* before, const char* after,
              const std::string& value, int lo, int hi, int maxChars) : lo_(lo), hi_(hi) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, before), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    edit_ = new wxTextCtrl(parent, wxID_ANY, Wx(value), wxDefaultPosition, wxSize(60, -1), 0,
                           DigitsValidator());
    edit_->SetMaxLength(maxChars);
    spin_ = new wxSpinButton(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    // The control's own position is not read; the number lives in the edit field. The range
    // reaches far both ways so that neither arrow stops at an end of its own while the field still
    // has room to move.
    spin_->SetRange(-1000000, 1000000);
    row->Add(edit_, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(spin_, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(new wxStaticText(parent, wxID_ANY, after), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    sizer->Add(row, 0, wxALL, 8);
    // one step per notification, however large a step the control reports
    spin_->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { Step(1); });
    spin_->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { Step(-1); });
    // A step of 0 only applies the limits, so in a 1..1023 field an empty text becomes "1" on
    // leaving. Skip lets the native control finish its own focus handling.
    edit_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
      Step(0);
      e.Skip();
    });
  }
  // Returns the text as it stands, which may be outside the limits while the field still has the
  // focus; StoreOptions limits it again.
  std::string Text() const { return Std(edit_->GetValue()); }

 private:
  // ChangeValue, unlike SetValue, sends no text event.
  void Step(int step) { edit_->ChangeValue(Wx(dialogs::LimitNumberText(Text(), lo_, hi_, step))); }
  int lo_, hi_;
  wxTextCtrl* edit_;
  wxSpinButton* spin_;
};

// The constructor copies the settings into the controls once, and the user then edits only the
// controls. OK runs Store, which collects them into an OptionsFields and hands that to
// StoreOptions. The registration button stands outside this path: it acts at once, and Cancel does
// not take it back.
class OptionsDialog : public wxDialog {
 public:
  explicit OptionsDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Options") {
    // A snapshot used only while building the pages; the event handlers read the controls instead.
    const dialogs::OptionsFields f = dialogs::LoadOptions(AppState().settings);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* tabs = new wxNotebook(this, wxID_ANY);

    // General
    auto* general = new wxPanel(tabs);
    auto* g = new wxBoxSizer(wxVERTICAL);
    // Controls inside a static box are created as children of the box itself, not of the page, as
    // wxWidgets recommends for wxStaticBoxSizer.
    auto* copy = new wxStaticBoxSizer(wxVERTICAL, general, "Copy and Paste");
    pasteText_ = new wxCheckBox(copy->GetStaticBox(), wxID_ANY, "Enable paste &text");
    wizard_ = new wxCheckBox(copy->GetStaticBox(), wxID_ANY, "&Show Clipboard Wizard");
    pasteText_->SetValue(f.enablePasteText);
    wizard_->SetValue(f.showClipboardWizard);
    copy->Add(pasteText_, 0, wxALL, 4);
    copy->Add(wizard_, 0, wxALL, 4);
    g->Add(copy, 0, wxEXPAND | wxALL, 6);
    auto* file = new wxStaticBoxSizer(wxVERTICAL, general, "File");
    // One character is enough for 0..9, and LoadOptions likewise supplies a single digit.
    recent_ = std::make_unique<NumberField>(file->GetStaticBox(), file, "&Recent File List", "entries",
                                            f.recentFiles, 0, 9, 1);
    // The registration of every start, again on request, saying what it found.
    auto* registerBin = new wxButton(file->GetStaticBox(), wxID_ANY, "Open .&bin files with Dravent");
    registerBin->SetHelpText("Registers Dravent with the desktop as the program for .bin files that "
                             "no other program claims.");
    file->Add(registerBin, 0, wxALL, 8);
    // Runs while the dialog stays open; result.ok selects the title and icon, and the report text
    // is shown in either case.
    registerBin->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      const RegistrationResult result = RegisterDocumentType(DesktopPlaces());
      ShowMessageBox(this, wxString::FromUTF8(RegistrationReport(result)), result.ok ? "Information" : "Error",
                     wxOK | (result.ok ? wxICON_INFORMATION : wxICON_ERROR));
    });
    g->Add(file, 0, wxEXPAND | wxALL, 6);
    general->SetSizer(g);

    // Undo
    auto* undo = new wxPanel(tabs);
    auto* u = new wxStaticBoxSizer(wxVERTICAL, undo, "Undo");
    notify_ = new wxCheckBox(u->GetStaticBox(), wxID_ANY, "&Notify when the history has cleared");
    notify_->SetValue(f.undoNotification);
    u->Add(notify_, 0, wxALL, 8);
    // The limits repeat those in StoreOptions; change both together, or a value accepted here will
    // be altered on OK.
    undoSize_ = std::make_unique<NumberField>(u->GetStaticBox(), u, "Undo &Buffer Size", "kilobytes",
                                              f.undoKilobytes, 1, 1023, 7);
    auto* us = new wxBoxSizer(wxVERTICAL);
    us->Add(u, 0, wxEXPAND | wxALL, 6);
    undo->SetSizer(us);

    // Bookmarks
    auto* marks = new wxPanel(tabs);
    auto* b = new wxStaticBoxSizer(wxVERTICAL, marks, "Bookmarks");
    useFiles_ = new wxCheckBox(b->GetStaticBox(), wxID_ANY, "&Use Bookmark Files");
    useFiles_->SetValue(f.bookmarkFile);
    b->Add(useFiles_, 0, wxALL, 8);
    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    folder_ = new wxTextCtrl(b->GetStaticBox(), wxID_ANY, Wx(f.bookmarkFolder), wxDefaultPosition,
                             wxSize(260, -1));
    // The same limit at which StoreOptions cuts the folder, so typed text is not shortened there.
    folder_->SetMaxLength(dialogs::kMaxFolderPath);
    browse_ = new wxBitmapButton(b->GetStaticBox(), wxID_ANY, Picture("browse"));
    browse_->SetToolTip("Browse");
    pathRow->Add(folder_, 1, wxALIGN_CENTER_VERTICAL);
    pathRow->Add(browse_, 0, wxLEFT, 4);
    b->Add(pathRow, 0, wxEXPAND | wxALL, 8);
    auto* bs = new wxBoxSizer(wxVERTICAL);
    bs->Add(b, 0, wxEXPAND | wxALL, 6);
    marks->SetSizer(bs);
    // Has to follow the creation of the check box, the field and the button, since it uses the
    // three pointers.
    EnableFolder();

    // DataTip
    auto* tip = new wxPanel(tabs);
    auto* t = new wxStaticBoxSizer(wxVERTICAL, tip, "DataTip Fields");
    // Two columns, with gaps of 4 between rows and 12 between columns; seven boxes take four rows.
    auto* boxes = new wxGridSizer(2, 4, 12);
    // Index i means the same box in kDataTipBoxes, tipBoxes_ and the fields' dataTip, here and in
    // Store. Another entry in the table needs both arrays enlarged.
    for (size_t i = 0; i < dialogs::kDataTipBoxes.size(); ++i) {
      tipBoxes_[i] = new wxCheckBox(t->GetStaticBox(), wxID_ANY, dialogs::kDataTipBoxes[i].label);
      tipBoxes_[i]->SetValue(f.dataTip[i]);
      boxes->Add(tipBoxes_[i]);
    }
    t->Add(boxes, 0, wxALL, 6);
    indicator_ = new wxChoice(t->GetStaticBox(), wxID_ANY);
    for (const std::string& text : dialogs::IndicatorTexts()) indicator_->Append(Wx(text));
    // LoadOptions can deliver 3, for which the list has no entry; the first one is shown then.
    indicator_->SetSelection(f.cursorPosIndicator <= 2 ? f.cursorPosIndicator : 0);
    AddLabelled(t->GetStaticBox(), t, "&Cursor Position Indicator", indicator_);
    auto* ts = new wxBoxSizer(wxVERTICAL);
    ts->Add(t, 0, wxEXPAND | wxALL, 6);
    tip->SetSizer(ts);

    // SetImageList leaves ownership with the caller, where AssignImageList would make the notebook
    // delete the list. It is set before the pages that refer to its images.
    tabs->SetImageList(DialogImageList());
    // Without a list the pages get -1, meaning no image.
    const bool images = DialogImageList() != nullptr;
    tabs->AddPage(general, Wx(dialogs::DialogString(62155)), false, images ? kImageGeneral : -1);
    tabs->AddPage(undo, Wx(dialogs::DialogString(62156)), false, images ? kImageUndo : -1);
    tabs->AddPage(marks, Wx(dialogs::DialogString(62157)), false, images ? kImageBookmarks : -1);
    tabs->AddPage(tip, Wx(dialogs::DialogString(62158)), false, images ? kImageDataTip : -1);
    top->Add(tabs, 1, wxEXPAND | wxALL, 6);
    top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(top);
    // Fitting gives the smallest size that holds the pages; this widens it to at least 540 and
    // keeps the height.
    SetSize(wxSize(std::max(GetSize().x, 540), GetSize().y));

    useFiles_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { EnableFolder(); });
    browse_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      std::string path;
      // The length check, which may show its message, runs only after a folder was chosen. A
      // refused path leaves the field as it was.
      if (RunFolderDialog(this, path) && dialogs::AcceptBrowsedFolder(path)) folder_->SetValue(Wx(path));
    });
    // The handler does not call Skip, so the standard OK handling does not run and Store has to
    // end the dialog itself.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Store(); }, wxID_OK);
  }

 private:
  // Disabling keeps the folder text, and Store still saves it, so it is there when bookmark files
  // are turned on again.
  void EnableFolder() {
    folder_->Enable(useFiles_->GetValue());
    browse_->Enable(useFiles_->GetValue());
  }

  // Passes the texts on unchecked, because StoreOptions applies the limits. Its notice about a
  // changed undo size therefore appears while this dialog is still open.
  void Store() {
    dialogs::OptionsFields f;
    f.enablePasteText = pasteText_->GetValue();
    f.showClipboardWizard = wizard_->GetValue();
    f.recentFiles = recent_->Text();
    f.undoNotification = notify_->GetValue();
    f.undoKilobytes = undoSize_->Text();
    f.bookmarkFile = useFiles_->GetValue();
    f.bookmarkFolder = Std(folder_->GetValue());
    for (size_t i = 0; i < tipBoxes_.size(); ++i) f.dataTip[i] = tipBoxes_[i]->GetValue();
    // With nothing selected GetSelection returns -1, which becomes the first entry.
    f.cursorPosIndicator = std::max(indicator_->GetSelection(), 0);
    dialogs::StoreOptions(f, AppState().settings);
    EndModal(wxID_OK);
  }

  // The plain pointers here refer to controls owned by the window tree and must not be deleted.
  wxCheckBox* pasteText_;
  wxCheckBox* wizard_;
  // NumberField is not a window, so no parent deletes it; the unique_ptr does.
  std::unique_ptr<NumberField> recent_;
  wxCheckBox* notify_;
  std::unique_ptr<NumberField> undoSize_;
  wxCheckBox* useFiles_;
  wxTextCtrl* folder_;
  wxBitmapButton* browse_;
  std::array<wxCheckBox*, 7> tipBoxes_{};
  wxChoice* indicator_;
};

}  // namespace

// Blocks until the dialog closes. The result is not needed, because Store has already written the
// settings by then.
void ShowOptionsDialog(wxWindow* parent) {
  OptionsDialog dialog(parent);
  dialog.ShowModal();
}

}  // namespace dravent::ui
