// Clock for tests: time moves only when set or by Delay.
#pragma once

#include <vector>

#include "platform/clock.h"

namespace platform::fake {

class FakeClock : public Clock {
 public:
  uint64_t Milliseconds() override { return now; }
  void Delay(int ms) override {
    delays.push_back(ms);
    if (ms > 0) now += static_cast<uint64_t>(ms);
  }
  LocalDate Today() override { return date; }

  uint64_t now = 0;
  std::vector<int> delays;
  LocalDate date{2024, 1, 15, 12, 0, 0, 1};
};

}  // namespace platform::fake
