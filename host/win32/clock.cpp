/*
 * Takes the time of day from the local wall clock but measures waits by the tick count, so setting
 * the clock neither shortens nor stretches a sleep.
 */
#include "host/win32/clock.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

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
  // A leap second reported as 60 is held at 59.
  time.second = local.wSecond > 59 ? 59 : local.wSecond;
  // Cut, not rounded: 987 ms gives 98, and 999 ms gives 99, never 100.
  time.hundredths = static_cast<std::uint16_t>(local.wMilliseconds / 10);
  return time;
}

std::chrono::milliseconds Win32Clock::steadyNow() {
  return std::chrono::milliseconds(static_cast<std::int64_t>(::GetTickCount64()));
}

// Sleep may end a tick early; the rest is slept, so the wait is never shorter.
void Win32Clock::sleepFor(std::chrono::milliseconds duration) {
  if (duration.count() <= 0) return;
  const std::chrono::milliseconds until = steadyNow() + duration;
  // Each round sleeps what is left, capped below 0xFFFFFFFF, which Sleep takes as endless.
  for (std::chrono::milliseconds now = steadyNow(); now < until; now = steadyNow()) {
    ::Sleep(static_cast<DWORD>(std::min<std::int64_t>((until - now).count(), 0x7FFFFFFF)));
  }
}
