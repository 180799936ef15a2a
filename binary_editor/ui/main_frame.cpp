#include "binary_editor/ui/main_frame.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>

#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/aui/framemanager.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/cshelp.h>
#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "binary_editor/dravent_app.h"
#include "binary_editor/ui/art.h"
#include "binary_editor/ui/child_frame.h"
#include "binary_editor/ui/command_ids.h"
#include "binary_editor/ui/dialog_hooks.h"
#include "binary_editor/ui/file_names.h"
#include "binary_editor/ui/help.h"
#include "binary_editor/ui/hex_view.h"
#include "binary_editor/ui/icon_menu.h"
#include "binary_editor/ui/message_box.h"
#include "binary_editor/ui/printing.h"
#include "binary_editor/ui/show_at_once.h"

namespace dravent::ui {

namespace {

MainFrame* g_mainFrame = nullptr;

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

// One command's picture, name and description (tool tip, What's This text).
struct CommandInfo {
  int id;
  const char* picture;
  const char* name;
  const char* help;
  wxItemKind kind = wxITEM_NORMAL;
};

const CommandInfo kCommands[] = {
    {kCmdFileNew, "new", "New", "Creates a new document holding one byte of value 0."},
    {kCmdFileOpen, "open", "Open", "Opens an existing file in a new document window."},
    {kCmdFileSave, "save", "Save", "Saves the active document."},
    {kCmdFileSaveAs, "save", "Save As", "Saves the active document under a new name."},
    {kCmdFilePrint, "print", "Print", "Prints the active document as the view shows it."},
    {kCmdFilePrintSetup, "print_setup", "Print Setup", "Chooses the paper, its orientation and the margins."},
    {kCmdFilePrintPreview, "print_preview", "Print Preview", "Shows the printed pages on the screen."},
    {kCmdEditCut, "cut", "Cut", "Moves the selected bytes to the editor's clipboard."},
    {kCmdEditCopy, "copy", "Copy", "Copies the selected bytes to the editor's clipboard."},
    {kCmdEditPaste, "paste", "Paste", "Inserts or overwrites bytes from the clipboard at the cursor."},
    {kCmdEditUndo, "undo", "Undo", "Takes back the last change of the document."},
    {kCmdEditDelete, "delete", "Delete", "Deletes the selected bytes."},
    {kCmdEditFindReplace, "find", "Find/Replace", "Finds or replaces bytes, text and wildcards."},
    {kCmdEditJump, "jump", "Jump to", "Moves the cursor to an address or an expression."},
    {kCmdHelpAbout, "about", "About", "Shows the program's version, memory and disk space."},
    {kCmdHelpWhatsThis, "whats_this", "What's This?",
     "Click this, then click a button, a menu command or a window to get help on it."},
    {kCmdHelp, "help", "Help Topics", "Opens the help book."},
    {kCmdViewAsciiPane, "ascii_pane", "ASCII Pane", "Shows or hides the characters beside the hexadecimal pane.",
     wxITEM_CHECK},
    {kCmdViewByte, "byte", "Byte", "Shows the data in bytes (8 bits).", wxITEM_RADIO},
    {kCmdViewWord, "word", "Word", "Shows the data in words (16 bits).", wxITEM_RADIO},
    {kCmdViewDouble, "double", "Double", "Shows the data in double words (32 bits).", wxITEM_RADIO},
    {kCmdViewLong, "long", "Long", "Shows the data in long words (64 bits).", wxITEM_RADIO},
    {kCmdViewAscii, "ascii_view", "ASCII View", "Shows the data as text only.", wxITEM_RADIO},
    {kCmdViewKeepCursor, "keep_cursor", "Keep Cursor in Pane",
     "Keeps the cursor in its pane when it moves past the end of a row.", wxITEM_CHECK},
    {kCmdViewBytesPerRow, "bytes_per_row", "Bytes per Row", "Sets a fixed number of bytes per row, or lets the window decide."},
    {kCmdHelpTipOfTheDay, "tip", "Tip of the Day", "Shows a tip on using the editor."},
    {kCmdToolsBookmarks, "bookmarks", "Bookmarks", "Lists, adds, deletes and jumps to bookmarks."},
    {kCmdToolsAddBookmark, "add_bookmark", "Add Bookmark", "Names the address under the cursor."},
    {kCmdToolsProperties, "properties", "Properties", "Shows the document's file, size, undo history and selection."},
    {kCmdToolsTruncate, "truncate", "Truncate file", "Cuts the file at the cursor."},
    {kCmdInsertBytes, "insert_bytes", "Insert Bytes", "Inserts or combines a run of bytes at the cursor."},
    {kCmdInsertFile, "insert_file", "Insert File", "Inserts a whole file at the cursor."},
    {kCmdInsertSymbol, "insert_symbol", "Insert Symbol", "Inserts a character or a terminal sequence."},
    {kCmdToolsClipboardWizard, "clipboard_wizard", "Clipboard Wizard", "Shows what the clipboard holds and pastes a chosen format."},
    {kCmdToolsOptions, "options", "Options", "Changes the editor's settings."},
    {kCmdWindowNew, "new_window", "New Window", "Opens another window on the active document."},
    {kCmdWindowCascade, "cascade", "Cascade", "Gathers all document windows into one stack."},
    {kCmdWindowTileHorizontal, "tile_horizontal", "Tile Horizontally", "Places the document windows one above the other."},
    {kCmdWindowTileVertical, "tile_vertical", "Tile Vertically", "Places the document windows side by side."},
};

const CommandInfo* FindCommand(int id) {
  for (const CommandInfo& c : kCommands)
    if (c.id == id) return &c;
  return nullptr;
}

// Toolbar whose What's This text is the description of the button under the
// pointer.
class DraventToolBar : public wxAuiToolBar {
 public:
  DraventToolBar(wxWindow* parent, int id)
      : wxAuiToolBar(parent, id, wxDefaultPosition, wxDefaultSize,
                     wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_OVERFLOW | wxAUI_TB_GRIPPER) {}

