#include "view/record_dates.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordDates, ShowTheCalendarDayOfTheStoredSeconds) {
  struct Case {
    std::int32_t seconds;
    const char* us;
    const char* iso;
  };
  for (const Case& c : {Case{0, "01-01-70", "1970-01-01"}, Case{834148800, "06-07-96", "1996-06-07"},
                        Case{951782400, "02-29-00", "2000-02-29"},
                        Case{2147483647, "01-19-38", "2038-01-19"},
                        Case{-1, "12-31-69", "1969-12-31"}}) {
    EXPECT_EQ(usDate(c.seconds), c.us) << c.seconds;
    EXPECT_EQ(isoDate(c.seconds), c.iso) << c.seconds;
  }
}

TEST(RecordDates, SinceTakesADateOrANumberOfDays) {
  auto stored = [](const DateTime& when) {
    // Days since 1970 of a date in 1996, for the test's own clock.
    return static_cast<std::int64_t>(((when.month == 6 ? 9654 + when.day : 0) * 86400) +
                                     when.hour * 3600);
  };
  const DateTime now{1996, 6, 10, 12, 0, 0};
  std::int64_t since = 0;
  ASSERT_TRUE(parseSince("7", now, stored, &since));
  EXPECT_EQ(since, stored(now) - 7 * 86400);
  ASSERT_TRUE(parseSince("1996-06-03", now, stored, &since));
  EXPECT_EQ(since, stored(DateTime{1996, 6, 3, 0, 0, 0}));
  for (const char* bad : {"", "x", "-7", "1996-6-3", "1996-02-30", "1901-12-12", "2038-01-20",
                          "2038-12-31", "2039-01-01", "99999999",
                          "1996-06-03x"}) {
    EXPECT_FALSE(parseSince(bad, now, stored, &since)) << bad;
  }
}

// Every day a record's seconds can stand for is a bound, those before 1970 and the last
// one included; the bound is wide, so that 00:00 of a day past the 32-bit range does not
// wrap to a moment before every record.
TEST(RecordDates, SinceTakesEveryDayTheRecordsCanHold) {
  auto stored = [](const DateTime& when) { return wideCountOf(when) - 5 * 3600; };
  const DateTime now{2030, 1, 1, 0, 0, 0};
  std::int64_t since = 0;
  for (const char* day : {"1901-12-13", "1969-12-31", "1970-01-01", "2038-01-18", "2038-01-19"}) {
    ASSERT_TRUE(parseSince(day, now, stored, &since)) << day;
  }
  EXPECT_EQ(since, std::int64_t{24855} * 86400 - 5 * 3600);
  ASSERT_TRUE(parseSince("1969-12-31", now, stored, &since));
  EXPECT_EQ(since, -86400 - 5 * 3600);
  auto late = [](const DateTime& when) { return wideCountOf(when) + 23 * 3600; };
  ASSERT_TRUE(parseSince("2038-01-19", now, late, &since));
  EXPECT_GT(since, std::int64_t{INT32_MAX});
}

}  // namespace
