// Select folder: a one-level folder tree with a drive list; walking never
// changes the process's current directory. The dialog can be resized; the
// path display follows its width and keeps the end of the path in sight.
#include "binary_editor/ui/dialogs/folder_dialog.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/imaglist.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include "binary_editor/ui/art.h"
#include "binary_editor/ui/dialogs/dialog_common.h"
#include "binary_editor/ui/dialogs/logic/properties_logic.h"

namespace dravent::ui {

namespace {

class FolderDialog : public wxDialog {
 public:
  explicit FolderDialog(wxWindow* parent)
      : wxDialog(parent, wxID_ANY, "Select folder", wxDefaultPosition, wxDefaultSize,
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
        timer_(this) {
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
    auto* foldersLabel = new wxStaticText(this, wxID_ANY, "&Folders:");
    NameControl(foldersLabel, tree_);
    top->Add(foldersLabel, 0, wxLEFT | wxRIGHT | wxTOP, 8);
    top->Add(tree_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 4);
    drivesChoice_ = new wxChoice(this, wxID_ANY);
    for (const auto& drive : drives_) drivesChoice_->Append(Wx(drive.label));
    drivesChoice_->SetSelection(0);
    AddLabelled(this, top, "&Drives:", drivesChoice_);
    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    pathRow->Add(new wxStaticText(this, wxID_ANY, "Path:"), 0, wxRIGHT, 6);
    path_ = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    // Wide enough at first for a path of the length the display allows.
    path_->SetMinSize(wxSize(path_->GetTextExtent(wxString('n', kPathLimit + 3)).x, -1));
    pathRow->Add(path_, 1);
    top->Add(pathRow, 0, wxEXPAND | wxALL, 8);
    top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(top);
    // Once shown at that size, it can be made smaller: the display then
    // shortens the path further. (A smaller minimum set before showing
    // would be taken as the size to show.)
    CallAfter([this] {
      path_->SetMinSize(wxSize(80, -1));
      tree_->SetMinSize(wxSize(160, 100));
      SetMinSize(GetSizer()->ComputeFittingWindowSize(this));
    });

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
    path_->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
      ShowChosen();
      e.Skip();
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
  static constexpr size_t kPathLimit = 45, kPathTail = 42;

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
    ShowChosen();
  }

  // The chosen path as wide as the display allows.
  void ShowChosen() {
    const int width = path_->GetClientSize().x;
    const wxString text = Wx(dialogs::FitPath(chosen_, kPathLimit, kPathTail, [&](const std::string& s) {
      return path_->GetTextExtent(Wx(s)).x <= width;
    }));
    if (text != path_->GetLabelText()) path_->SetLabelText(text);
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

}  // namespace dravent::ui
