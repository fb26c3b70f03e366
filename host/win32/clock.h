// The clock on Windows: the local time as GetLocalTime gives it; the monotonic time is
// the tick count since the system started.
#pragma once

#include "host/clock.h"

class Win32Clock : public Clock {
 public:
  LocalTime now() override;
  std::chrono::milliseconds steadyNow() override;
  void sleepFor(std::chrono::milliseconds duration) override;
};
