// Source Text Wizard: the selected bytes as a list of numbers for program
// source, previewed and put on the clipboard as text.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dcbuffer.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valtext.h>

#include "binary_editor/dravent_app.h"
#include "binary_editor/dravent_doc.h"
#include "binary_editor/ui/art.h"
#include "binary_editor/ui/dialog_hooks.h"
#include "binary_editor/ui/dialogs/dialog_common.h"
#include "binary_editor/ui/dialogs/logic/dialog_strings.h"
#include "binary_editor/ui/dialogs/logic/options_logic.h"
#include "binary_editor/ui/dialogs/logic/wizard_logic.h"
#include "binary_editor/ui/view_access.h"

namespace dravent::ui {

namespace {

// Draws the generated text in a framed white box, line by line from the top. There is no
// scrolling: lines below the bottom edge are not drawn, and long ones are cut at the frame.
class Preview : public wxPanel {
 public:
  explicit Preview(wxWindow* parent) : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(600, 150)) {
    // wxAutoBufferedPaintDC requires this style; the paint handler then fills the whole background
    // itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxAutoBufferedPaintDC dc(this);
      const wxSize size = GetClientSize();
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      dc.SetPen(*wxBLACK_PEN);
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      dc.DrawRectangle(0, 0, size.x, size.y);
      // Leaves the one-pixel frame outside the clipping area, so text cannot overwrite it.
      dc.SetClippingRegion(1, 1, size.x - 2, size.y - 2);
      dc.SetFont(wxFont(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE)));
      dc.SetTextForeground(*wxBLACK);
      int y = 2;
      const int h = dc.GetCharHeight();
      size_t start = 0;
      // Text "1,2\r\n3" has 6 characters: the first pass draws "1,2" and sets start to 5, the
      // second finds no line end, draws "3" and sets start to 8, which ends the loop. The start
      // test also keeps substr from throwing past the end.
      while (start <= text_.size() && y < size.y) {
        size_t end = text_.find("\r\n", start);
        if (end == std::string::npos) end = text_.size();
        dc.DrawText(Wx(text_.substr(start, end - start)), 3, y);
        y += h;
        start = end + 2;
      }
    });
  }
  void SetText(const std::string& text) {
    text_ = text;
    Refresh();
  }

 private:
  std::string text_;
};

