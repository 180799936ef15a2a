// Progress of the document's long work (open, save, search, Replace All, a
// big tail moved by an insertion or deletion, growing or shrinking the file).
// The window installs a ProgressDisplay that shows the text and bar in the
// status bar with a busy cursor and repaints while the work goes on; without
// one nothing is shown. No window code lives here.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace dravent {

class ProgressDisplay {
 public:
  virtual ~ProgressDisplay() = default;
  // Shows the text, with a bar running from 0 to the work's total when bar is set.
  virtual void ShowProgress(bool bar, const std::string& text) = 0;
  // done of total units are finished; also the window's chance to repaint.
  // done < 0 brings no new position (work nested in another), only that chance.
  virtual void StepProgress(int64_t done, int64_t total) = 0;
  virtual void HideProgress() = 0;
  // The user asked to close the program while the work runs: work that can
  // stop without harm (an open) stops.
  virtual bool StopAsked() const { return false; }
};

void SetProgressDisplay(ProgressDisplay* display);
ProgressDisplay* GetProgressDisplay();

// Shows the progress for the life of one piece of work. kAtOnce shows it from
// the start; kWhenSlow only once the work has lasted a moment (a search that
// ends in its first block shows nothing). While a scope is shown, scopes
// opened inside it show nothing of their own.
class ProgressScope {
 public:
  enum When { kAtOnce, kWhenSlow };
  ProgressScope(bool bar, const std::string& text, int64_t total, When when = kAtOnce);
  ~ProgressScope();
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

  void Step(int64_t done);
  // See ProgressDisplay::StopAsked.
  static bool StopAsked();

 private:
  void Show();

  bool bar_;
  std::string text_;
  int64_t total_;
  bool shown_ = false;
  bool nested_ = false;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace dravent
