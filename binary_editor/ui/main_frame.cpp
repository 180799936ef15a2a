#include "binary_editor/ui/main_frame.h"

#include <unistd.h>

#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/checkbox.h>
#include <wx/dnd.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/config.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "binary_editor/dravent_app.h"
#include "binary_editor/ui/child_frame.h"
#include "binary_editor/ui/command_ids.h"
#include "binary_editor/ui/dialog_hooks.h"
#include "binary_editor/ui/file_names.h"
#include "binary_editor/ui/hex_view.h"

namespace dravent::ui {

namespace {

MainFrame* g_mainFrame = nullptr;

// A 16 x 15 toolbar picture: a stock icon, else a short label.
wxBitmap ToolBitmap(const wxArtID& art, const char* label) {
  if (!art.empty()) {
    wxBitmap bitmap = wxArtProvider::GetBitmap(art, wxART_TOOLBAR, wxSize(16, 16));
    if (bitmap.IsOk()) return bitmap;
  }
  wxBitmap bitmap(16, 16);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxLIGHT_GREY_BRUSH);
  dc.Clear();
  dc.SetFont(wxFontInfo(7).Family(wxFONTFAMILY_SWISS).Bold());
  dc.SetTextForeground(*wxBLACK);
  const wxSize extent = dc.GetTextExtent(label);
  dc.DrawText(label, (16 - extent.x) / 2, (16 - extent.y) / 2);
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

struct ModeItem {
  int id;
  view::ModeCommand command;
};
constexpr ModeItem kModeItems[] = {
    {kCmdViewByte, view::ModeCommand::kByte},         {kCmdViewWord, view::ModeCommand::kWord},
    {kCmdViewDouble, view::ModeCommand::kDouble},     {kCmdViewLong, view::ModeCommand::kLong},
    {kCmdViewAscii, view::ModeCommand::kAsciiView},   {kCmdViewAsciiPane, view::ModeCommand::kAsciiPane},
    {kCmdViewKeepCursor, view::ModeCommand::kKeepCursor},
};

// Files dropped on the main window open as documents.
class FileDropTarget : public wxFileDropTarget {
 public:
  explicit FileDropTarget(MainFrame* frame) : frame_(frame) {}
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override {
    for (const wxString& file : files) frame_->OpenDocument(file);
    return true;
  }

 private:
  MainFrame* frame_;
};

// The Read-only box of the open dialog.
wxWindow* CreateReadOnlyBox(wxWindow* parent) {
  auto* box = new wxCheckBox(parent, wxID_ANY, "&Read only");
  box->SetValue(AppState().readOnlyChoice != 0);
  return box;
}

void ShowAboutDialog(wxWindow* parent) {
  wxString memory = "Unavailable";
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0)
    memory = wxString::Format("%llu KB", static_cast<unsigned long long>(pages) *
                                             static_cast<unsigned long long>(pageSize) / 1024);
  wxString disk = "Unavailable";
  wxDiskspaceSize_t total = 0, freeDisk = 0;
  if (wxGetDiskSpace(".", &total, &freeDisk))
    disk = wxString::Format("%lu KB Free on %s", static_cast<unsigned long>((freeDisk / 1024).GetValue()),
                            wxGetCwd());
  wxMessageBox("Dravent Version 2.0 Beta\n\nPhysical Memory Available: " + memory +
                   "\nDisk Space: " + disk,
               "About Dravent", wxOK | wxICON_INFORMATION, parent);
}

}  // namespace

MainFrame* TheMainFrame() { return g_mainFrame; }