// Turns the selection into source text on each change of a control and copies the latest result on
// OK. Each control's handler ends in Generate, which refreshes text_ and the preview together, so
// the clipboard gets what the preview was given.
class SourceTextWizard : public wxDialog {
 public:
  SourceTextWizard(wxWindow* parent, DraventViewAccess& view)
      : wxDialog(parent, wxID_ANY, "Source Text Wizard"), doc_(view.Document()) {
    // The settings of the last OK fill the fields. They hold no number format, which is why
    // decimal is chosen anew each time the wizard opens.
    const dialogs::SourceTextSettings& kept = dialogs::SourceTextMemory();
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    decimal_ = new wxRadioButton(this, wxID_ANY, "&Decimal format", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    hex_ = new wxRadioButton(this, wxID_ANY, "&Hexadecimal format");
    left->Add(decimal_, 0, wxALL, 4);
    left->Add(hex_, 0, wxALL, 4);
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    prefixLabel_ = new wxStaticText(this, wxID_ANY, "Hexadecimal &prefix");
    prefix_ = new wxTextCtrl(this, wxID_ANY, Wx(kept.prefix));
    prefix_->SetMaxLength(4);
    postfixLabel_ = new wxStaticText(this, wxID_ANY, "Hexadecimal p&ostfix");
    postfix_ = new wxTextCtrl(this, wxID_ANY, Wx(kept.postfix));
    postfix_->SetMaxLength(4);
    separator_ = new wxTextCtrl(this, wxID_ANY, Wx(kept.separator));
    separator_->SetMaxLength(2);
    auto* rowBox = new wxBoxSizer(wxHORIZONTAL);
    perRow_ = new wxTextCtrl(this, wxID_ANY, Wx(kept.bytesPerRow), wxDefaultPosition, wxSize(60, -1), 0,
                             DigitsValidator());
    perRow_->SetMaxLength(3);
    auto* spin = new wxSpinButton(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    // The button's own position is never read; just its up and down events count. The wide range
    // keeps it from reaching an end, where an arrow would stop sending events.
    spin->SetRange(-1000000, 1000000);
    rowBox->Add(perRow_);
    rowBox->Add(spin);
    auto* separatorLabel = new wxStaticText(this, wxID_ANY, "Data &separator");
    auto* perRowLabel = new wxStaticText(this, wxID_ANY, "&Number of bytes in each row");
    NameControl(prefixLabel_, prefix_);
    NameControl(postfixLabel_, postfix_);
    NameControl(separatorLabel, separator_);
    NameControl(perRowLabel, perRow_);
    grid->Add(prefixLabel_, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(prefix_);
    grid->Add(postfixLabel_, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(postfix_);
    grid->Add(separatorLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(separator_);
    grid->Add(perRowLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(rowBox);
    left->Add(grid, 0, wxALL, 6);
    align_ = new wxCheckBox(this, wxID_ANY, "&Align Data");
    align_->SetValue(kept.align);
    left->Add(align_, 0, wxALL, 6);
    row->Add(left, 0, wxALL, 4);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
    row->Add(buttons, 0, wxALL, 4);
    top->Add(row);
    top->Add(new wxStaticText(this, wxID_ANY, "Preview"), 0, wxLEFT | wxTOP, 8);
    preview_ = new Preview(this);
    top->Add(preview_, 1, wxEXPAND | wxALL, 8);
    auto* whole = new wxBoxSizer(wxHORIZONTAL);
    whole->Add(new wxStaticBitmap(this, wxID_ANY, Picture("wizard_source")), 0, wxALL, 8);
    whole->Add(top, 1, wxEXPAND);
    SetSizerAndFit(whole);

    decimal_->SetValue(true);
    EnableHex();
    // Bound after the fields are filled and the hexadecimal ones enabled or greyed, so later edits
    // alone regenerate the text.
    for (wxTextCtrl* edit : {prefix_, postfix_, separator_, perRow_})
      edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Generate(); });
    decimal_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { EnableHex(); Generate(); });
    hex_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { EnableHex(); Generate(); });
    align_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { Generate(); });
    spin->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { StepRow(1); });
    spin->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { StepRow(-1); });
    // Leaving the field passes its text through the same limiting as the arrows, with a step of 0.
    // Skip lets the control finish its own focus handling.
    perRow_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
      StepRow(0);
      e.Skip();
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Ok(); }, wxID_OK);
    ready_ = true;
  }

  // False when the selection cannot be read (the wizard then closes).
  bool Generate() {
    // Until the constructor has finished, a call reports success without touching the document.
    if (!ready_) return true;
    std::vector<uint8_t> bytes;
    if (!dialogs::ReadSelection(doc_, bytes)) {
      // The first call comes before ShowModal, when there is no modal loop to end; the false
      // result then stops the caller. Later calls close the running dialog themselves.
      if (IsModal()) EndModal(wxID_CANCEL);
      return false;
    }
    wxBusyCursor wait;
    text_ = dialogs::GenerateSourceText(bytes, hex_->GetValue(), Current());
    preview_->SetText(text_);
    return true;
  }

 private:
  // Takes the fields as typed, the row length still as text; the number format is passed to the
  // generator separately.
  dialogs::SourceTextSettings Current() const {
    return {Std(prefix_->GetValue()), Std(postfix_->GetValue()), Std(separator_->GetValue()),
            Std(perRow_->GetValue()), align_->GetValue()};
  }

  // Prefix and postfix apply to hexadecimal numbers, so their labels and fields are greyed in
  // decimal format. Their contents stay and are used again on switching back.
  void EnableHex() {
    const bool hex = hex_->GetValue();
    for (wxWindow* w : std::initializer_list<wxWindow*>{prefixLabel_, prefix_, postfixLabel_, postfix_}) w->Enable(hex);
  }

  void StepRow(int step) {
    // ChangeValue sends no wxEVT_TEXT, unlike SetValue, so the text is generated once, by the call
    // below.
    perRow_->ChangeValue(Wx(dialogs::LimitNumberText(Std(perRow_->GetValue()), 1, 128, step, 3)));
    Generate();
  }

  // Puts text_ on the clipboard and beeps on failure, whether the clipboard would not open or
  // refused the data.
  bool Copy() {
    if (!wxTheClipboard->Open()) {
      wxBell();
      return false;
    }
    // The clipboard takes ownership of the data object, so it is not deleted here.
    const bool ok = wxTheClipboard->SetData(new wxTextDataObject(Wx(text_)));
    // Asks the system to keep the text available after the program ends.
    wxTheClipboard->Flush();
    wxTheClipboard->Close();
    if (!ok) wxBell();
    return ok;
  }

  void Ok() {
    // Stored before copying, so the settings are remembered even if the clipboard fails. Cancel
    // does not come through here and leaves the earlier ones.
    dialogs::SourceTextMemory() = Current();
    // A failed copy is tried once more. If that fails too, a message appears and the wizard stays
    // open for another attempt.
    if (!Copy() && !Copy()) {
      dialogs::ShowDialogMessage(62174, 62066, kMbIconStop);
      return;
    }
    EndModal(wxID_OK);
  }

  CDraventDoc& doc_;
  // Set as the constructor's last step; holds Generate back while the controls are being built.
  bool ready_ = false;
  std::string text_;
  wxRadioButton* decimal_;
  wxRadioButton* hex_;
  wxStaticText* prefixLabel_;
  wxTextCtrl* prefix_;
  wxStaticText* postfixLabel_;
  wxTextCtrl* postfix_;
  wxTextCtrl* separator_;
  wxTextCtrl* perRow_;
  wxCheckBox* align_;
  Preview* preview_;
};

}  // namespace

void ShowSourceTextWizard(wxWindow* parent, DraventViewAccess& view) {
  if (!dialogs::SourceTextCanOpen(view.Document())) return;
  SourceTextWizard wizard(parent, view);
  // The text is generated once before showing: this fills the preview, and an unreadable selection
  // means the wizard never appears.
  if (!wizard.Generate()) return;
  wizard.ShowModal();
}

}  // namespace dravent::ui