  void AddCommand(int id) {
    const CommandInfo* c = FindCommand(id);
    if (c == nullptr) return;
    wxAuiToolBarItem* item = AddTool(id, c->name, Picture(c->picture), c->name, c->kind);
    if (item) item->SetLongHelp(c->help);
  }

  wxString GetHelpTextAtPoint(const wxPoint& pt, wxHelpEvent::Origin origin) const override {
    if (pt != wxDefaultPosition) {
      const wxPoint p = ScreenToClient(pt);
      if (wxAuiToolBarItem* item = FindToolByPosition(p.x, p.y)) {
        if (const CommandInfo* c = FindCommand(item->GetId())) return wxString(c->name) + "\n\n" + c->help;
      }
    }
    return wxAuiToolBar::GetHelpTextAtPoint(pt, origin);
  }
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
  ShowMessageBox(parent, "Dravent Version 2.0 Beta\n\nPhysical Memory Available: " + memory +
                             "\nDisk Space: " + disk,
                 "About Dravent", wxOK | wxICON_INFORMATION);
}

const char* const kBarNames[3] = {"General", "View", "Tools"};

// A bar's item is shown; the toolkit keeps an item that is cut in its place
// past the bar's end, where it would push the overflow button out of sight.
bool ToolShown(wxAuiToolBar* bar, int index) {
  wxAuiToolBarItem* item = bar->FindToolByIndex(index);
  wxSizerItem* sizer = item ? item->GetSizerItem() : nullptr;
  return sizer != nullptr && sizer->IsShown() && bar->GetToolFitsByIndex(index);
}

// Shows the first items of a bar that fit in `length` pixels together with
// its overflow button and takes the others out of the row, so that the
// overflow button comes right after the last one shown, whole. `whole` is
// the bar's length with every item shown and no overflow button. True when
// anything changed.
bool ShowFittingTools(wxAuiToolBar* bar, int whole, int length, bool horizontal) {
  const int overflow =
      bar->GetOverflowVisible() ? bar->GetArtProvider()->GetElementSize(wxAUI_TBART_OVERFLOW_SIZE) : 0;
  int need = whole + overflow;
  bool changed = false;
  for (int i = static_cast<int>(bar->GetToolCount()) - 1; i >= 0; --i) {
    wxAuiToolBarItem* item = bar->FindToolByIndex(i);
    wxSizerItem* sizer = item ? item->GetSizerItem() : nullptr;
    if (sizer == nullptr) continue;
    const bool show = need <= length;
    if (!show) {
      const wxSize size(std::max(sizer->GetMinSize().x, sizer->GetSize().x),
                        std::max(sizer->GetMinSize().y, sizer->GetSize().y));
      need -= (horizontal ? size.x : size.y) + bar->GetToolPacking();
    }
    if (sizer->IsShown() == show) continue;
    sizer->Show(show);
    // Out of the way of the painting and the pointer (a control hides itself).
    if (!show && !sizer->IsWindow()) sizer->SetDimension(wxPoint(-10000, -10000), wxSize(0, 0));
    changed = true;
  }
  if (changed) {
    bar->SendSizeEvent();  // lays the row out again
    bar->Refresh();
  }
  return changed;
}

}  // namespace

MainFrame* TheMainFrame() { return g_mainFrame; }

MainFrame::MainFrame()
    : wxFrame(nullptr, wxID_ANY, "Dravent", wxDefaultPosition, wxSize(900, 640)),
      history_(static_cast<size_t>(std::clamp(AppState().settings.mruLen, 1, 9))),
      timer_(this) {
  g_mainFrame = this;
  ShowAtOnce(this);
  PlaceOnScreen();
  SetDropTarget(new FileDropTarget(this));
  aui_.SetManagedWindow(this);
  BuildMenuDocument();
  BuildMenuEmpty();
  SetMenuBar(barEmpty_);
  BuildToolbars();
  notebook_ = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxAUI_NB_DEFAULT_STYLE | wxAUI_NB_WINDOWLIST_BUTTON);
  notebook_->SetHelpText("Document windows. Each page is a view of a document; drag a page's tab to "
                         "place it beside the others, or use Tile and Cascade on the Window menu.");
  aui_.AddPane(notebook_, wxAuiPaneInfo().Name("Documents").CenterPane().PaneBorder(false));

  CreateStatusBar(6);
  GetStatusBar()->SetHelpText("The status bar: messages, the cursor position, OVR in overwrite mode, "
                              "and the Caps Lock, Num Lock and Scroll Lock keys.");
  SizeStatusPanes();
  SetStatusText("Ready", 0);

