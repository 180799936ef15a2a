// Test support: holds a child process where the progress of its work reaches
// a point, marking the moment with a file, so that it can be killed there.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "binary_editor/doc_progress.h"

namespace dravent {

class HoldAt : public ProgressDisplay {
 public:
  // point(done, total) tells where to stop; ShowProgress counts as (0, 1).
  HoldAt(std::string flag, std::function<bool(int64_t, int64_t)> point)
      : flag_(std::move(flag)), point_(std::move(point)) {}
  void ShowProgress(bool, const std::string&) override { Check(0, 1); }
  void StepProgress(int64_t done, int64_t total) override { Check(done, total); }
  void HideProgress() override {}

 private:
  void Check(int64_t done, int64_t total) {
    if (!point_(done, total)) return;
    std::ofstream(flag_) << "";
    for (;;) pause();
  }
  std::string flag_;
  std::function<bool(int64_t, int64_t)> point_;
};

}  // namespace dravent