MainFrame::MainFrame()
    : wxFrame(nullptr, wxID_ANY, "Dravent", wxDefaultPosition, wxSize(900, 640)),
      timer_(this),
      history_(static_cast<size_t>(std::clamp(AppState().settings.mruLen, 1, 9))) {
  g_mainFrame = this;
  SetDropTarget(new FileDropTarget(this));
  BuildMenus();
  auto* panel = new wxPanel(this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  toolbarRow_ = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(toolbarRow_, 0, wxEXPAND);
  panel_ = panel;
  BuildToolbar();
  notebook_ = new wxNotebook(panel, wxID_ANY);
  sizer->Add(notebook_, 1, wxEXPAND);
  panel->SetSizer(sizer);

  CreateStatusBar(6);
  const int widths[6] = {-1, 125, 35, 40, 40, 40};
  GetStatusBar()->SetStatusWidths(6, widths);
  SetStatusText("Ready", 0);

  const int bars = AppState().settings.toolbars;
  ShowBar(0, (bars & 4) != 0);
  ShowBar(1, (bars & 1) != 0);
  ShowBar(2, (bars & 2) != 0);
  GetStatusBar()->Show((bars & 8) != 0);

  wxAcceleratorEntry accels[] = {
      {wxACCEL_CTRL, WXK_INSERT, kCmdEditCopy},   {wxACCEL_SHIFT, WXK_INSERT, kCmdEditPaste},
      {wxACCEL_SHIFT, WXK_DELETE, kCmdEditCut},   {wxACCEL_ALT, WXK_BACK, kCmdEditUndo},
      {wxACCEL_NORMAL, WXK_F2, kCmdFileSave},     {wxACCEL_NORMAL, WXK_F3, kCmdFileOpen},
  };
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(accels)), accels));

  Bind(wxEVT_MENU, &MainFrame::OnCommand, this);
  Bind(wxEVT_TOOL, &MainFrame::OnCommand, this);
  Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateUi, this);
  Bind(wxEVT_TIMER, &MainFrame::OnTimer, this);
  Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
  notebook_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &MainFrame::OnPageChanged, this);
  timer_.Start(250);
}

MainFrame::~MainFrame() {
  timer_.Stop();
  g_mainFrame = nullptr;
}

