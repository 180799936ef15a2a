// Status-bar progress: ShowProgress places a text at the left of pane 0 and,
// when a bar is wanted, a 150 x 13 gauge at its right; StepProgress moves the
// gauge and lets the window repaint (paint and size events only, at most
// every 50 ms); HideProgress removes both.
#include "binary_editor/ui/progress.h"

#include <algorithm>
#include <chrono>

#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "binary_editor/doc_progress.h"
#include "binary_editor/ui/file_names.h"

namespace dravent::ui {

namespace {

constexpr int kGaugeRange = 1000;
constexpr auto kRepaintEvery = std::chrono::milliseconds(50);

class StatusBarProgress : public ProgressDisplay {
 public:
  explicit StatusBarProgress(wxFrame* frame) : frame_(frame) {
    // Closing while the document is busy would pull it from under the work:
    // the close waits until the work ends (an open stops at once).
    frame_->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
      if (busy_ && event.CanVeto()) {
        event.Veto();
        closeAsked_ = true;
      } else {
        event.Skip();
      }
    });
  }

  void ShowProgress(bool bar, const std::string& text) override {
    RemoveProgress();
    busy_ = true;
    wxBeginBusyCursor();
    wxStatusBar* status = frame_->GetStatusBar();
    if (status != nullptr && status->IsShown()) {
      // The pane's own text would show through beside the progress text.
      paneText_ = status->GetStatusText(0);
      status->SetStatusText(wxEmptyString, 0);
      wxRect pane;
      status->GetFieldRect(0, pane);
      // The gauge's place at the pane's right, 150 pixels or what a narrow
      // pane holds; the text in the rest, never under the gauge or the next pane.
      const int gaugeWidth = std::clamp(pane.width - 8, 0, 150);
      const int gaugeX = pane.GetRight() - 4 - gaugeWidth;
      text_ = new wxStaticText(status, wxID_ANY, DisplayString(text), wxPoint(pane.x + 3, pane.y + 2),
                               wxSize(std::max(gaugeX - 4 - pane.x - 3, 1), pane.height - 2),
                               wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
      if (bar && gaugeWidth > 0) {
        gauge_ = new wxGauge(status, wxID_ANY, kGaugeRange,
                             wxPoint(gaugeX, pane.y + pane.height / 2 - 6), wxSize(gaugeWidth, 13));
      }
    }
    last_ = {};
    Repaint();
  }

  void StepProgress(int64_t done, int64_t total) override {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < kRepaintEvery) return;
    if (gauge_ != nullptr && done >= 0 && total > 0)
      gauge_->SetValue(static_cast<int>(done * kGaugeRange / total));
    Repaint();
  }

  void HideProgress() override {
    RemoveProgress();
    if (closeAsked_) frame_->CallAfter([this] {
      closeAsked_ = false;
      frame_->Close();
    });
  }

  bool StopAsked() const override { return closeAsked_; }

 private:
  void RemoveProgress() {
    // The gauge goes first: the pane's own text, put back, may paint at
    // once, and must never show beside it.
    if (gauge_ != nullptr) gauge_->Destroy();
    if (text_ != nullptr) {
      text_->Destroy();
      if (wxStatusBar* status = frame_->GetStatusBar()) status->SetStatusText(paneText_, 0);
    }
    text_ = nullptr;
    gauge_ = nullptr;
    if (busy_) wxEndBusyCursor();
    busy_ = false;
  }

  // Lets paint and size events through, so the window never stands blank;
  // keys and clicks wait until the work is done.
  void Repaint() {
    last_ = std::chrono::steady_clock::now();
    if (wxStatusBar* status = frame_->GetStatusBar()) status->Update();
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
  }

  wxFrame* frame_;
  wxStaticText* text_ = nullptr;
  wxGauge* gauge_ = nullptr;
  wxString paneText_;
  bool busy_ = false;
  bool closeAsked_ = false;  // a close came while busy
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace

void InstallProgressDisplay(wxFrame* frame) {
  static StatusBarProgress* display = nullptr;
  delete display;
  display = new StatusBarProgress(frame);
  SetProgressDisplay(display);
}

}  // namespace dravent::ui
