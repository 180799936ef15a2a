// Time, delays, the platform's pseudo-random generator and the local date.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct LocalDate {
  int year = 1970;   // e.g. 2024
  int month = 1;     // 1-12
  int day = 1;       // 1-31
  int hour = 0, minute = 0, second = 0;
  int weekday = 4;   // 0 Sunday .. 6 Saturday
};

// The C library's fixed 24-character form, "Wed Jun 30 21:49:08 1993".
std::string AscTime(const LocalDate& d);

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a steady clock since an arbitrary start.
  virtual uint64_t Milliseconds() = 0;
  virtual void Delay(int ms) = 0;
  virtual LocalDate Today() = 0;
};

// The steady system clock.
Clock& SystemClock();

// A whole number from lo to hi inclusive (hi < lo gives lo), from a generator
// the program never seeds: the same sequence on every run.
int Random(int lo, int hi);

// The clock of the backends in use (see backends.h). Named so it does not
// clash with the C library's clock().
Clock& timing();

}  // namespace platform
