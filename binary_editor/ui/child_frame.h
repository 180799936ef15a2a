// ChildFrame: one notebook page holding a HexView and its vertical scroll
// bar (range 0..32767); it turns scroll bar events and the mouse wheel into
// top-offset changes and handles the view-mode commands of the View menu.
#pragma once

#include <memory>

#include <wx/panel.h>

#include "binary_editor/dravent_doc.h"
#include "binary_editor/ui/view_layout.h"

class wxScrollBar;
class wxScrollEvent;

namespace dravent::ui {

class HexView;

class ChildFrame : public wxPanel {
 public:
  ChildFrame(wxWindow* parent, std::shared_ptr<CDraventDoc> doc);

  HexView* View() { return view_; }
  // The document, shared by every view of it.
  std::shared_ptr<CDraventDoc> DocumentPointer() const;
  // Sets the bar's position and arrows from the view's layout.
  void UpdateScrollBar();
  void ApplyModeCommand(view::ModeCommand command);
  void RunBytesPerRowDialog();
  // Title of the page: file name, or "Hex<n>" for a new document; with
  // more than one view of the document, ":<number of the view>" follows;
  // " *" marks a modified document.
  wxString Title() const;
  wxString BaseTitle() const;
  wxString newName;

 private:
  void OnScroll(wxScrollEvent& event);
  void OnWheel(wxMouseEvent& event);
  void OnHScroll(wxScrollEvent& event);
  void UpdateHorizontalBar();

  HexView* view_ = nullptr;
  wxScrollBar* bar_ = nullptr;
  wxScrollBar* hbar_ = nullptr;
  int shownWidth_ = -1, shownPage_ = -1, shownX_ = -1;
  double scale_ = 1.0;
  int shownThumb_ = -1;
  int shownPosition_ = -1;
  int wheelRest_ = 0;
};

}  // namespace dravent::ui