void MainFrame::BuildMenus() {
  auto* file = new wxMenu;
  file->Append(kCmdFileNew, "&New\tCtrl+N");
  file->Append(kCmdFileOpen, "&Open...\tCtrl+O");
  file->Append(kCmdFileClose, "&Close");
  file->Append(kCmdFileSave, "&Save\tCtrl+S");
  file->Append(kCmdFileSaveAs, "Save &As...");
  file->AppendSeparator();
  file->Append(kCmdToolsProperties, "Propert&ies");
  file->AppendSeparator();
  file->Append(kCmdFilePrint, "&Print...\tCtrl+P");
  file->AppendSeparator();
  file->Append(kCmdAppExit, "E&xit");
  history_.UseMenu(file);

  auto* edit = new wxMenu;
  edit->Append(kCmdEditUndo, "&Undo\tCtrl+Z");
  edit->AppendSeparator();
  edit->Append(kCmdEditCut, "Cu&t\tCtrl+X");
  edit->Append(kCmdEditCopy, "&Copy\tCtrl+C");
  edit->Append(kCmdEditPaste, "&Paste\tCtrl+V");
  edit->Append(kCmdEditDelete, "&Delete\tCtrl+D");
  edit->Append(kCmdEditCopySource, "Copy a&s Source Text...\tCtrl+Y");
  edit->AppendSeparator();
  edit->Append(kCmdEditSelectAll, "Select &All\tCtrl+A");
  edit->AppendSeparator();
  edit->Append(kCmdEditFindReplace, "&Find/Replace...\tCtrl+F");
  edit->Append(kCmdEditJump, "&Jump to...\tCtrl+J");

  auto* viewMenu = new wxMenu;
  viewMenu->AppendCheckItem(kCmdViewToolbarGeneral, "&General Toolbar");
  viewMenu->AppendCheckItem(kCmdViewToolbarView, "&View Toolbar");
  viewMenu->AppendCheckItem(kCmdViewToolbarTools, "&Tools Toolbar");
  viewMenu->AppendCheckItem(kCmdViewStatusBar, "&Status Bar");
  viewMenu->AppendSeparator();
  viewMenu->AppendRadioItem(kCmdViewByte, "&Byte\tF8");
  viewMenu->AppendRadioItem(kCmdViewWord, "&Word\tF9");
  viewMenu->AppendRadioItem(kCmdViewDouble, "&Double\tF10");
  viewMenu->AppendRadioItem(kCmdViewLong, "&Long\tF11");
  viewMenu->AppendRadioItem(kCmdViewAscii, "&ASCII View\tF12");
  viewMenu->AppendSeparator();
  viewMenu->AppendCheckItem(kCmdViewAsciiPane, "ASCII &Pane\tF7");
  viewMenu->AppendCheckItem(kCmdViewKeepCursor, "&Keep Cursor in Pane");
  viewMenu->Append(kCmdViewBytesPerRow, "Bytes per &Row...");
  viewMenu->AppendSeparator();
  viewMenu->Append(kCmdViewSetDefault, "Set &Default");

  auto* insert = new wxMenu;
  insert->Append(kCmdInsertFile, "&File...");
  insert->Append(kCmdInsertBytes, "Insert &Bytes...");
  insert->Append(kCmdInsertSymbol, "Insert &Symbol...");

  auto* tools = new wxMenu;
  tools->Append(kCmdToolsBookmarks, "&Bookmarks...");
  tools->Append(kCmdToolsAddBookmark, "&Add Bookmark...\tCtrl+B");
  tools->AppendSeparator();
  tools->Append(kCmdToolsTruncate, "&Truncate file");
  tools->AppendSeparator();
  tools->Append(kCmdToolsClipboardWizard, "&Clipboard Wizard...");
  tools->AppendSeparator();
  tools->Append(kCmdToolsOptions, "&Options...");

  auto* window = new wxMenu;
  window->Append(kCmdWindowNext, "Ne&xt Pane\tF6");
  window->Append(kCmdWindowPrevious, "Pre&vious Pane\tShift+F6");

  auto* help = new wxMenu;
  help->Append(kCmdHelpTipOfTheDay, "&Tip of the Day...");
  help->AppendSeparator();
  help->Append(kCmdHelpAbout, "&About Dravent...");

  auto* bar = new wxMenuBar;
  bar->Append(file, "&File");
  bar->Append(edit, "&Edit");
  bar->Append(viewMenu, "&View");
  bar->Append(insert, "&Insert");
  bar->Append(tools, "&Tools");
  bar->Append(window, "&Window");
  bar->Append(help, "&Help");
  SetMenuBar(bar);
  // Drop-down items show the picture of the same command on the toolbars.
  const struct {
    int id;
    const char* art;
  } pictures[] = {
      {kCmdFileNew, wxART_NEW},     {kCmdFileOpen, wxART_FILE_OPEN}, {kCmdFileSave, wxART_FILE_SAVE},
      {kCmdFileSaveAs, wxART_FILE_SAVE_AS}, {kCmdFilePrint, wxART_PRINT}, {kCmdEditCut, wxART_CUT},
      {kCmdEditCopy, wxART_COPY},   {kCmdEditPaste, wxART_PASTE},    {kCmdEditUndo, wxART_UNDO},
      {kCmdEditDelete, wxART_DELETE}, {kCmdEditFindReplace, wxART_FIND},
      {kCmdEditJump, wxART_GOTO_LAST}, {kCmdToolsAddBookmark, wxART_ADD_BOOKMARK},
      {kCmdHelpTipOfTheDay, wxART_TIP}, {kCmdHelpAbout, wxART_INFORMATION}, {kCmdAppExit, wxART_QUIT},
  };
  for (const auto& p : pictures) {
    wxMenuItem* item = bar->FindItem(p.id);
    const wxBitmap bitmap = wxArtProvider::GetBitmap(p.art, wxART_MENU, wxSize(16, 16));
    if (item && bitmap.IsOk()) item->SetBitmap(bitmap);
  }
}

