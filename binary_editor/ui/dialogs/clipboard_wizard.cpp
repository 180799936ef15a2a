// Clipboard Content Wizard: lists the data formats on the clipboard with
// their sizes and pastes the chosen one's raw bytes at the caret or over the
// whole document. The formats and their bytes come from clipboard_formats.h.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/utils.h>
#include <wx/panel.h>
#include <wx/imaglist.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>

#include "binary_editor/dravent_app.h"
#include "binary_editor/dravent_doc.h"
#include "binary_editor/ui/art.h"
#include "binary_editor/ui/clipboard_formats.h"
#include "binary_editor/ui/dialog_hooks.h"
#include "binary_editor/ui/dialogs/dialog_common.h"
#include "binary_editor/ui/dialogs/logic/caret.h"
#include "binary_editor/ui/dialogs/logic/dialog_strings.h"
#include "binary_editor/ui/dialogs/logic/wizard_logic.h"
#include "binary_editor/ui/view_access.h"

namespace dravent::ui {

namespace {

// Reads the clipboard once into a vector kept in step with the entries of a drop-down, so that one
// index picks both the text shown and the bytes to paste. The constructor builds all the controls
// first and then fills the list, ending either with the first format shown or with a message and a
// disabled OK button. Pressing OK asks for confirmation, selects the whole document if that was
// chosen, and pastes through the view. A format that gave no bytes stays in the list, but choosing
// it pastes nothing.
struct Listed {
  std::vector<uint8_t> bytes;
  bool readable;
  std::string info;
};

class ClipboardWizard : public wxDialog {
 public:
  ClipboardWizard(wxWindow* parent, DraventViewAccess& view)
      : wxDialog(parent, wxID_ANY, "Clipboard Content Wizard"), view_(view) {
    const CaretPosition c = view.GetCaretPosition();
    const int offset = dialogs::OnData({c.offset, c.nibble, c.pane}) ? c.offset : 0;

    auto* top = new wxBoxSizer(wxVERTICAL);
    tabs_ = new wxNotebook(this, wxID_ANY);
    auto* content = new wxPanel(tabs_);
    auto* cs = new wxBoxSizer(wxVERTICAL);
    formats_ = new wxChoice(content, wxID_ANY);
    // The label is created after the choice but added to the sizer before it, so it still stands
    // above; NameControl ties the mnemonic to the choice whatever the order of creation.
    formatsLabel_ = new wxStaticText(content, wxID_ANY, "&Available data types");
    NameControl(formatsLabel_, formats_);
    cs->Add(formatsLabel_, 0, wxLEFT | wxTOP, 8);
    cs->Add(formats_, 0, wxEXPAND | wxALL, 6);
    // The text is still empty when SetSizerAndFit measures the dialog, so the explicit size
    // reserves room for what ListFormats puts in later.
    info_ = new wxStaticText(content, wxID_ANY, "", wxDefaultPosition, wxSize(380, 170));
    cs->Add(info_, 1, wxEXPAND | wxALL, 8);
    content->SetSizer(cs);
    location_ = new wxPanel(tabs_);
    auto* ls = new wxBoxSizer(wxVERTICAL);
    ls->Add(new wxStaticText(location_, wxID_ANY,
                             "What do you want to do with the selected datatype of Clipboard?"),
            0, wxALL, 8);
    const std::string where = dialogs::FormatByIndicator(offset, "0x%08X");
    // wxRB_GROUP starts the group and entire_ joins it by lacking the flag, so exactly one of the
    // two can be on.
    atCaret_ = new wxRadioButton(location_, wxID_ANY,
                                 Wx(FormatMessageText(dialogs::DialogString(62006), where)),
                                 wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    entire_ = new wxRadioButton(location_, wxID_ANY, "Paste data to the &entire document");
    doNotShow_ = new wxCheckBox(location_, wxID_ANY, "&Do not display this Wizard again");
    ls->Add(atCaret_, 0, wxALL, 6);
    ls->Add(entire_, 0, wxALL, 6);
    ls->Add(doNotShow_, 0, wxALL, 10);
    location_->SetSizer(ls);
    tabs_->SetImageList(DialogImageList());
    const bool images = DialogImageList() != nullptr;
    tabs_->AddPage(content, "Content Info   ", false, images ? kImageContent : -1);
    tabs_->AddPage(location_, "Location   ", false, images ? kImageLocation : -1);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(new wxStaticBitmap(this, wxID_ANY, Picture("wizard_clipboard")), 0, wxALL, 6);
    body->Add(tabs_, 1, wxEXPAND | wxALL, 6);
    top->Add(body, 1, wxEXPAND);
    top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(top);
    atCaret_->SetValue(true);
    // Must come after the layout, because on failure it removes a page and looks up the OK button
    // by its id.
    ListFormats();

    formats_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowInfo(); });
    // The event is not skipped, so wxDialog's own OK handling never runs and Ok alone decides
    // whether the dialog closes.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Ok(); }, wxID_OK);
  }