  RestoreBarLayout();
  const int bars = AppState().settings.toolbars;
  aui_.GetPane(bars_[0]).Show((bars & 4) != 0);
  aui_.GetPane(bars_[1]).Show((bars & 1) != 0);
  aui_.GetPane(bars_[2]).Show((bars & 2) != 0);
  GetStatusBar()->Show((bars & 8) != 0);
  aui_.Update();

  wxAcceleratorEntry accels[] = {
      {wxACCEL_CTRL, WXK_INSERT, kCmdEditCopy},   {wxACCEL_SHIFT, WXK_INSERT, kCmdEditPaste},
      {wxACCEL_SHIFT, WXK_DELETE, kCmdEditCut},   {wxACCEL_ALT, WXK_BACK, kCmdEditUndo},
      {wxACCEL_NORMAL, WXK_F2, kCmdFileSave},     {wxACCEL_NORMAL, WXK_F3, kCmdFileOpen},
      {wxACCEL_NORMAL, WXK_F1, kCmdHelp},         {wxACCEL_SHIFT, WXK_F1, kCmdHelpWhatsThis},
  };
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(accels)), accels));

  Bind(wxEVT_MENU, &MainFrame::OnCommand, this);
  Bind(wxEVT_TOOL, &MainFrame::OnCommand, this);
  Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateUi, this);
  Bind(wxEVT_TIMER, &MainFrame::OnTimer, this);
  Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (menuBarPending_) UpdateMenuBar();  // the pending CallAfter then finds nothing to do
    e.Skip();
  });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    ScheduleFitBars();
    e.Skip();
  });
  notebook_->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &MainFrame::OnPageChanged, this);
  notebook_->Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, &MainFrame::OnPageClose, this);
  timer_.Start(250);
}

void MainFrame::PlaceOnScreen() {
  // 900 x 640, or what the screen's work area holds with room for the
  // window manager's frame, in the middle of that area.
  const int index = wxDisplay::GetFromWindow(this);
  const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
  const wxSize size(std::min(900, area.width - 10), std::min(640, area.height - 40));
  SetSize(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2, size.x, size.y);
}

MainFrame::~MainFrame() {
  timer_.Stop();
  aui_.UnInit();
  // The frame deletes the bar it shows; the other one goes here.
  for (wxMenuBar* bar : {barDocument_, barEmpty_}) {
    if (bar == nullptr || bar == GetMenuBar()) continue;
    history_.RemoveMenu(bar->GetMenu(0));
    delete bar;
  }
  g_mainFrame = nullptr;
}

// Both menu bars take the check marks of bitmaps 158 and 157 and give each
// command the picture of the same command on a toolbar or in a picture.
static bool LoadBarMenu(CIconMenu& menu, int resource) {
  menu.SetCheckImages(kBitmapCheck, kBitmapCheckSelected);
  if (!menu.LoadOwnerDrawMenu(resource)) return false;
  menu.SetTransparentColor(kMenuTransparentColor);
  return true;
}

// The bar of a loaded menu, with the recent files and each command's help.
wxMenuBar* MainFrame::FinishMenuBar(CIconMenu& menu) {
  wxMenuBar* bar = menu.CreateMenuBar();
  if (bar == nullptr) return nullptr;
  history_.UseMenu(bar->GetMenu(0));
  for (const CommandInfo& c : kCommands)
    if (wxMenuItem* item = bar->FindItem(c.id)) item->SetHelp(c.help);
  return bar;
}

void MainFrame::BuildMenuDocument() {
  menuDocument_ = std::make_unique<CIconMenu>();
  CIconMenu& menu = *menuDocument_;
  if (!LoadBarMenu(menu, kMenuDocument)) return;
  for (int id : {kCmdFileOpen, kCmdFileNew, kCmdFileSave, kCmdFilePrint, kCmdEditCut, kCmdEditPaste,
                 kCmdEditCopy, kCmdEditFindReplace, kCmdHelpAbout, kCmdHelpWhatsThis})
    menu.SetItemImage(nullptr, id, kToolbarGeneral);
  for (int id : {kCmdToolsProperties, kCmdInsertFile, kCmdInsertBytes, kCmdInsertSymbol, kCmdEditJump,
                 kCmdToolsAddBookmark, kCmdToolsBookmarks, kCmdToolsTruncate, kCmdToolsClipboardWizard,
                 kCmdToolsOptions})
    menu.SetItemImage(nullptr, id, kToolbarTools);
  for (int id : {kCmdViewByte, kCmdViewWord, kCmdViewLong, kCmdViewDouble, kCmdViewAscii, kCmdViewAsciiPane,
                 kCmdViewBytesPerRow, kCmdViewKeepCursor, kCmdHelpTipOfTheDay})
    menu.SetItemImage(nullptr, id, kToolbarView);
  menu.SetItemImage(nullptr, kCmdEditDelete, kBitmapDelete);
  menu.SetItemImage(nullptr, kCmdWindowNew, kBitmapNewWindow);
  menu.SetItemImage(nullptr, kCmdWindowCascade, kBitmapCascade);
  menu.SetItemImage(nullptr, kCmdWindowTileHorizontal, kBitmapTile);
  barDocument_ = FinishMenuBar(menu);
}

