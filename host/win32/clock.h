// The clock on Windows: the local time as GetLocalTime gives it.
#pragma once

#include "host/clock.h"

class Win32Clock : public Clock {
 public:
  LocalTime now() override;
};
