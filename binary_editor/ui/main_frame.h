// MainFrame: the editor's main window: two menu bars (a short one while no
// document is open, the full one with a document), three toolbars that float
// and dock (General with the bookmark combo, View, Tools), a status bar with
// the caret position and "OVR", the documents as notebook pages that can be
// tiled side by side or one above the other, and the 250 ms DataTip clock.
#pragma once

#include <array>
#include <memory>
#include <string>

#include <wx/aui/aui.h>
#include <wx/filehistory.h>
#include <wx/frame.h>
#include <wx/timer.h>

class wxAuiNotebook;
class wxAuiNotebookEvent;
class wxAuiToolBar;
class wxAuiToolBarEvent;

namespace dravent {
class CDraventDoc;
}

namespace dravent::ui {

class CIconMenu;
class ChildFrame;
class HexView;

class MainFrame : public wxFrame {
 public:
  MainFrame();
  ~MainFrame() override;

  // Opens a file in a new page (false on failure, message shown).
  bool OpenDocument(const wxString& path);
  void NewDocument();
  // A second view on the active document.
  void NewWindow();
  // Tile: every view gets its own part of the window, side by side
  // (vertical) or one above the other (horizontal); Cascade gathers them
  // into one stack of pages again.
  void TileWindows(bool horizontal);
  void CascadeWindows();
  ChildFrame* ActiveChild();
  HexView* ActiveView();
  // Views of a document, in page order.
  std::vector<HexView*> ViewsOf(const CDraventDoc* doc);

  void SetStatusPane(int pane, const wxString& text);
  // DataTip clock: the pointer moved over a view (restart at 0) or anything
  // that cancels the tip happened (51 = idle).
  void DataTipMoved(HexView* view);
  void DataTipCancel();
  void DataTipRestart();
  void RefreshBookmarkCombo();
  void RefreshTitles();
  // A view changed its document: the other views of it repaint.
  void DocumentChanged(HexView* source);

  wxFileHistory history_;

 private:
  void PlaceOnScreen();
  // The two menu bars, drawn by the editor: with a document and without.
  void BuildMenuDocument();
  void BuildMenuEmpty();
  wxMenuBar* FinishMenuBar(CIconMenu& menu);
  // Shows the bar that fits: the full one while a document is open.
  wxMenuBar* WantedMenuBar();
  void ScheduleMenuBar();
  void UpdateMenuBar();
  void BuildToolbars();
  void SizeStatusPanes();
  void FitStatusPanes();
  void ScheduleFitBars();
  void FitBars();
  void OnBarOverflow(wxAuiToolBarEvent& event);
  void RestoreBarLayout();
  void SaveBarLayout();
  void OnCommand(wxCommandEvent& event);
  void OnUpdateUi(wxUpdateUIEvent& event);
  void OnTimer(wxTimerEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnPageChanged(wxAuiNotebookEvent& event);
  void OnPageClose(wxAuiNotebookEvent& event);
  void AddChild(ChildFrame* child);
  bool SaveDocument(ChildFrame* child, bool saveAs);
  // Closes every window of the document, asking nothing.
  void CloseDocumentWindows(const CDraventDoc* doc);
  bool ClosePage(int index);
  bool BarShown(int index);
  void ShowBar(int index, bool show);
  void Print(bool preview);

  wxAuiManager aui_;
  wxAuiNotebook* notebook_ = nullptr;
  wxAuiToolBar* bars_[3] = {};  // General, View, Tools
  wxWindow* combo_ = nullptr;
  wxTimer timer_;
  HexView* tipView_ = nullptr;
  int hoverCounter_ = 51;
  int newCount_ = 0;
  std::array<int, 6> paneWidths_{};  // each status pane's width for its widest text
  bool fitPending_ = false;
  wxSize naturalSizes_[3][2];  // each bar laid out along and across, every button shown
  std::unique_ptr<CIconMenu> menuDocument_, menuEmpty_;
  wxMenuBar* barDocument_ = nullptr;  // the one not shown belongs to the frame too
  wxMenuBar* barEmpty_ = nullptr;
  bool menuBarPending_ = false;
};

MainFrame* TheMainFrame();

}  // namespace dravent::ui
