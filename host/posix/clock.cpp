/*
 * Reads the system's clocks and turns them into calendar fields or milliseconds. now passes the
 * real time to at, which keeps the last converted second in the held members and calls localtime_r
 * only when the second differs. steadyNow and sleepFor touch none of that state.
 */
#include "host/posix/clock.h"

#include <errno.h>
#include <time.h>

LocalTime PosixClock::now() {
  struct timespec moment = {};
  ::clock_gettime(CLOCK_REALTIME, &moment);
  return at(moment.tv_sec, moment.tv_nsec);
}

LocalTime PosixClock::at(std::int64_t seconds, std::int64_t nanoseconds) {
  if (!held_ || seconds != heldSecond_) {
    const auto whole = static_cast<time_t>(seconds);
    struct tm local = {};
    if (::localtime_r(&whole, &local) == nullptr) {
      // Without this a later call for the previously held second would still reuse it.
      held_ = false;
      return LocalTime{};
    }
    LocalTime time;
    time.year = static_cast<std::uint16_t>(local.tm_year + 1900);
    time.month = static_cast<std::uint16_t>(local.tm_mon + 1);
    time.day = static_cast<std::uint16_t>(local.tm_mday);
    time.dayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
    time.hour = static_cast<std::uint16_t>(local.tm_hour);
    time.minute = static_cast<std::uint16_t>(local.tm_min);
    // A leap second may arrive as 60 and is given as 59.
    time.second = static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    held_ = true;
    heldSecond_ = seconds;
    heldTime_ = time;
  }
  LocalTime time = heldTime_;
  // One hundredth is ten million nanoseconds: 980000000 gives 98.
  time.hundredths = static_cast<std::uint16_t>(nanoseconds / 10000000);
  return time;
}

std::chrono::milliseconds PosixClock::steadyNow() {
  struct timespec moment = {};
  ::clock_gettime(CLOCK_MONOTONIC, &moment);
  return std::chrono::milliseconds(std::int64_t{moment.tv_sec} * 1000 +
                                   moment.tv_nsec / 1000000);
}

// A signal that wakes the sleep early does not shorten it: the rest is slept.
void PosixClock::sleepFor(std::chrono::milliseconds duration) {
  if (duration.count() <= 0) return;
  struct timespec pause = {static_cast<time_t>(duration.count() / 1000),
                           static_cast<long>(duration.count() % 1000) * 1000000L};
  // nanosleep writes the unslept rest back into pause, so the loop resumes with what remains.
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}
