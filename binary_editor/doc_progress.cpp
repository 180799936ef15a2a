// The progress hook of the document's long work.
#include "binary_editor/doc_progress.h"

namespace dravent {

namespace {

// Reports a job's progress to the one installed display. A scope shows itself when it is built or
// from the first Step at least 150 ms later, and its destructor hides it again. While g_shown is
// set, new scopes count as nested, and their steps pass on the chance to repaint without a
// position.
ProgressDisplay* g_display = nullptr;
bool g_shown = false;  // a scope's progress is on screen

constexpr auto kSlowWork = std::chrono::milliseconds(150);

}  // namespace

void SetProgressDisplay(ProgressDisplay* display) { g_display = display; }
ProgressDisplay* GetProgressDisplay() { return g_display; }

ProgressScope::ProgressScope(bool bar, const std::string& text, int64_t total, When when)
    : bar_(bar), text_(text), total_(total > 0 ? total : 1), start_(std::chrono::steady_clock::now()) {
  nested_ = g_shown;
  if (when == kAtOnce) Show();
}

ProgressScope::~ProgressScope() {
  if (!shown_) return;
  g_shown = false;
  if (g_display) g_display->HideProgress();
}

void ProgressScope::Show() {
  if (shown_ || nested_ || g_display == nullptr) return;
  shown_ = true;
  g_shown = true;
  g_display->ShowProgress(bar_, text_);
}

bool ProgressScope::StopAsked() { return g_display != nullptr && g_display->StopAsked(); }

void ProgressScope::Step(int64_t done) {
  if (!shown_ && !nested_ && std::chrono::steady_clock::now() - start_ >= kSlowWork) Show();
  // A job that reports more than its total is held at the full bar.
  if (shown_) g_display->StepProgress(done < total_ ? done : total_, total_);
  else if (nested_ && g_display) g_display->StepProgress(-1, 0);
}

}  // namespace dravent
