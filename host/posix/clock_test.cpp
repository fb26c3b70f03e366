#include "host/posix/clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

bool sameTime(const LocalTime& a, const LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day &&
         a.dayOfWeek == b.dayOfWeek && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second && a.hundredths == b.hundredths;
}

// One clock asked for a run of moments, as a toss asks, against a fresh clock for each
// moment: the remembered second must never outlive its second, across the turn of a
// second, a minute, a day and a year, and back again.
TEST(PosixClock, TheRememberedSecondGivesWhatAFreshConversionGives) {
  // 1999-12-31 23:59:58 UTC and on; whatever the local zone is, the turns of the local
  // fields fall somewhere in and around these seconds.
  const std::int64_t base = 946684798;
  struct Moment {
    std::int64_t seconds;
    std::int64_t nanoseconds;
  };
  const Moment moments[] = {
      {base, 0},           {base, 990000000},     {base + 1, 0},         {base + 1, 500000000},
      {base + 2, 10000000}, {base + 2, 999999999}, {base + 1, 250000000}, {base + 3600, 0},
      {base + 86400, 0},   {base + 86400, 120000000}, {base, 50000000},   {0, 0},
  };
  PosixClock clock;
  for (const Moment& moment : moments) {
    PosixClock fresh;
    LocalTime got = clock.at(moment.seconds, moment.nanoseconds);
    EXPECT_TRUE(sameTime(got, fresh.at(moment.seconds, moment.nanoseconds)))
        << moment.seconds << '.' << moment.nanoseconds;
    EXPECT_EQ(got.hundredths, moment.nanoseconds / 10000000);
  }
  // Within a held second only the hundredths move; the next second shows the next one.
  LocalTime held = clock.at(base + 1, 0);
  EXPECT_EQ(clock.at(base + 1, 980000000).second, held.second);
  EXPECT_EQ(clock.at(base + 2, 0).second, (held.second + 1) % 60);
}

}  // namespace
