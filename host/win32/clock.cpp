#include "host/win32/clock.h"

#include <windows.h>

LocalTime Win32Clock::now() {
  SYSTEMTIME local = {};
  ::GetLocalTime(&local);
  LocalTime time;
  time.year = local.wYear;
  time.month = local.wMonth;
  time.day = local.wDay;
  time.dayOfWeek = local.wDayOfWeek;
  time.hour = local.wHour;
  time.minute = local.wMinute;
  time.second = local.wSecond > 59 ? 59 : local.wSecond;
  time.hundredths = static_cast<std::uint16_t>(local.wMilliseconds / 10);
  return time;
}
