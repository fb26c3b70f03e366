// The clock on a POSIX host: the system's real time in the local time zone.
#pragma once

#include "host/clock.h"

class PosixClock : public Clock {
 public:
  LocalTime now() override;
};