void MainFrame::BuildMenuEmpty() {
  menuEmpty_ = std::make_unique<CIconMenu>();
  CIconMenu& menu = *menuEmpty_;
  if (!LoadBarMenu(menu, kMenuEmptyFrame)) return;
  for (int id : {kCmdFileOpen, kCmdFileNew, kCmdHelpWhatsThis, kCmdHelpAbout})
    menu.SetItemImage(nullptr, id, kToolbarGeneral);
  menu.SetItemImage(nullptr, kCmdToolsOptions, kToolbarTools);
  menu.SetItemImage(nullptr, kCmdHelpTipOfTheDay, kToolbarView);
  barEmpty_ = FinishMenuBar(menu);
}

wxMenuBar* MainFrame::WantedMenuBar() {
  wxMenuBar* wanted = notebook_ && notebook_->GetPageCount() > 0 ? barDocument_ : barEmpty_;
  return wanted ? wanted : GetMenuBar();
}

// The bar changes once the command that opened or closed a document is
// done, never under an open menu; a key typed before then changes it first,
// so that the key finds the accelerators of the bar it was typed for.
void MainFrame::ScheduleMenuBar() {
  if (menuBarPending_ || WantedMenuBar() == GetMenuBar()) return;
  menuBarPending_ = true;
  CallAfter([this] {
    menuBarPending_ = false;
    UpdateMenuBar();
  });
}

void MainFrame::UpdateMenuBar() {
  wxMenuBar* wanted = WantedMenuBar();
  if (wanted == GetMenuBar()) return;
  SetMenuBar(wanted);
  // GTK looks keys up in a table it rebuilds only when idle; a key typed
  // before then would still find the accelerators of the bar put away.
  g_signal_emit_by_name(GetHandle(), "keys-changed");
  // Its items still show what they were when it was put away; an accelerator
  // of an item left disabled then would do nothing until the next idle time.
  DoMenuUpdates();
}

void MainFrame::BuildToolbars() {
  auto* general = new DraventToolBar(this, kIdToolbarGeneral);
  for (int id : {kCmdFileNew, kCmdFileOpen, kCmdFileSave}) general->AddCommand(id);
  general->AddSeparator();
  for (int id : {kCmdEditCut, kCmdEditCopy, kCmdEditPaste}) general->AddCommand(id);
  general->AddSeparator();
  for (int id : {kCmdEditUndo, kCmdEditFindReplace}) general->AddCommand(id);
  general->AddSeparator();
  combo_ = CreateBookmarkCombo(general, kIdBookmarkCombo);
  if (combo_ != nullptr) {
    combo_->SetHelpText("Bookmarks of the active document. Choose one to move the cursor there; "
                        "hold Shift to select up to it.");
    general->AddControl(static_cast<wxControl*>(combo_));
    general->AddSeparator();
  }
  for (int id : {kCmdFilePrint, kCmdHelpAbout, kCmdHelpWhatsThis}) general->AddCommand(id);

  auto* viewBar = new DraventToolBar(this, kIdToolbarView);
  viewBar->AddCommand(kCmdViewAsciiPane);
  viewBar->AddSeparator();
  for (int id : {kCmdViewByte, kCmdViewWord, kCmdViewDouble, kCmdViewLong, kCmdViewAscii})
    viewBar->AddCommand(id);
  viewBar->AddSeparator();
  viewBar->AddCommand(kCmdViewKeepCursor);
  viewBar->AddCommand(kCmdViewBytesPerRow);
  viewBar->AddSeparator();
  viewBar->AddCommand(kCmdHelpTipOfTheDay);

  auto* toolsBar = new DraventToolBar(this, kIdToolbarTools);
  for (int id : {kCmdToolsBookmarks, kCmdToolsAddBookmark, kCmdToolsProperties}) toolsBar->AddCommand(id);
  toolsBar->AddSeparator();
  toolsBar->AddCommand(kCmdToolsTruncate);
  toolsBar->AddSeparator();
  for (int id : {kCmdInsertBytes, kCmdInsertFile, kCmdInsertSymbol}) toolsBar->AddCommand(id);
  toolsBar->AddSeparator();
  for (int id : {kCmdEditJump, kCmdToolsClipboardWizard, kCmdToolsOptions}) toolsBar->AddCommand(id);

  bars_[0] = general;
  bars_[1] = viewBar;
  bars_[2] = toolsBar;
  const char* captions[3] = {"General", "View", "Tools"};
  for (int i = 0; i < 3; ++i) {
    wxAuiToolBar* bar = bars_[i];
    // The overflow button shows only while the bar is cut (FitBars).
    bar->SetOverflowVisible(false);
    bar->Realize();
    naturalSizes_[i][0] = bar->GetHintSize(wxAUI_DOCK_TOP);
    naturalSizes_[i][1] = bar->GetHintSize(wxAUI_DOCK_LEFT);
    bar->SetHelpText(wxString("The ") + captions[i] + " toolbar. Drag its handle to float it or to "
                     "dock it on another side of the window.");
    // The bars also work while floating in their own window.
    bar->Bind(wxEVT_TOOL, &MainFrame::OnCommand, this);
    bar->Bind(wxEVT_MENU, &MainFrame::OnCommand, this);  // the overflow menu
    bar->Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateUi, this);
    bar->Bind(wxEVT_AUITOOLBAR_OVERFLOW_CLICK, &MainFrame::OnBarOverflow, this);
    bar->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
      ScheduleFitBars();
      e.Skip();
    });
    wxAuiPaneInfo pane;
    pane.Name(kBarNames[i]).Caption(captions[i]).ToolbarPane().Top().Row(i == 0 ? 0 : 1)
        .Position(i == 2 ? 1 : 0);
    // The General bar carries the bookmark combo and stays horizontal.
    if (i == 0) pane.LeftDockable(false).RightDockable(false);
    aui_.AddPane(bar, pane);
  }
}