void MainFrame::BuildToolbar() {
  const long style = wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER;
  auto* general = new wxToolBar(panel_, kIdToolbarGeneral, wxDefaultPosition, wxDefaultSize, style);
  general->SetToolBitmapSize(wxSize(16, 16));
  general->AddTool(kCmdFileNew, "New", ToolBitmap(wxART_NEW, "N"), "New");
  general->AddTool(kCmdFileOpen, "Open", ToolBitmap(wxART_FILE_OPEN, "O"), "Open");
  general->AddTool(kCmdFileSave, "Save", ToolBitmap(wxART_FILE_SAVE, "S"), "Save");
  general->AddSeparator();
  general->AddTool(kCmdEditCut, "Cut", ToolBitmap(wxART_CUT, "X"), "Cut");
  general->AddTool(kCmdEditCopy, "Copy", ToolBitmap(wxART_COPY, "C"), "Copy");
  general->AddTool(kCmdEditPaste, "Paste", ToolBitmap(wxART_PASTE, "V"), "Paste");
  general->AddSeparator();
  general->AddTool(kCmdEditUndo, "Undo", ToolBitmap(wxART_UNDO, "U"), "Undo");
  general->AddTool(kCmdEditFindReplace, "Find/Replace", ToolBitmap(wxART_FIND, "F"), "Find/Replace");
  general->AddSeparator();
  combo_ = CreateBookmarkCombo(general, kIdBookmarkCombo);
  if (combo_ != nullptr) {
    general->AddControl(static_cast<wxControl*>(combo_));
    general->AddSeparator();
  }
  general->AddTool(kCmdFilePrint, "Print", ToolBitmap(wxART_PRINT, "P"), "Print");
  general->AddTool(kCmdHelpAbout, "About", ToolBitmap(wxART_INFORMATION, "?"), "About");
  general->Realize();

  auto* viewBar = new wxToolBar(panel_, kIdToolbarView, wxDefaultPosition, wxDefaultSize, style);
  viewBar->SetToolBitmapSize(wxSize(16, 16));
  viewBar->AddCheckTool(kCmdViewAsciiPane, "ASCII Pane", ToolBitmap({}, "AP"), wxNullBitmap, "ASCII Pane");
  viewBar->AddSeparator();
  viewBar->AddRadioTool(kCmdViewByte, "Byte", ToolBitmap({}, "8"), wxNullBitmap, "Byte");
  viewBar->AddRadioTool(kCmdViewWord, "Word", ToolBitmap({}, "16"), wxNullBitmap, "Word");
  viewBar->AddRadioTool(kCmdViewDouble, "Double", ToolBitmap({}, "32"), wxNullBitmap, "Double");
  viewBar->AddRadioTool(kCmdViewLong, "Long", ToolBitmap({}, "64"), wxNullBitmap, "Long");
  viewBar->AddRadioTool(kCmdViewAscii, "ASCII View", ToolBitmap({}, "A"), wxNullBitmap, "ASCII View");
  viewBar->AddSeparator();
  viewBar->AddCheckTool(kCmdViewKeepCursor, "Keep Cursor in Pane", ToolBitmap({}, "K"), wxNullBitmap,
                        "Keep Cursor in Pane");
  viewBar->AddTool(kCmdViewBytesPerRow, "Bytes per Row", ToolBitmap({}, "R"), "Bytes per Row");
  viewBar->AddSeparator();
  viewBar->AddTool(kCmdHelpTipOfTheDay, "Tip of the Day", ToolBitmap(wxART_TIP, "T"), "Tip of the Day");
  viewBar->Realize();

  auto* toolsBar = new wxToolBar(panel_, kIdToolbarTools, wxDefaultPosition, wxDefaultSize, style);
  toolsBar->SetToolBitmapSize(wxSize(16, 16));
  toolsBar->AddTool(kCmdToolsBookmarks, "Bookmarks", ToolBitmap({}, "Bm"), "Bookmarks");
  toolsBar->AddTool(kCmdToolsAddBookmark, "Add Bookmark", ToolBitmap(wxART_ADD_BOOKMARK, "B+"), "Add Bookmark");
  toolsBar->AddTool(kCmdToolsProperties, "Properties", ToolBitmap({}, "Pr"), "Properties");
  toolsBar->AddSeparator();
  toolsBar->AddTool(kCmdToolsTruncate, "Truncate file", ToolBitmap({}, "Tr"), "Truncate file");
  toolsBar->AddSeparator();
  toolsBar->AddTool(kCmdInsertBytes, "Insert Bytes", ToolBitmap({}, "IB"), "Insert Bytes");
  toolsBar->AddTool(kCmdInsertFile, "Insert File", ToolBitmap({}, "IF"), "Insert File");
  toolsBar->AddTool(kCmdInsertSymbol, "Insert Symbol", ToolBitmap({}, "IS"), "Insert Symbol");
  toolsBar->AddSeparator();
  toolsBar->AddTool(kCmdEditJump, "Jump to", ToolBitmap(wxART_GOTO_LAST, "J"), "Jump to");
  toolsBar->AddTool(kCmdToolsClipboardWizard, "Clipboard Wizard", ToolBitmap({}, "CW"), "Clipboard Wizard");
  toolsBar->AddTool(kCmdToolsOptions, "Options", ToolBitmap({}, "Op"), "Options");
  toolsBar->Realize();

  bars_[0] = general;
  bars_[1] = viewBar;
  bars_[2] = toolsBar;
  for (wxToolBar* bar : bars_) toolbarRow_->Add(bar, 0, wxRIGHT, 6);
}

