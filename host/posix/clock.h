// The clock on a POSIX host: the system's real time in the local time zone.
#pragma once

#include <cstdint>

#include "host/clock.h"

class PosixClock : public Clock {
 public:
  LocalTime now() override;
  std::chrono::milliseconds steadyNow() override;
  void sleepFor(std::chrono::milliseconds duration) override;
  // The local time of a moment of the real clock. The zone does not change during a run,
  // so the calendar fields of the last whole second are remembered and only the
  // hundredths are worked out again while the second lasts.
  LocalTime at(std::int64_t seconds, std::int64_t nanoseconds);

 private:
  bool held_ = false;
  std::int64_t heldSecond_ = 0;
  LocalTime heldTime_ = {};
};