void MainFrame::RestoreBarLayout() {
  wxConfigBase* config = wxConfigBase::Get(false);
  if (config == nullptr) return;
  const wxString layout = config->Read("/Bars/Layout", wxString());
  if (layout.empty() || !aui_.LoadPerspective(layout, false)) return;
  // The bars' sizes come from their buttons, not from the stored text.
  for (wxAuiToolBar* bar : bars_) {
    wxAuiPaneInfo& pane = aui_.GetPane(bar);
    if (pane.IsOk()) pane.BestSize(bar->GetBestSize());
  }
  aui_.GetPane(notebook_).Show();
}

void MainFrame::SaveBarLayout() {
  if (wxConfigBase* config = wxConfigBase::Get(false)) config->Write("/Bars/Layout", aui_.SavePerspective());
}

void MainFrame::ScheduleFitBars() {
  if (fitPending_) return;
  fitPending_ = true;
  CallAfter([this] { FitBars(); });
}

// A docked bar longer than the room it has is cut to that room and shows its
// overflow button after the buttons that fit, whose menu offers the others;
// a bar with room shows all its buttons and no overflow button.
void MainFrame::FitBars() {
  fitPending_ = false;
  const wxSize client = GetClientSize();
  // Bars docked on the left or right end where those docked at the bottom begin.
  int bottom = client.y;
  for (wxAuiToolBar* bar : bars_) {
    const wxAuiPaneInfo& pane = aui_.GetPane(bar);
    if (pane.IsOk() && pane.IsShown() && pane.IsDocked() && pane.dock_direction == wxAUI_DOCK_BOTTOM)
      bottom = std::min(bottom, bar->GetPosition().y);
  }
  // Cutting one bar moves those after it in its row: a few rounds settle them.
  for (int round = 0; round < 4; ++round) {
    bool changed = false;
    for (int index = 0; index < 3; ++index) {
      wxAuiToolBar* bar = bars_[index];
      wxAuiPaneInfo& pane = aui_.GetPane(bar);
      if (!pane.IsOk() || !pane.IsShown()) continue;
      const bool horizontal = pane.IsFloating() || pane.dock_direction == wxAUI_DOCK_TOP ||
                              pane.dock_direction == wxAUI_DOCK_BOTTOM;
      const int overflow = bar->GetArtProvider()->GetElementSize(wxAUI_TBART_OVERFLOW_SIZE);
      const wxSize natural = naturalSizes_[index][horizontal ? 0 : 1];  // all buttons, no overflow button
      const int whole = horizontal ? natural.x : natural.y;
      int room = whole;  // a floating bar takes what it needs
      if (pane.IsDocked()) {
        const wxPoint at = bar->GetPosition();
        room = horizontal ? client.x - at.x : bottom - at.y;
      }
      const bool cut = whole > room;
      if (bar->GetOverflowVisible() != cut) {
        bar->SetOverflowVisible(cut);
        bar->Realize();
        changed = true;
      }
      const int length = cut ? std::max(room, 2 * overflow) : whole;
      const wxSize size = horizontal ? wxSize(length, natural.y) : wxSize(natural.x, length);
      if (pane.best_size != size) {
        pane.BestSize(size);
        changed = true;
      }
      if (ShowFittingTools(bar, whole, cut ? std::max(room, overflow) : whole, horizontal)) changed = true;
    }
    if (!changed) break;
    aui_.Update();
  }
}

void MainFrame::OnBarOverflow(wxAuiToolBarEvent& event) {
  auto* bar = dynamic_cast<wxAuiToolBar*>(event.GetEventObject());
  if (bar == nullptr) return;
  // Every button that does not fit, in the bar's order, its groups apart.
  wxMenu menu;
  bool group = false;
  for (int i = 0; i < static_cast<int>(bar->GetToolCount()); ++i) {
    wxAuiToolBarItem* item = bar->FindToolByIndex(i);
    if (item == nullptr || ToolShown(bar, i)) continue;
    if (item->GetKind() == wxITEM_SEPARATOR) {
      group = menu.GetMenuItemCount() > 0;
      continue;
    }
    const CommandInfo* c = FindCommand(item->GetId());
    if (c == nullptr) continue;  // the bookmark combo: Tools > Bookmarks does its work
    if (group) menu.AppendSeparator();
    group = false;
    auto* entry = new wxMenuItem(&menu, c->id, c->name, c->help,
                                 c->kind == wxITEM_NORMAL ? wxITEM_NORMAL : wxITEM_CHECK);
    if (c->kind == wxITEM_NORMAL) entry->SetBitmap(Picture(c->picture));
    menu.Append(entry);
  }
  if (menu.GetMenuItemCount() == 0) return;
  const wxSize size = bar->GetClientSize();
  const bool horizontal = size.x >= size.y;
  bar->PopupMenu(&menu, horizontal ? wxPoint(event.GetClickPoint().x, size.y)
                                   : wxPoint(size.x, event.GetClickPoint().y));
}

bool MainFrame::BarShown(int index) { return aui_.GetPane(bars_[index]).IsShown(); }

void MainFrame::ShowBar(int index, bool show) {
  aui_.GetPane(bars_[index]).Show(show);
  aui_.Update();
  ScheduleFitBars();
}