void MainFrame::ShowBar(int index, bool show) {
  bars_[index]->Show(show);
  panel_->Layout();
}

ChildFrame* MainFrame::ActiveChild() {
  if (!notebook_) return nullptr;
  const int page = notebook_->GetSelection();
  return page == wxNOT_FOUND ? nullptr : static_cast<ChildFrame*>(notebook_->GetPage(page));
}

HexView* MainFrame::ActiveView() {
  ChildFrame* child = ActiveChild();
  return child ? child->View() : nullptr;
}

void MainFrame::SetStatusPane(int pane, const wxString& text) {
  if (GetStatusBar() && GetStatusBar()->GetStatusText(pane) != text) SetStatusText(text, pane);
}

void MainFrame::NewDocument() {
  auto doc = std::make_unique<CDraventDoc>();
  if (!doc->OnNewDocument()) return;
  auto* child = new ChildFrame(notebook_, std::move(doc));
  child->newName = wxString::Format("Hex%d", ++newCount_);
  notebook_->AddPage(child, child->Title(), true);
  child->View()->SetFocus();
  RefreshBookmarkCombo();
}

bool MainFrame::OpenDocument(const wxString& path) {
  auto doc = std::make_unique<CDraventDoc>();
  if (!doc->OnOpenDocument(FileNameBytes(path))) return false;
  auto* child = new ChildFrame(notebook_, std::move(doc));
  notebook_->AddPage(child, child->Title(), true);
  child->View()->SetFocus();
  history_.AddFileToHistory(path);
  RefreshBookmarkCombo();
  return true;
}

bool MainFrame::SaveDocument(ChildFrame* child, bool saveAs) {
  CDraventDoc& doc = child->View()->Document();
  wxString path = FileNameString(doc.GetPathName());
  if (saveAs || path.empty()) {
    wxFileDialog dialog(this, "Save As", wxEmptyString, path.empty() ? child->Title() + ".bin" : path,
                        "Dravent Files (*.bin)|*.bin|All Files (*.*)|*",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) return false;  // a cancelled dialog cancels silently
    path = dialog.GetPath();
  }
  const bool saved = doc.OnSaveDocument(FileNameBytes(path));
  child->View()->Redraw();
  RefreshTitles();
  return saved;
}

