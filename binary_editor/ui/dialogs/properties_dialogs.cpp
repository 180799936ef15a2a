// Document Properties (file, size, time, undo history, bookmarks, selection
// and the read-only switch) and Select folder (a one-level folder tree with
// a drive list; walking never changes the process's current directory).
#include <unistd.h>

#include <fstream>
#include <iterator>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/imaglist.h>
#include <wx/treectrl.h>

#include "binary_editor/dravent_doc.h"
#include "binary_editor/ui/art.h"
#include "binary_editor/ui/dialog_hooks.h"
#include "binary_editor/ui/dialogs/dialog_common.h"
#include "binary_editor/ui/dialogs/folder_dialog.h"
#include "binary_editor/ui/dialogs/logic/dialog_strings.h"
#include "binary_editor/ui/dialogs/logic/properties_logic.h"
#include "binary_editor/ui/view_access.h"

namespace dravent::ui {

namespace {

// Label / sunken value rows on a page.
wxFlexGridSizer* ValueGrid(wxWindow* page, std::initializer_list<std::pair<const char*, std::string>> rows) {
  auto* grid = new wxFlexGridSizer(2, 6, 10);
  grid->AddGrowableCol(1);
  for (const auto& [label, value] : rows) {
    grid->Add(new wxStaticText(page, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(page, wxID_ANY, Wx(value), wxDefaultPosition, wxSize(230, -1),
                               wxBORDER_SUNKEN | wxST_NO_AUTORESIZE),
              1, wxEXPAND);
  }
  return grid;
}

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
    const bool images = DialogImageList() != nullptr;
    tabs->AddPage(document, "Document  ", false, images ? kImageDocument : -1);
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
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      doc_.SetReadOnly(readOnly_->GetValue() ? 1 : 0);
      EndModal(wxID_OK);
    }, wxID_OK);
  }

 private:
  CDraventDoc& doc_;
  wxCheckBox* readOnly_;
};

class FolderDialog : public wxDialog {
 public:
  explicit FolderDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Select folder"), timer_(this) {
    char cwd[4096];
    folder_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
    std::ifstream mounts("/proc/mounts");
    drives_ = dialogs::FolderDrives(
        std::string(std::istreambuf_iterator<char>(mounts), std::istreambuf_iterator<char>()));

    auto* top = new wxBoxSizer(wxVERTICAL);
    tree_ = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(300, 220),
                           wxTR_HIDE_ROOT | wxTR_NO_LINES | wxTR_SINGLE | wxTR_NO_BUTTONS | wxBORDER_SUNKEN);
    // The parent folder ".." and the folders have their own pictures.
    folderImages_.Add(Picture("folder_up"));
    folderImages_.Add(Picture("folder"));
    tree_->SetImageList(&folderImages_);
    AddLabelled(this, top, "&Folders:", tree_);
    drivesChoice_ = new wxChoice(this, wxID_ANY);
    for (const auto& drive : drives_) drivesChoice_->Append(Wx(drive.label));
    drivesChoice_->SetSelection(0);
    AddLabelled(this, top, "&Drives:", drivesChoice_);
    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    pathRow->Add(new wxStaticText(this, wxID_ANY, "Path:"), 0, wxRIGHT, 6);
    path_ = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxSize(300, -1), wxST_NO_AUTORESIZE);
    pathRow->Add(path_, 1);
    top->Add(pathRow, 0, wxEXPAND | wxALL, 8);
    top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(top);

    tree_->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent& e) {
      if (!e.GetItem().IsOk() || e.GetItem() == tree_->GetRootItem()) return;
      folder_ = dialogs::EnterFolder(folder_, Std(tree_->GetItemText(e.GetItem())));
      pending_ = true;
    });
    tree_->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) {
      if (!pending_) ShowPath();
    });
    drivesChoice_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
      const int n = drivesChoice_->GetSelection();
      if (n >= 0) folder_ = drives_[n].root;
      pending_ = true;
    });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      if (!pending_) return;
      pending_ = false;
      FillTree();
    });
    FillTree();
    timer_.Start(50);
  }

  const std::string& Chosen() const { return chosen_; }

 private:
  void FillTree() {
    tree_->DeleteAllItems();
    const wxTreeItemId root = tree_->AddRoot("");
    for (const std::string& name : dialogs::FolderEntries(folder_))
      tree_->AppendItem(root, Wx(name), name == ".." ? 0 : 1);
    ShowPath();
  }

  void ShowPath() {
    const wxTreeItemId item = tree_->GetSelection();
    chosen_ = dialogs::ChosenPath(folder_, item.IsOk() ? Std(tree_->GetItemText(item)) : "");
    path_->SetLabel(Wx(dialogs::ShortenPath(chosen_, 45, 42)));
  }

  wxTimer timer_;
  wxImageList folderImages_{16, 16, true, 2};
  std::string folder_, chosen_;
  std::vector<dialogs::FolderDrive> drives_;
  bool pending_ = false;
  wxTreeCtrl* tree_;
  wxChoice* drivesChoice_;
  wxStaticText* path_;
};

}  // namespace

bool RunFolderDialog(wxWindow* parent, std::string& path) {
  FolderDialog dialog(parent);
  if (dialog.ShowModal() != wxID_OK) return false;
  path = dialog.Chosen();
  return true;
}

void ShowPropertiesDialog(wxWindow* parent, DraventViewAccess& view) {
  PropertiesDialog dialog(parent, view);
  dialog.ShowModal();
  view.Redraw();
}

}  // namespace dravent::ui