void MainFrame::SizeStatusPanes() {
  // Each pane as wide as its widest text in the status bar's own font.
  wxStatusBar* status = GetStatusBar();
  const auto width = [status](std::initializer_list<const char*> texts) {
    int widest = 0;
    for (const char* text : texts) widest = std::max(widest, status->GetTextExtent(text).x);
    return widest + 2 * status->GetBorderX() + 16;
  };
  paneWidths_ = {
      width({"Ready"}),
      width({"Ln 99999999,  Col 99999", "Addr: 0x00000000", "Addr: 2147483647"}),
      width({"OVR"}),
      width({"CAP"}),
      width({"NUM"}),
      width({"SCRL"}),
  };
  status->SetMinHeight(status->GetTextExtent("Ay").y + 2 * status->GetBorderY());
  FitStatusPanes();
  status->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    FitStatusPanes();
    e.Skip();
  });
}

// Pane 0 takes the room the others leave. When the bar is too narrow for
// them all, pane 0 gives way down to a short word, then the panes on the
// right give way, SCRL first, then NUM, CAP and OVR; pane 0 keeps what is
// left beside the cursor position. No pane ever lies over another.
void MainFrame::FitStatusPanes() {
  wxStatusBar* status = GetStatusBar();
  if (status == nullptr) return;
  int widths[6] = {-1, paneWidths_[1], paneWidths_[2], paneWidths_[3], paneWidths_[4], paneWidths_[5]};
  const auto apply = [&] {
    status->SetStatusWidths(6, widths);
    wxRect first;
    return status->GetFieldRect(0, first) ? first.width : 0;
  };
  int room = apply();
  for (int pane = 5; pane >= 2 && room < paneWidths_[0]; --pane) {
    widths[pane] = 0;
    room = apply();
  }
  if (room < 0) {
    // Not even the cursor position fits: it takes what there is.
    widths[1] = std::max(paneWidths_[1] + room, 0);
    apply();
  }
}

ChildFrame* MainFrame::ActiveChild() {
  if (!notebook_) return nullptr;
  return static_cast<ChildFrame*>(notebook_->GetCurrentPage());
}

HexView* MainFrame::ActiveView() {
  ChildFrame* child = ActiveChild();
  return child ? child->View() : nullptr;
}

std::vector<HexView*> MainFrame::ViewsOf(const CDraventDoc* doc) {
  std::vector<HexView*> views;
  for (size_t i = 0; i < notebook_->GetPageCount(); ++i) {
    auto* child = static_cast<ChildFrame*>(notebook_->GetPage(i));
    if (&child->View()->Document() == doc) views.push_back(child->View());
  }
  return views;
}

void MainFrame::SetStatusPane(int pane, const wxString& text) {
  if (GetStatusBar() && GetStatusBar()->GetStatusText(pane) != text) SetStatusText(text, pane);
}

void MainFrame::AddChild(ChildFrame* child) {
  notebook_->AddPage(child, child->Title(), true);
  child->View()->SetFocus();
  RefreshBookmarkCombo();
  RefreshTitles();
}

void MainFrame::NewDocument() {
  auto doc = std::make_shared<CDraventDoc>();
  if (!doc->OnNewDocument()) return;
  auto* child = new ChildFrame(notebook_, std::move(doc));
  child->newName = wxString::Format("Hex%d", ++newCount_);
  AddChild(child);
}

bool MainFrame::OpenDocument(const wxString& given) {
  // The recent-file list and the document keep the full path, so both work
  // from any folder. Names are bytes: the folder is joined on as bytes too.
  std::string bytes = FileNameBytes(given);
  if (!bytes.empty() && bytes[0] != '/') {
    char folder[4096];
    if (getcwd(folder, sizeof folder) != nullptr) {
      while (bytes.rfind("./", 0) == 0) bytes.erase(0, 2);
      bytes = std::string(folder) + (std::string(folder) == "/" ? "" : "/") + bytes;
    }
  }
  if (CDraventDoc* open = FindOpenDocument(bytes)) {
    // A file that is open already: its document is shown.
    AppState().readOnlyChoice = 0;
    for (size_t i = 0; i < notebook_->GetPageCount(); ++i) {
      auto* child = static_cast<ChildFrame*>(notebook_->GetPage(i));
      if (&child->View()->Document() != open) continue;
      notebook_->SetSelection(i);
      child->View()->SetFocus();
      break;
    }
    history_.AddFileToHistory(FileNameString(bytes));
    return true;
  }
  auto doc = std::make_shared<CDraventDoc>();
  if (!doc->OnOpenDocument(bytes)) return false;
  AddChild(new ChildFrame(notebook_, std::move(doc)));
  history_.AddFileToHistory(FileNameString(bytes));
  return true;
}

void MainFrame::NewWindow() {
  ChildFrame* active = ActiveChild();
  if (active == nullptr) return;
  auto* child = new ChildFrame(notebook_, active->DocumentPointer());
  child->newName = active->newName;
  AddChild(child);
}

