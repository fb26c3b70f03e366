/*
 * Reads the real time once and splits it into local date and time fields, with hundredths from the
 * same reading; if the conversion fails, the caller gets the default 1 January 1980.
 */
#include "host/clock_posix.h"

#include <time.h>

LocalTime PosixClock::now() {
  struct timespec moment = {};
  ::clock_gettime(CLOCK_REALTIME, &moment);
  struct tm local = {};
  if (::localtime_r(&moment.tv_sec, &local) == nullptr) return LocalTime{};
  LocalTime time;
  time.year = static_cast<std::uint16_t>(local.tm_year + 1900);
  time.month = static_cast<std::uint16_t>(local.tm_mon + 1);
  time.day = static_cast<std::uint16_t>(local.tm_mday);
  time.dayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
  time.hour = static_cast<std::uint16_t>(local.tm_hour);
  time.minute = static_cast<std::uint16_t>(local.tm_min);
  // A leap second may come as 60, which is held at 59.
  time.second = static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  time.hundredths = static_cast<std::uint16_t>(moment.tv_nsec / 10000000);
  return time;
}
