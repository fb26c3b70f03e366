// The DOS clock: the current local date and time; and, for waits and time limits, a
// monotonic time that no change of the date moves, and a sleep on it.
#pragma once

#include <chrono>
#include <cstdint>

struct LocalTime {
  std::uint16_t year = 1980;
  std::uint16_t month = 1;
  std::uint16_t day = 1;
  std::uint16_t dayOfWeek = 2;  // 0 = Sunday, as DOS numbers them
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime now() = 0;
  // Milliseconds from some start of the host's own: only the difference of two readings
  // means anything. It never goes back.
  virtual std::chrono::milliseconds steadyNow() = 0;
  // Returns once the monotonic time has moved on by at least duration.
  virtual void sleepFor(std::chrono::milliseconds duration) = 0;
};