 private:
  void Unavailable(int textId) {
    // Page 1 is the location page, added second. RemovePage does not destroy it, so the pointers
    // to its controls stay valid, but it has to be hidden separately.
    tabs_->RemovePage(1);
    location_->Hide();
    formats_->Hide();
    formatsLabel_->Hide();
    if (wxWindow* ok = FindWindow(wxID_OK)) ok->Disable();
    info_->SetLabel(Wx(dialogs::DialogString(textId)));
    info_->Wrap(380);
  }

  void ListFormats() {
    const std::string owner = dialogs::DialogString(62009);  // the toolkit does not name the owner
    std::vector<ClipboardBlock> blocks;
    if (!ReadClipboardBlocks(blocks)) {
      Unavailable(62007);
      return;
    }
    for (ClipboardBlock& block : blocks) {
      const std::string entry = dialogs::ClipboardListEntry(block.number);
      // A format offered without bytes has no length to tell: blank.
      const std::string length =
          block.readable ? dialogs::ClipboardLengthText(static_cast<long long>(block.bytes.size())) : "";
      formats_->Append(Wx(entry));
      // Each block adds one entry to the choice and one here, so both share the same index. The
      // move comes last because the length above is taken from block.bytes.
      listed_.push_back({std::move(block.bytes), block.readable,
                         dialogs::ClipboardFormatInfo(entry, length, owner)});
    }
    if (listed_.empty()) {
      Unavailable(62008);
      return;
    }
    // Selecting in code sends no wxEVT_CHOICE, so ShowInfo has to be called by hand.
    formats_->SetSelection(0);
    ShowInfo();
  }

  void ShowInfo() {
    const int n = formats_->GetSelection();
    info_->SetLabel(n >= 0 ? Wx(listed_[n].info) : wxString());
  }

  void Ok() {
    const int n = formats_->GetSelection();
    if (n < 0 || n >= static_cast<int>(listed_.size())) return;
    // A false answer leaves the dialog open with its choices unchanged.
    if (!dialogs::ClipboardWizardConfirm(doNotShow_->GetValue(), entire_->GetValue())) return;
    // The two paste options differ only in this selection; PasteBytes is called the same way for
    // both.
    if (entire_->GetValue()) view_.SetSelection(0, view_.Document().GetSize());
    if (listed_[n].readable)
      view_.PasteBytes(listed_[n].bytes);
    else
      wxBell();  // offered, but it gave no bytes
    view_.Redraw();
    EndModal(wxID_OK);
  }

  DraventViewAccess& view_;
  // Filled once when the dialog opens, so the paste uses the bytes read then, even if the
  // clipboard changes meanwhile.
  std::vector<Listed> listed_;
  wxNotebook* tabs_;
  wxPanel* location_;
  wxChoice* formats_;
  wxStaticText* formatsLabel_;
  wxStaticText* info_;
  wxRadioButton* atCaret_;
  wxRadioButton* entire_;
  wxCheckBox* doNotShow_;
};

}  // namespace

void ShowClipboardWizard(wxWindow* parent, DraventViewAccess& view) {
  ClipboardWizard wizard(parent, view);
  wizard.ShowModal();
}

}  // namespace dravent::ui
