/*
 * Supplies the system clock, fixed-form date text and repeatable pseudo-random numbers.
 * Milliseconds counts from the first SystemClock call, which builds the shared clock, while Today
 * reads the wall clock and can jump when that is set.
 */
#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <thread>

namespace platform {

namespace {
class SteadyClock : public Clock {
 public:
  uint64_t Milliseconds() override {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start_)
                                     .count());
  }
  void Delay(int ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  LocalDate Today() override {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The C library counts years from 1900 and months from 0.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
            tm.tm_wday};
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
}  // namespace

Clock& SystemClock() {
  static SteadyClock c;
  return c;
}

std::string AscTime(const LocalDate& d) {
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  // An invalid weekday or month falls back to the first name instead of indexing outside the
  // table; the remainders below likewise print day 131 as 31.
  int wd = d.weekday >= 0 && d.weekday < 7 ? d.weekday : 0;
  int mo = d.month >= 1 && d.month <= 12 ? d.month - 1 : 0;
  std::snprintf(buf, sizeof buf, "%s %s %2d %02d:%02d:%02d %d", days[wd], months[mo], d.day % 100,
                d.hour % 100, d.minute % 100, d.second % 100, d.year);
  return buf;
}

int Random(int lo, int hi) {
  static std::mt19937 generator;  // default seed: never seeded by the program
  if (hi <= lo) return lo;
  // Needs 64 bits: the full int range holds 4294967296 values, which would wrap to 0 in 32 bits
  // and make the remainder divide by zero.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
  return static_cast<int>(lo + static_cast<int64_t>(generator() % span));
}

}  // namespace platform