void MainFrame::CascadeWindows() {
  const size_t count = notebook_->GetPageCount();
  if (count == 0) return;
  wxWindow* current = notebook_->GetCurrentPage();
  std::vector<std::pair<wxWindow*, wxString>> pages;
  for (size_t i = 0; i < count; ++i) pages.emplace_back(notebook_->GetPage(i), notebook_->GetPageText(i));
  Freeze();
  // Taking every page out drops the extra tab groups; put back, they share one.
  for (size_t i = count; i-- > 0;) notebook_->RemovePage(i);
  for (auto& [page, text] : pages) notebook_->AddPage(page, text, page == current);
  Thaw();
  if (current) current->SetFocus();
}

void MainFrame::TileWindows(bool horizontal) {
  CascadeWindows();
  const size_t count = notebook_->GetPageCount();
  if (count < 2) return;
  wxWindow* current = notebook_->GetCurrentPage();
  Freeze();
  for (size_t i = 1; i < count; ++i) notebook_->Split(i, horizontal ? wxBOTTOM : wxRIGHT);
  // Split adds one group per page, in page order; each gets its own row of
  // the dock (rows count from the window's edge inwards, so the last page
  // takes row 0) and an equal share of the window.
  auto& manager = const_cast<wxAuiManager&>(notebook_->GetAuiManager());
  const wxSize client = notebook_->GetClientSize();
  const int n = static_cast<int>(count);
  const wxSize share = horizontal ? wxSize(client.x, client.y / n) : wxSize(client.x / n, client.y);
  wxAuiPaneInfoArray& panes = manager.GetAllPanes();
  int row = n - 2;
  for (size_t i = 0; i < panes.GetCount(); ++i) {
    wxAuiPaneInfo& pane = panes.Item(i);
    if (pane.name == "dummy") continue;
    pane.BestSize(share);
    if (pane.dock_direction == wxAUI_DOCK_CENTER) continue;
    if (horizontal) pane.Bottom();
    else pane.Right();
    pane.Layer(0).Row(row--).Position(0);
  }
  manager.Update();
  Thaw();
  if (current) current->SetFocus();
}

bool MainFrame::SaveDocument(ChildFrame* child, bool saveAs) {
  CDraventDoc& doc = child->View()->Document();
  wxString path = FileNameString(doc.GetPathName());
  CDraventDoc* replaced = nullptr;
  if (saveAs || path.empty()) {
    wxFileDialog dialog(this, "Save As", wxEmptyString, path.empty() ? child->newName + ".bin" : path,
                        "Dravent Files (*.bin)|*.bin|All Files (*.*)|*",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) return false;  // a cancelled dialog cancels silently
    path = dialog.GetPath();
    // One file is one document: another document on that file closes once
    // this one is saved over it, if the user agrees; else another name.
    replaced = FindOpenDocument(FileNameBytes(path));
    if (replaced == &doc) replaced = nullptr;
    if (replaced != nullptr &&
        ShowMessageBox(this, DisplayString(FormatMessageText(LoadDraventString(62287), FileNameBytes(path))),
                       LoadDraventString(62064), wxYES_NO | wxNO_DEFAULT | wxICON_WARNING) != wxYES)
      return SaveDocument(child, true);
  }
  const bool saved = doc.OnSaveDocument(FileNameBytes(path));
  // The file changed on disk and the user chose another name for this document.
  if (!saved && doc.SaveAsWanted()) return SaveDocument(child, true);
  if (saved && replaced != nullptr) CloseDocumentWindows(replaced);
  if (saved) history_.AddFileToHistory(path);
  child->View()->Redraw();
  RefreshTitles();
  return saved;
}

void MainFrame::CloseDocumentWindows(const CDraventDoc* doc) {
  // Without a question: its file now holds another document.
  for (size_t i = notebook_->GetPageCount(); i-- > 0;) {
    auto* child = static_cast<ChildFrame*>(notebook_->GetPage(i));
    if (&child->View()->Document() != doc) continue;
    if (tipView_ == child->View()) tipView_ = nullptr;
    if (ViewsOf(&child->View()->Document()).size() == 1) child->View()->Document().OnCloseDocument();
    notebook_->DeletePage(i);
  }
  RefreshBookmarkCombo();
  RefreshTitles();
}

bool MainFrame::ClosePage(int index) {
  if (index < 0 || index >= static_cast<int>(notebook_->GetPageCount())) return false;
  auto* child = static_cast<ChildFrame*>(notebook_->GetPage(index));
  CDraventDoc& doc = child->View()->Document();
  const bool lastView = ViewsOf(&doc).size() == 1;
  if (lastView && doc.IsModified()) {
    notebook_->SetSelection(index);
    const int answer = ShowMessageBox(this, "Save changes to " + child->BaseTitle() + "?", "Dravent",
                                      wxYES_NO | wxCANCEL | wxICON_QUESTION);
    if (answer == wxCANCEL) return false;
    if (answer == wxYES && !SaveDocument(child, false)) return false;
  }
  if (tipView_ == child->View()) tipView_ = nullptr;
  if (lastView) doc.OnCloseDocument();
  notebook_->DeletePage(index);
  RefreshBookmarkCombo();
  RefreshTitles();
  return true;
}

void MainFrame::RefreshTitles() {
  ScheduleMenuBar();  // the pages changed: the first document opened or the last one closed
  for (size_t i = 0; i < notebook_->GetPageCount(); ++i) {
    auto* child = static_cast<ChildFrame*>(notebook_->GetPage(i));
    const wxString title = child->Title();
    if (notebook_->GetPageText(i) != title) notebook_->SetPageText(i, title);
  }
  ChildFrame* active = ActiveChild();
  const wxString title = active ? "Dravent - " + active->Title() : wxString("Dravent");
  if (GetTitle() != title) SetTitle(title);
  if (active == nullptr) {
    // No view: no caret position.
    SetStatusPane(1, wxEmptyString);
    SetStatusPane(2, wxEmptyString);
  }
}

