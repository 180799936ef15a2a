/*
 * Keeps a hex view and its two scroll bars in step. Scroll events and wheel turns become a new top
 * offset or pixel shift in the view's model; then the caret is moved and the view repainted.
 * UpdateScrollBar works the other way and sets both bars from the model. It also stores scale_,
 * which OnScroll hands to ScrollTop, so it has to run after a change of document size or layout
 * before a thumb position is turned into an offset again.
 */
#include "binary_editor/ui/child_frame.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "binary_editor/ui/dialogs/dialog_common.h"
#include "binary_editor/ui/file_names.h"
#include "binary_editor/ui/hex_view.h"
#include "binary_editor/ui/main_frame.h"

namespace dravent::ui {

ChildFrame::ChildFrame(wxWindow* parent, std::shared_ptr<CDraventDoc> doc)
    : wxPanel(parent, wxID_ANY) {
  // Captures nothing and looks the main frame up at call time, so it does not depend on this page
  // still existing. A second page on the same document just installs an equal handler. It must be
  // set before doc is moved into the view below.
  doc->onBookmarksChanged = [] {
    if (MainFrame* frame = TheMainFrame()) frame->RefreshBookmarkCombo();
  };
  view_ = new HexView(this, this, std::move(doc));
  bar_ = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
  // A placeholder until UpdateScrollBar runs. shownThumb_ and shownPosition_ start at -1, which no
  // computed thumb equals, so the first call gets past its no-change test.
  bar_->SetScrollbar(0, 1, 32768, 1);
  bar_->Disable();
  hbar_ = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(view_, 1, wxEXPAND);
  row->Add(bar_, 0, wxEXPAND);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(row, 1, wxEXPAND);
  sizer->Add(hbar_, 0, wxEXPAND);
  SetSizer(sizer);
  // Horizontal scrolling over the width of the row text, in pixels.
  hbar_->Bind(wxEVT_SCROLL_CHANGED, &ChildFrame::OnHScroll, this);
  hbar_->Bind(wxEVT_SCROLL_THUMBTRACK, &ChildFrame::OnHScroll, this);
  hbar_->Bind(wxEVT_SCROLL_LINEUP, &ChildFrame::OnHScroll, this);
  hbar_->Bind(wxEVT_SCROLL_LINEDOWN, &ChildFrame::OnHScroll, this);
  hbar_->Bind(wxEVT_SCROLL_PAGEUP, &ChildFrame::OnHScroll, this);
  hbar_->Bind(wxEVT_SCROLL_PAGEDOWN, &ChildFrame::OnHScroll, this);
  bar_->Bind(wxEVT_SCROLL_LINEUP, &ChildFrame::OnScroll, this);
  bar_->Bind(wxEVT_SCROLL_LINEDOWN, &ChildFrame::OnScroll, this);
  bar_->Bind(wxEVT_SCROLL_PAGEUP, &ChildFrame::OnScroll, this);
  bar_->Bind(wxEVT_SCROLL_PAGEDOWN, &ChildFrame::OnScroll, this);
  bar_->Bind(wxEVT_SCROLL_THUMBTRACK, &ChildFrame::OnScroll, this);
  bar_->Bind(wxEVT_SCROLL_THUMBRELEASE, &ChildFrame::OnScroll, this);
  bar_->Bind(wxEVT_SCROLL_CHANGED, &ChildFrame::OnScroll, this);
  // The wheel moves the view by rows wherever it turns: over the view and
  // over both bars (the bars' own wheel steps are shares of the file).
  for (wxWindow* window : {static_cast<wxWindow*>(view_), static_cast<wxWindow*>(bar_),
                           static_cast<wxWindow*>(hbar_)})
    window->Bind(wxEVT_MOUSEWHEEL, &ChildFrame::OnWheel, this);
}

std::shared_ptr<CDraventDoc> ChildFrame::DocumentPointer() const { return view_->DocumentPointer(); }

// Turns wheel rotation into whole notches and lets WheelScrollBy work out the new top and column.
// The event is not skipped, so a bar's own wheel step is not added on top.
void ChildFrame::OnWheel(wxMouseEvent& event) {
  if (auto* f = TheMainFrame()) f->DataTipCancel();
  auto& m = view_->Model();
  if (!m.initialised) return;
  // Whole notches only; a fine-grained wheel adds up until it makes one.
  // Over a scroll bar the toolkit reports the turn on the other axis, and
  // so the other way round; there it follows the bar.
  const bool overBar = event.GetEventObject() == bar_ || event.GetEventObject() == hbar_;
  wheelRest_ += overBar ? -event.GetWheelRotation() : event.GetWheelRotation();
  // At least 1, as it is divided by below. With a delta of 120, three turns of 50 add up to 150:
  // one notch, and 30 stays in wheelRest_. Division truncates toward zero, so -150 likewise gives
  // -1 and leaves -30.
  const int delta = std::max(event.GetWheelDelta(), 1);
  const int notches = wheelRest_ / delta;
  wheelRest_ -= notches * delta;
  if (notches == 0) return;
  const bool sideways =
      overBar ? event.GetEventObject() == hbar_
              : event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL || event.ShiftDown();
  const int lines = std::max(event.GetLinesPerAction(), 1);
  // Horizontal values go in as character cells while scrollX is in pixels, hence the divisions by
  // charWidth here and the multiplication below: with 8-pixel characters, a scrollX of 40 is
  // column 5.
  const view::WheelScroll s =
      view::WheelScrollBy(notches, lines, sideways, m.top, m.layout.bytesPerRow, m.layout.lastRow,
                          view_->Document().GetSize(), m.scrollX / std::max(m.charWidth, 1),
                          m.layout.LastPaneEnd() + 1, m.clientWidth / std::max(m.charWidth, 1));
  m.ScrollTo(s.top);
  m.scrollX = s.column * m.charWidth;
  view_->UpdateCaretPos();
  view_->Refresh(false);
  UpdateScrollBar();
}

wxString ChildFrame::BaseTitle() const {
  const std::string& path = view_->Document().GetPathName();
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken as the
  // name.
  return path.empty() ? newName : DisplayString(path.substr(path.rfind('/') + 1));
}

// The number is the view's place in the frame's list plus one: the second of two views of a
// modified a.bin reads "a.bin:2 *". It is worked out on each call, so it can change when another
// view opens or closes.
wxString ChildFrame::Title() const {
  wxString title = BaseTitle();
  if (MainFrame* frame = TheMainFrame()) {
    const std::vector<HexView*> views = frame->ViewsOf(&view_->Document());
    if (views.size() > 1) {
      const auto at = std::find(views.begin(), views.end(), view_);
      title += wxString::Format(":%d", static_cast<int>(at - views.begin()) + 1);
    }
  }
  if (view_->Document().IsModified()) title += " *";
  return title;
}

void ChildFrame::OnHScroll(wxScrollEvent& event) {
  auto& m = view_->Model();
  // The bar counts in cells, the model in pixels.
  m.scrollX = std::max(event.GetPosition(), 0) * m.charWidth;
  view_->UpdateCaretPos();
  view_->Refresh(false);
}

// Works in character cells. In a client 800 pixels wide with 8-pixel characters the page is 100
// cells: a row of 76 fits, so scrollX returns to 0 and the bar is hidden; a row of 140 shows the
// bar with positions 0 to 40.
void ChildFrame::UpdateHorizontalBar() {
  auto& m = view_->Model();
  const int width = m.layout.LastPaneEnd() + 1;  // cells
  const int page = std::max(m.clientWidth / std::max(m.charWidth, 1), 1);
  if (width <= page) m.scrollX = 0;
  const int position = m.scrollX / std::max(m.charWidth, 1);
  if (width == shownWidth_ && page == shownPage_ && position == shownX_) return;
  shownWidth_ = width;
  shownPage_ = page;
  shownX_ = position;
  const bool needed = width > page;
  if (needed) hbar_->SetScrollbar(position, page, width, page);
  // Showing or hiding the bar changes the height left for the view, so the sizer runs again, but
  // only when the visibility really changes.
  if (hbar_->IsShown() != needed) {
    hbar_->Show(needed);
    Layout();
  }
}

void ChildFrame::UpdateScrollBar() {
  // view_ is created before bar_, so a call made while the view is being constructed has to stop
  // here.
  if (!bar_ || !view_) return;
  UpdateHorizontalBar();
  const auto& m = view_->Model();
  const view::ScrollBarState s = view::ComputeScrollBar(
      view_->Document().GetSize(), m.layout.bytesPerRow, m.layout.lastRow, m.top);
  scale_ = s.scale;
  // 32768 lies outside the clamped range 1..32767, so going from disabled to enabled or back
  // always changes thumb and is never taken for "no change". Otherwise a scale of 0.5 with a
  // lastRow of 40 gives a thumb of 20.
  const int thumb =
      s.allDisabled ? 32768 : std::clamp(static_cast<int>(s.scale * std::max(m.layout.lastRow, 1)), 1, 32767);
  const int position = s.allDisabled ? 0 : s.position;
  if (thumb == shownThumb_ && position == shownPosition_) return;  // no change: no repaint
  shownThumb_ = thumb;
  shownPosition_ = position;
  if (s.allDisabled) {
    bar_->SetScrollbar(0, 32768, 32768, 32768);
    bar_->Disable();
    return;
  }
  bar_->Enable();
  // The highest position a bar can reach is its range minus its thumb, so adding thumb to the
  // range keeps 32767 reachable whatever the thumb's size.
  bar_->SetScrollbar(position, thumb, 32767 + thumb, thumb);
}

void ChildFrame::OnScroll(wxScrollEvent& event) {
  if (auto* f = TheMainFrame()) f->DataTipCancel();
  auto& m = view_->Model();
  const wxEventType type = event.GetEventType();
  // kEnd stands for events that need no move; wxEVT_SCROLL_CHANGED matches no branch below and so
  // returns early.
  view::ScrollCode code = view::ScrollCode::kEnd;
  if (type == wxEVT_SCROLL_LINEUP) code = view::ScrollCode::kLineUp;
  else if (type == wxEVT_SCROLL_LINEDOWN) code = view::ScrollCode::kLineDown;
  else if (type == wxEVT_SCROLL_PAGEUP) code = view::ScrollCode::kPageUp;
  else if (type == wxEVT_SCROLL_PAGEDOWN) code = view::ScrollCode::kPageDown;
  else if (type == wxEVT_SCROLL_THUMBTRACK || type == wxEVT_SCROLL_THUMBRELEASE)
    code = view::ScrollCode::kThumb;
  if (code == view::ScrollCode::kEnd) return;
  const int64_t newTop = view::ScrollTop(code, m.top, m.layout.bytesPerRow, m.layout.lastRow,
                                         view_->Document().GetSize(), event.GetPosition(), scale_);
  m.ScrollTo(newTop);
  view_->UpdateCaretPos();
  view_->Refresh(false);
  // While the thumb is dragged the bar already stands where the user put it; a position computed
  // back from the new top could differ and pull it away. The other codes move the top by rows or
  // pages, so the bar has to follow.
  if (code != view::ScrollCode::kThumb) UpdateScrollBar();
}

// The view:: function only computes the new mode. Keep Cursor is stored straight in the model; the
// other commands go through the view's ChangeMode.
void ChildFrame::ApplyModeCommand(view::ModeCommand command) {
  const int mode = view::ApplyModeCommand(view_->ViewMode(), command);
  if (command == view::ModeCommand::kKeepCursor) {
    view_->Model().SetMode(mode);
    return;
  }
  view_->ChangeMode(mode);
}

namespace {

// "Bytes per Row": a fixed number 1..128 or the window's width.
class BytesPerRowDialog : public wxDialog {
 public:
  BytesPerRowDialog(wxWindow* parent, int shown, bool fixed)
      : wxDialog(parent, wxID_ANY, "Bytes per Row") {
    fixed_ = new wxRadioButton(this, wxID_ANY, "&Fixed Bytes per Row", wxDefaultPosition,
                               wxDefaultSize, wxRB_GROUP);
    number_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(60, -1), 0,
                             DigitsValidator());
    number_->SetMaxLength(7);
    spin_ = new wxSpinButton(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    // The button's own value is never read, only its up and down events are. A range on both sides
    // of 0 leaves room to step either way.
    spin_->SetRange(-1000, 1000);
    dynamic_ = new wxRadioButton(this, wxID_ANY, "&Dynamic Number of Bytes ");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(fixed_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    row->Add(number_, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(spin_, 0, wxALIGN_CENTER_VERTICAL);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 0, wxALL, 10);
    top->Add(dynamic_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(top);
    number_->ChangeValue(wxString::Format("%i", shown));
    fixed_->SetValue(fixed);
    dynamic_->SetValue(!fixed);
    number_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { fixed_->SetValue(true); });
    number_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) { fixed_->SetValue(true); e.Skip(); });
    // Brings the number into 1..128 when the field is left. ChangeValue sends no text event;
    // SetValue would, and the handler above would then switch back to Fixed just as the user
    // clicks Dynamic.
    number_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
      const int n = Number();
      if (n < 1) number_->ChangeValue("1");
      else if (n > 128) number_->ChangeValue("128");
      e.Skip();
    });
    spin_->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { Step(-1); });
    spin_->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { Step(1); });
    // Focus must not start in the number field, whose focus handler selects Fixed and would
    // override a dynamic mode on opening.
    FindWindow(wxID_OK)->SetFocus();
  }
  // Empty or unreadable text counts as 0, and the clamp makes the long fit an int. The result can
  // lie outside 1..128 as long as the field still has the focus.
  int Number() const {
    long value = 0;
    if (!number_->GetValue().ToLong(&value)) value = 0;
    return static_cast<int>(std::clamp<long>(value, -1000000, 1000000));
  }
  bool Dynamic() const { return dynamic_->GetValue(); }

 private:
  void Step(int delta) {
    // SetValue is used for its text event: stepping the number also selects Fixed.
    number_->SetValue(wxString::Format("%i", view::StepBytesPerRow(Number(), delta)));
  }
  wxRadioButton* fixed_;
  wxRadioButton* dynamic_;
  wxTextCtrl* number_;
  wxSpinButton* spin_;
};

}  // namespace

void ChildFrame::RunBytesPerRowDialog() {
  const int mode = view_->ViewMode();
  BytesPerRowDialog dialog(this, view_->BytesPerRow(), (mode & view::kModeFixed) != 0);
  // Cancel keeps the old mode, yet ChangeMode is still called with it.
  int newMode = mode;
  if (dialog.ShowModal() == wxID_OK)
    newMode = view::ApplyBytesPerRow(mode, dialog.Number(), dialog.Dynamic());
  view_->ChangeMode(newMode);
}

}  // namespace dravent::ui
