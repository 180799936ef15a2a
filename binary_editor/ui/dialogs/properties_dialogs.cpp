// Document Properties: file, size, time, undo history, bookmarks, selection
// and the read-only switch.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/panel.h>

#include "binary_editor/dravent_doc.h"
#include "binary_editor/ui/art.h"
#include "binary_editor/ui/dialog_hooks.h"
#include "binary_editor/ui/dialogs/dialog_common.h"
#include "binary_editor/ui/dialogs/logic/dialog_strings.h"
#include "binary_editor/ui/dialogs/logic/properties_logic.h"
#include "binary_editor/ui/view_access.h"

namespace dravent::ui {

namespace {

// Label / sunken value rows on a page.
wxFlexGridSizer* ValueGrid(wxWindow* page, std::initializer_list<std::pair<const char*, std::string>> rows) {
  // Two columns with gaps of 6 pixels between rows and 10 between columns; column 1, the values,
  // takes the spare width.
  auto* grid = new wxFlexGridSizer(2, 6, 10);
  grid->AddGrowableCol(1);
  for (const auto& [label, value] : rows) {
    grid->Add(new wxStaticText(page, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    // wxST_NO_AUTORESIZE keeps each sunken box at its laid-out width, so a long file name does not
    // stretch its row.
    grid->Add(new wxStaticText(page, wxID_ANY, Wx(value), wxDefaultPosition, wxSize(230, -1),
                               wxBORDER_SUNKEN | wxST_NO_AUTORESIZE),
              1, wxEXPAND);
  }
  return grid;
}

// Shows a snapshot of the document's properties and writes back one of them, the read-only flag,
// when OK is pressed. The texts are fetched once in the constructor and are not refreshed while
// the dialog is open.
class PropertiesDialog : public wxDialog {
 public:
  PropertiesDialog(wxWindow* parent, DraventViewAccess& view)
      : wxDialog(parent, wxID_ANY, "Document Properties"), doc_(view.Document()) {
    const dialogs::PropertiesTexts p = dialogs::DocumentProperties(doc_);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* tabs = new wxNotebook(this, wxID_ANY);
    auto* document = new wxPanel(tabs);
    auto* d = new wxBoxSizer(wxVERTICAL);
    d->Add(ValueGrid(document, {{"Document File", p.file},
                                {"Last Modified", p.modified},
                                {"File Size", p.size},
                                {"Undo History", p.undo},
                                {"Bookmarks", p.bookmarks}}),
           0, wxEXPAND | wxALL, 10);
    readOnly_ = new wxCheckBox(document, wxID_ANY, "Protected  (Read-only)");
    readOnly_->SetValue(p.readOnly);
    d->Add(readOnly_, 0, wxALL, 10);
    document->SetSizer(d);
    tabs->SetImageList(DialogImageList());
    // Without an image list the pages get image index -1, which wx takes as "no image".
    const bool images = DialogImageList() != nullptr;
    tabs->AddPage(document, "Document  ", false, images ? kImageDocument : -1);
    // The second page exists just when there is a selection, so the notebook has one or two pages.
    if (p.hasSelection) {
      auto* selection = new wxPanel(tabs);
      auto* s = new wxBoxSizer(wxVERTICAL);
      s->Add(ValueGrid(selection, {{"Selection Begin", p.selectionBegin},
                                   {"Selection End", p.selectionEnd},
                                   {"Selection Length", p.selectionLength}}),
             0, wxEXPAND | wxALL, 10);
      selection->SetSizer(s);
      tabs->AddPage(selection, "Selection  ", false, images ? kImageSelection : -1);
    }
    top->Add(tabs, 1, wxEXPAND | wxALL, 6);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    top->Add(ok, 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizerAndFit(top);
    CancelOnEscape(this);
    // The flag reaches the document here and nowhere else in the dialog, so closing it another way
    // leaves the document as it was. The event is not skipped, hence the explicit EndModal.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      doc_.SetReadOnly(readOnly_->GetValue() ? 1 : 0);
      EndModal(wxID_OK);
    }, wxID_OK);
  }

 private:
  // Held by reference: the view's document has to outlive the modal loop.
  CDraventDoc& doc_;
  wxCheckBox* readOnly_;
};

}  // namespace

void ShowPropertiesDialog(wxWindow* parent, DraventViewAccess& view) {
  PropertiesDialog dialog(parent, view);
  dialog.ShowModal();
  // Runs however the dialog was closed, so a changed read-only state shows in the view at once.
  view.Redraw();
}

}  // namespace dravent::ui