void MainFrame::DocumentChanged(HexView* source) {
  for (HexView* view : ViewsOf(&source->Document()))
    if (view != source) view->Refresh(false);
  RefreshTitles();
}

void MainFrame::RefreshBookmarkCombo() {
  if (combo_ == nullptr) return;
  FillBookmarkCombo(combo_, ActiveView());
}

void MainFrame::OnPageChanged(wxAuiNotebookEvent& event) {
  DataTipCancel();
  tipView_ = ActiveView();
  RefreshBookmarkCombo();
  RefreshTitles();
  if (HexView* view = ActiveView()) view->UpdateCaretStatus();
  event.Skip();
}

void MainFrame::OnPageClose(wxAuiNotebookEvent& event) {
  // The page closes (or not) through the same questions as File > Close.
  event.Veto();
  const int index = event.GetSelection();
  CallAfter([this, index] { ClosePage(index); });
}

void MainFrame::Print(bool preview) {
  HexView* view = ActiveView();
  if (view == nullptr) return;
  if (preview) ShowPrintPreview(this, *view);
  else PrintView(this, *view);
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
    case kCmdFilePrintSetup: ShowPageSetup(this); return;
    case kCmdAppExit: Close(); return;
    case kCmdToolsOptions: ShowOptionsDialog(this); if (view) view->Redraw(); return;
    case kCmdHelpTipOfTheDay: ShowTipOfTheDayDialog(this, false); return;
    case kCmdHelpAbout: ShowAboutDialog(this); return;
    case kCmdHelp: ShowHelpContents(this); return;
    case kCmdHelpWhatsThis: {
      wxContextHelp help(this);
      return;
    }
    case kCmdViewToolbarGeneral: ShowBar(0, !BarShown(0)); return;
    case kCmdViewToolbarView: ShowBar(1, !BarShown(1)); return;
    case kCmdViewToolbarTools: ShowBar(2, !BarShown(2)); return;
    case kCmdViewStatusBar:
      GetStatusBar()->Show(!GetStatusBar()->IsShown());
      SendSizeEvent();
      return;
    case kCmdWindowNext:
    case kCmdWindowPrevious:
      if (notebook_->GetPageCount() > 1) notebook_->AdvanceSelection(id == kCmdWindowNext);
      return;
    case kCmdWindowNew: NewWindow(); return;
    case kCmdWindowCascade: CascadeWindows(); return;
    case kCmdWindowTileHorizontal: TileWindows(true); return;
    case kCmdWindowTileVertical: TileWindows(false); return;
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
    case kCmdFileClose: ClosePage(notebook_->GetPageIndex(child)); return;
    case kCmdFileSave: SaveDocument(child, false); break;
    case kCmdFileSaveAs: SaveDocument(child, true); break;
    case kCmdFilePrint: Print(false); break;
    case kCmdFilePrintPreview: Print(true); break;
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
  // A window's own update (the frame, a bar, the notebook, the combo) is no
  // command: disabling it with no document open would leave the frame dead.
  if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject()); window && window->GetId() == id) {
    event.Skip();
    return;
  }
  HexView* view = ActiveView();
  switch (id) {
    case kCmdFileNew: case kCmdFileOpen: case kCmdAppExit: case kCmdToolsOptions:
    case kCmdHelpTipOfTheDay: case kCmdHelpAbout: case kCmdHelp: case kCmdHelpWhatsThis:
    case kCmdFilePrintSetup:
      event.Enable(true);
      return;
    case kCmdViewToolbarGeneral: event.Check(BarShown(0)); return;
    case kCmdViewToolbarView: event.Check(BarShown(1)); return;
    case kCmdViewToolbarTools: event.Check(BarShown(2)); return;
    case kCmdViewStatusBar: event.Check(GetStatusBar()->IsShown()); return;
    case kCmdWindowCascade: case kCmdWindowTileHorizontal: case kCmdWindowTileVertical:
      event.Enable(notebook_->GetPageCount() > 0);
      return;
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
      const bool checked = view::ModeCommandChecked(mode, item.command);
      event.Check(checked);
      event.Enable(view::ModeCommandEnabled(mode, item.command));
      // A check item's native mark can drift from the item's own state (a key
      // pressed while the item was disabled flips it): set it afresh.
      if (auto* menu = dynamic_cast<wxMenu*>(event.GetEventObject())) {
        wxMenuItem* menuItem = menu->FindItem(id);
        if (menuItem && menuItem->GetKind() == wxITEM_CHECK) {
          menuItem->Check(!checked);
          menuItem->Check(checked);
        }
      }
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
  s.toolbars = (GetStatusBar()->IsShown() ? 8 : 0) + (BarShown(0) ? 4 : 0) + (BarShown(2) ? 2 : 0) +
               (BarShown(1) ? 1 : 0);
  SaveBarLayout();
  if (wxConfigBase* config = wxConfigBase::Get(false)) {
    config->SetPath("/Recent File List");
    history_.Save(*config);
    config->SetPath("/");
  }
  timer_.Stop();
  Destroy();
}

}  // namespace dravent::ui
