// MainFrame: the editor's main window: menu bar, toolbar with the bookmark
// combo, status bar (messages, caret position, "OVR"), a notebook of
// document pages, and the 250 ms DataTip clock.
#pragma once

#include <string>

#include <wx/filehistory.h>
#include <wx/frame.h>
#include <wx/timer.h>

class wxNotebook;
class wxBookCtrlEvent;
class wxToolBar;
class wxBoxSizer;
class wxPanel;

namespace dravent::ui {

class ChildFrame;
class HexView;

class MainFrame : public wxFrame {
 public:
  MainFrame();
  ~MainFrame() override;

  // Opens a file in a new page (false on failure, message shown).
  bool OpenDocument(const wxString& path);
  void NewDocument();
  ChildFrame* ActiveChild();
  HexView* ActiveView();

  void SetStatusPane(int pane, const wxString& text);
  // DataTip clock: the pointer moved over a view (restart at 0) or anything
  // that cancels the tip happened (51 = idle).
  void DataTipMoved(HexView* view);
  void DataTipCancel();
  void DataTipRestart();
  void RefreshBookmarkCombo();
  void RefreshTitles();

 private:
  void BuildMenus();
  void BuildToolbar();
  void OnCommand(wxCommandEvent& event);
  void OnUpdateUi(wxUpdateUIEvent& event);
  void OnTimer(wxTimerEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnPageChanged(wxBookCtrlEvent& event);
  bool SaveDocument(ChildFrame* child, bool saveAs);
  bool ClosePage(int index);
  void ShowBar(int index, bool show);

  wxNotebook* notebook_ = nullptr;
  wxPanel* panel_ = nullptr;
  wxBoxSizer* toolbarRow_ = nullptr;
  wxToolBar* bars_[3] = {};  // General, View, Tools
  wxWindow* combo_ = nullptr;
  wxTimer timer_;
 public:
  wxFileHistory history_;

 private:
  HexView* tipView_ = nullptr;
  int hoverCounter_ = 51;
  int newCount_ = 0;
};

MainFrame* TheMainFrame();

}  // namespace dravent::ui
