// Display for tests: the same canvas in memory, no window; Flip counts and
// returns at once.
#pragma once

#include <string>

#include "platform/display.h"

namespace platform::fake {

class FakeDisplay : public Display {
 public:
  bool Open(const WindowSpec& spec) override;
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  Size DesktopSize() override { return desktop; }
  void SetTitle(const std::string& t) override { title = t; }
  void ShowPointer(bool shown) override { pointer_shown = shown; }
  void CentreWindow() override { ++centre_calls; }
  void Flip() override { ++flips; }

  Size desktop{1920, 1080};   // what DesktopSize reports
  bool fail_open = false;     // Open fails while set
  std::string title;
  bool pointer_shown = true;
  int centre_calls = 0;
  int flips = 0;
  int opens = 0;

 private:
  bool open_ = false;
};

}  // namespace platform::fake