bool MainFrame::ClosePage(int index) {
  auto* child = static_cast<ChildFrame*>(notebook_->GetPage(index));
  CDraventDoc& doc = child->View()->Document();
  if (doc.IsModified()) {
    notebook_->SetSelection(index);
    const int answer = wxMessageBox("Save changes to " + child->Title().BeforeLast('*').Trim() + "?",
                                    "Dravent", wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
    if (answer == wxCANCEL) return false;
    if (answer == wxYES && !SaveDocument(child, false)) return false;
  }
  if (tipView_ == child->View()) tipView_ = nullptr;
  doc.OnCloseDocument();
  notebook_->DeletePage(index);
  RefreshBookmarkCombo();
  return true;
}

void MainFrame::RefreshTitles() {
  for (size_t i = 0; i < notebook_->GetPageCount(); ++i) {
    auto* child = static_cast<ChildFrame*>(notebook_->GetPage(i));
    const wxString title = child->Title();
    if (notebook_->GetPageText(i) != title) notebook_->SetPageText(i, title);
  }
  ChildFrame* active = ActiveChild();
  const wxString title = active ? "Dravent - " + active->Title() : wxString("Dravent");
  if (GetTitle() != title) SetTitle(title);
}

void MainFrame::RefreshBookmarkCombo() {
  if (combo_ == nullptr) return;
  FillBookmarkCombo(combo_, ActiveView());
}

void MainFrame::OnPageChanged(wxBookCtrlEvent& event) {
  DataTipCancel();
  tipView_ = ActiveView();
  RefreshBookmarkCombo();
  RefreshTitles();
  if (HexView* view = ActiveView()) view->UpdateCaretStatus();
  event.Skip();
}

void MainFrame::OnCommand(wxCommandEvent& event) {
  const int id = event.GetId();
  ChildFrame* child = ActiveChild();
  HexView* view = child ? child->View() : nullptr;
  if (id >= wxID_FILE1 && id <= wxID_FILE9) {
    const wxString path = history_.GetHistoryFile(id - wxID_FILE1);
    if (!OpenDocument(path)) history_.RemoveFileFromHistory(id - wxID_FILE1);
    return;
  }
  switch (id) {
    case kCmdFileNew: NewDocument(); return;
    case kCmdFileOpen: {
      wxFileDialog dialog(this, "Open", wxEmptyString, wxEmptyString,
                          "Dravent Files (*.bin)|*.bin|All Files (*.*)|*",
                          wxFD_OPEN | wxFD_FILE_MUST_EXIST);
      dialog.SetExtraControlCreator(&CreateReadOnlyBox);
      const bool ok = dialog.ShowModal() == wxID_OK;
      // The choice is kept whichever button closed the dialog.
      if (auto* box = dynamic_cast<wxCheckBox*>(dialog.GetExtraControl()))
        AppState().readOnlyChoice = box->GetValue() ? 1 : 0;
      if (ok) OpenDocument(dialog.GetPath());
      return;
    }
    case kCmdAppExit: Close(); return;
    case kCmdToolsOptions: ShowOptionsDialog(this); if (view) view->Redraw(); return;
    case kCmdHelpTipOfTheDay: ShowTipOfTheDayDialog(this, false); return;
    case kCmdHelpAbout: ShowAboutDialog(this); return;
    case kCmdViewToolbarGeneral: ShowBar(0, !bars_[0]->IsShown()); return;
    case kCmdViewToolbarView: ShowBar(1, !bars_[1]->IsShown()); return;
    case kCmdViewToolbarTools: ShowBar(2, !bars_[2]->IsShown()); return;
    case kCmdViewStatusBar:
      GetStatusBar()->Show(!GetStatusBar()->IsShown());
      SendSizeEvent();
      return;
    case kCmdWindowNext:
    case kCmdWindowPrevious:
      if (notebook_->GetPageCount() > 1) notebook_->AdvanceSelection(id == kCmdWindowNext);
      return;
    default: break;
  }
  if (!view) return;
  for (const ModeItem& item : kModeItems) {
    if (item.id == id) {
      child->ApplyModeCommand(item.command);
      return;
    }
  }
  switch (id) {
    case kCmdFileClose: ClosePage(notebook_->GetSelection()); break;
    case kCmdFileSave: SaveDocument(child, false); break;
    case kCmdFileSaveAs: SaveDocument(child, true); break;
    case kCmdFilePrint: view::ShowViewMessage(view::kMsgPrinting, 0, kMbIconInformation); break;
    case kCmdEditUndo: view->OnEditUndo(); break;
    case kCmdEditCut: view->OnEditCut(); break;
    case kCmdEditCopy: view->OnEditCopy(); break;
    case kCmdEditPaste: view->OnEditPaste(); break;
    case kCmdEditDelete: view->OnEditDelete(); break;
    case kCmdEditSelectAll: view->OnEditSelectAll(); break;
    case kCmdEditCopySource: ShowSourceTextWizard(view, *view); break;
    case kCmdEditFindReplace: ShowFindReplaceDialog(view, *view, false); break;
    case kCmdEditJump: ShowJumpDialog(view, *view); break;
    case kCmdViewBytesPerRow: child->RunBytesPerRowDialog(); break;
    case kCmdViewSetDefault: view->OnViewSetDefault(); break;
    case kCmdInsertFile: view->OnInsertFile(); break;
    case kCmdInsertBytes: ShowInsertBytesDialog(view, *view); break;
    case kCmdInsertSymbol: ShowInsertSymbolDialog(view, *view); break;
    case kCmdToolsBookmarks: ShowBookmarksDialog(view, *view); break;
    case kCmdToolsAddBookmark: ShowAddBookmarkDialog(view, *view); break;
    case kCmdToolsTruncate: view->OnToolsTruncate(); break;
    case kCmdToolsProperties: ShowPropertiesDialog(view, *view); break;
    case kCmdToolsClipboardWizard: ShowClipboardWizard(view, *view); break;
    default: event.Skip(); return;
  }
  if (ActiveView() == view) {
    view->Redraw();
    view->SetFocus();
  }
}

void MainFrame::OnUpdateUi(wxUpdateUIEvent& event) {
  const int id = event.GetId();
  HexView* view = ActiveView();
  switch (id) {
    case kCmdFileNew: case kCmdFileOpen: case kCmdAppExit: case kCmdToolsOptions:
    case kCmdHelpTipOfTheDay: case kCmdHelpAbout:
      event.Enable(true);
      return;
    case kCmdViewToolbarGeneral: event.Check(bars_[0]->IsShown()); return;
    case kCmdViewToolbarView: event.Check(bars_[1]->IsShown()); return;
    case kCmdViewToolbarTools: event.Check(bars_[2]->IsShown()); return;
    case kCmdViewStatusBar: event.Check(GetStatusBar()->IsShown()); return;
    default: break;
  }
  if (id >= wxID_FILE1 && id <= wxID_FILE9) return;
  if (!view) {
    event.Enable(false);
    return;
  }
  const CDraventDoc& doc = view->Document();
  const int mode = view->ViewMode();
  for (const ModeItem& item : kModeItems) {
    if (item.id == id) {
      event.Check(view::ModeCommandChecked(mode, item.command));
      event.Enable(view::ModeCommandEnabled(mode, item.command));
      return;
    }
  }
  switch (id) {
    case kCmdEditCut: case kCmdEditCopy: case kCmdEditDelete: case kCmdEditCopySource:
      event.Enable(doc.HasSelection());
      break;
    case kCmdEditUndo:
      event.Enable(doc.CanUndo());
      if (event.GetEventObject() && event.GetEventObject()->IsKindOf(CLASSINFO(wxMenu)))
      {
        // The menu text carries the accelerator; "Can't Undo" has none of its own.
        wxString text = wxString::FromUTF8(doc.GetUndoText());
        if (!text.Contains("\t")) text += "\tCtrl+Z";
        event.SetText(text);
      }
      break;
    case kCmdToolsAddBookmark: event.Enable(doc.HasFreeBookmark()); break;
    default: event.Enable(true); break;
  }
}

void MainFrame::DataTipMoved(HexView* view) {
  if (tipView_ && tipView_ != view) tipView_->HideDataTip();
  tipView_ = view;
  view->HideDataTip();
  hoverCounter_ = 0;
}

void MainFrame::DataTipCancel() {
  if (tipView_) tipView_->HideDataTip();
  hoverCounter_ = 51;
}

void MainFrame::DataTipRestart() {
  if (tipView_) tipView_->HideDataTip();
  hoverCounter_ = 0;
}

void MainFrame::OnTimer(wxTimerEvent&) {
  SetStatusPane(3, wxGetKeyState(WXK_CAPITAL) ? "CAP" : "");
  SetStatusPane(4, wxGetKeyState(WXK_NUMLOCK) ? "NUM" : "");
  SetStatusPane(5, wxGetKeyState(WXK_SCROLL) ? "SCRL" : "");
  if (!tipView_) return;
  if (hoverCounter_ == 3) {
    const std::string text = tipView_->DataTipText();
    if (!text.empty()) tipView_->ShowDataTip(wxString(text.c_str(), wxConvISO8859_1));
  } else if (hoverCounter_ == 50) {
    tipView_->HideDataTip();
  }
  if (hoverCounter_ < 1000) ++hoverCounter_;
}

void MainFrame::OnClose(wxCloseEvent& event) {
  while (notebook_->GetPageCount() > 0) {
    if (!ClosePage(static_cast<int>(notebook_->GetPageCount()) - 1) && event.CanVeto()) {
      event.Veto();
      return;
    }
  }
  auto& s = AppState().settings;
  s.toolbars = (GetStatusBar()->IsShown() ? 8 : 0) + (bars_[0]->IsShown() ? 4 : 0) +
               (bars_[2]->IsShown() ? 2 : 0) + (bars_[1]->IsShown() ? 1 : 0);
  if (wxConfigBase* config = wxConfigBase::Get(false)) {
    config->SetPath("/Recent File List");
    history_.Save(*config);
    config->SetPath("/");
  }
  timer_.Stop();
  Destroy();
}

}  // namespace dravent::ui
