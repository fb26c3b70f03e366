/*
 * Checks the date texts against fixed seconds and parseSince against clocks written as lambdas, so
 * that no time zone setting of the machine affects the results. Tables of named cases drive the
 * shown dates and the refused texts; two plain tests work out accepted bounds to the second.
 */
#include "view/record_dates.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct CalendarCase {
  const char* name;
  std::int32_t seconds;
  const char* us;
  const char* iso;
};

// GoogleTest finds this by the argument's type, so it must stay in the struct's namespace; a
// failure then shows the case's name instead of its raw bytes.
void PrintTo(const CalendarCase& c, std::ostream* out) { *out << c.name; }

class RecordDatesShown : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(RecordDatesShown, AsTheCalendarDayOfTheStoredSeconds) {
  EXPECT_EQ(usDate(GetParam().seconds), GetParam().us);
  EXPECT_EQ(isoDate(GetParam().seconds), GetParam().iso);
}

// The cases sit where a conversion can slip: zero, noon of an ordinary day (9654.5 days), a leap
// day whose two-digit year is 00, the largest 32-bit count, and one second before 1970, which
// belongs to the day before.
INSTANTIATE_TEST_SUITE_P(
    Seconds, RecordDatesShown,
    ::testing::Values(CalendarCase{"Zero", 0, "01-01-70", "1970-01-01"},
                      CalendarCase{"June1996", 834148800, "06-07-96", "1996-06-07"},
                      CalendarCase{"LeapDay2000", 951782400, "02-29-00", "2000-02-29"},
                      CalendarCase{"Largest", 2147483647, "01-19-38", "2038-01-19"},
                      CalendarCase{"OneBefore1970", -1, "12-31-69", "1969-12-31"}),
    [](const ::testing::TestParamInfo<CalendarCase>& caseInfo) {
      // GoogleTest builds the test's name from this, so case names must be unique and hold only
      // letters, digits or underscores.
      return std::string(caseInfo.param.name);
    });

TEST(RecordDates, SinceTakesADateOrANumberOfDays) {
  auto stored = [](const DateTime& when) {
    // Days since 1970 of a date in 1996, for the test's own clock.
    return static_cast<std::int64_t>(((when.month == 6 ? 9654 + when.day : 0) * 86400) +
                                     when.hour * 3600);
  };
  const DateTime now{1996, 6, 10, 12, 0, 0};
  std::int64_t since = 0;
  // The clock gives (9654 + 10) * 86400 + 12 * 3600 = 835012800, and seven days take off 604800;
  // the hour of now is kept.
  ASSERT_TRUE(parseSince("7", now, stored, &since));
  EXPECT_EQ(since, 834408000);  // June 10 at 12:00 as the test counts, less seven days
  // A date counts from its own midnight: (9654 + 3) * 86400, with nothing of now in it.
  ASSERT_TRUE(parseSince("1996-06-03", now, stored, &since));
  EXPECT_EQ(since, 834364800);  // June 3 at 00:00 as the test counts
}

struct RefusedSinceCase {
  const char* name;
  const char* text;
};

void PrintTo(const RefusedSinceCase& c, std::ostream* out) { *out << c.name; }

class RecordDatesSinceRefuses : public ::testing::TestWithParam<RefusedSinceCase> {};

TEST_P(RecordDatesSinceRefuses, ATextThatIsNeitherADateNorANumberOfDays) {
  const DateTime now{1996, 6, 10, 12, 0, 0};
  std::int64_t since = 0;
  EXPECT_FALSE(parseSince(GetParam().text, now, [](const DateTime&) { return 0; }, &since));
}

// Each text fails at a different point: "-7" is not all digits and too short for a date,
// 1996-02-30 has the right shape but no such day, 1901-12-12 and 2038-01-20 lie one day outside
// the limits, and the tail makes eleven characters.
INSTANTIATE_TEST_SUITE_P(
    Texts, RecordDatesSinceRefuses,
    ::testing::Values(RefusedSinceCase{"Empty", ""}, RefusedSinceCase{"Letter", "x"},
                      RefusedSinceCase{"NegativeDays", "-7"},
                      RefusedSinceCase{"DateWithoutLeadingZeros", "1996-6-3"},
                      RefusedSinceCase{"NoSuchDay", "1996-02-30"},
                      RefusedSinceCase{"DayBeforeTheFirstRecordDay", "1901-12-12"},
                      RefusedSinceCase{"DayAfterTheLastRecordDay", "2038-01-20"},
                      RefusedSinceCase{"LaterIn2038", "2038-12-31"},
                      RefusedSinceCase{"In2039", "2039-01-01"},
                      RefusedSinceCase{"TooManyDays", "99999999"},
                      RefusedSinceCase{"DateWithATail", "1996-06-03x"}),
    [](const ::testing::TestParamInfo<RefusedSinceCase>& caseInfo) {
      return std::string(caseInfo.param.name);
    });

// Every day a record's seconds can stand for is a bound, those before 1970 and the last
// one included; the bound is wide, so that 00:00 of a day past the 32-bit range does not
// wrap to a moment before every record.
TEST(RecordDates, SinceTakesEveryDayTheRecordsCanHold) {
  auto stored = [](const DateTime& when) { return wideCountOf(when) - 5 * 3600; };
  const DateTime now{2030, 1, 1, 0, 0, 0};
  std::int64_t since = 0;
  // 2038-01-19 must stay last, since the check after the loop reads the bound it leaves in since.
  for (const char* day : {"1901-12-13", "1969-12-31", "1970-01-01", "2038-01-18", "2038-01-19"}) {
    ASSERT_TRUE(parseSince(day, now, stored, &since)) << day;
  }
  // Day 24855 starts at 2147472000; five hours less is 2147454000, still within 32 bits.
  EXPECT_EQ(since, std::int64_t{24855} * 86400 - 5 * 3600);
  ASSERT_TRUE(parseSince("1969-12-31", now, stored, &since));
  EXPECT_EQ(since, -86400 - 5 * 3600);
  // A shift of 23 hours the other way gives 2147554800, past the 32-bit limit of 2147483647, where
  // a narrow bound would turn negative.
  auto late = [](const DateTime& when) { return wideCountOf(when) + 23 * 3600; };
  ASSERT_TRUE(parseSince("2038-01-19", now, late, &since));
  EXPECT_GT(since, std::int64_t{INT32_MAX});
}

}  // namespace
