/*
 * Checks the conversions between calendar dates and second counts in both directions, and the TZ
 * offset that only the storing direction applies. Known counts pin each direction, round trips tie
 * the two together, and a sweep over every day from 1970 to 2038 compares the era arithmetic with
 * plain summing. A fake environment supplies TZ and counts how often it is read, which makes the
 * caching rule visible. Since a well-formed TZ stays in the TzCache, a test that changes TZ has to
 * start from an empty cache for the change to count.
 */
#include "support/unix_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/fake_host.h"

namespace {

TEST(DaysInMonth, LongMonthsFromTheBitTableAndGregorianFebruary) {
  // Index 0 is a filler, so that the month number indexes the table directly.
  const std::uint16_t expected[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (std::uint16_t month = 1; month <= 12; ++month) {
    EXPECT_EQ(daysInMonth(month, 1997), expected[month]) << month;
  }
  EXPECT_EQ(daysInMonth(2, 1996), 29);
  // Century years are leap only when 400 divides them, so 1900 and 2100 have 28 days while 2000
  // has 29.
  EXPECT_EQ(daysInMonth(2, 1900), 28);
  EXPECT_EQ(daysInMonth(2, 2000), 29);
  EXPECT_EQ(daysInMonth(2, 2100), 28);
  // Out-of-range months are answered without reading past the 16-bit constant.
  EXPECT_EQ(daysInMonth(0, 1997), 30);
  // A month of 16 or more must skip the shift: shifting by more bits than the type holds is
  // undefined in C++.
  EXPECT_EQ(daysInMonth(65535, 1997), 30);
}

// DateTime has no equality operator; as a vector the six fields compare in one step and are all
// printed on a mismatch.
std::vector<int> fieldsOf(const DateTime& t) {
  return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

TEST(DateTimeOfCount, ReadsAStoredCountBackAsItsCalendarTime) {
  struct Case {
    std::int32_t seconds;
    DateTime expected;
  };
  // The negative counts test the borrow of a day: -1 divides into day 0 and second -1, which
  // becomes day -1 and second 86399, so 23:59:59 on the last day of 1969. The pair around
  // 951782400 crosses into a leap day.
  const Case cases[] = {
      {0, {1970, 1, 1, 0, 0, 0}},
      {951782399, {2000, 2, 28, 23, 59, 59}},
      {951782400, {2000, 2, 29, 0, 0, 0}},
      {-1, {1969, 12, 31, 23, 59, 59}},
      {INT32_MAX, {2038, 1, 19, 3, 14, 7}},
      {INT32_MIN, {1901, 12, 13, 20, 45, 52}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fieldsOf(dateTimeOfCount(c.seconds)), fieldsOf(c.expected)) << c.seconds;
  }
}

TEST(DateTimeOfCount, ReadsBackWhatToUnixTimeStored) {
  // No TZ is set, so the offset is 0. With another offset the round trip would differ by those
  // hours, because reading back undoes no shift.
  FakeEnvironment environment;
  TzCache cache;
  for (DateTime when : {DateTime{1980, 1, 1, 0, 0, 0}, DateTime{1996, 12, 31, 23, 59, 59},
                        DateTime{2024, 2, 29, 12, 30, 5}, DateTime{2038, 1, 19, 3, 14, 7}}) {
    std::int32_t stored = 0;
    toUnixTime(when, stored, cache, environment);
    EXPECT_EQ(fieldsOf(dateTimeOfCount(stored)), fieldsOf(when)) << stored;
  }
}

// The wide count agrees with the stored counts wherever they reach, and goes on past them.
TEST(WideCountOf, IsTheCountOfEveryDateTheRecordsHoldAndOfLaterOnes) {
  for (std::int32_t seconds : {INT32_MIN, -1, 0, 951782400, 1234567890, INT32_MAX}) {
    EXPECT_EQ(wideCountOf(dateTimeOfCount(seconds)), seconds) << seconds;
  }
  // INT32_MAX falls on day 24855, 2038-01-19, so these two dates lie past what 32 bits hold and
  // must not wrap. The last case lies before 1970: 25567 days separate 1900-01-01 from the epoch,
  // less the 59 of January and a 28-day February.
  EXPECT_EQ(wideCountOf(DateTime{2038, 1, 20, 0, 0, 0}), std::int64_t{24856} * 86400);
  EXPECT_EQ(wideCountOf(DateTime{2038, 12, 31, 0, 0, 0}), std::int64_t{25201} * 86400);
  EXPECT_EQ(wideCountOf(DateTime{1900, 3, 1, 0, 0, 0}), std::int64_t{-25508} * 86400);
}

TEST(DaysInYear, FollowsFebruary) {
  EXPECT_EQ(daysInYear(1997), 365);
  EXPECT_EQ(daysInYear(1996), 366);
  EXPECT_EQ(daysInYear(2000), 366);
  EXPECT_EQ(daysInYear(1900), 365);
}

class UnixTime : public ::testing::Test {
 protected:
  // Starts from the marker, so a rejected date shows as kUntouched. The cache belongs to the
  // fixture and carries over between calls within one test.
  std::int32_t convert(DateTime when) {
    std::int32_t target = kUntouched;
    toUnixTime(when, target, cache, environment);
    return target;
  }
  void setTz(const std::string& value) { environment.variables["TZ"] = value; }

  static constexpr std::int32_t kUntouched = 0x5A5A5A5A;
  TzCache cache = {};
  FakeEnvironment environment = {};
};

TEST_F(UnixTime, CountsSecondsSince1970) {
  EXPECT_EQ(convert({1970, 1, 1, 0, 0, 0}), 0);
  EXPECT_EQ(convert({1996, 6, 7, 12, 0, 0}), 834148800);
  EXPECT_EQ(convert({2000, 2, 29, 0, 0, 0}), 951782400);
  EXPECT_EQ(convert({2000, 3, 1, 0, 0, 0}), 951782400 + 86400);
  EXPECT_EQ(convert({2038, 1, 19, 3, 14, 7}), 2147483647);
}

// Every day of the range, against the count of whole years and months before it summed
// one by one from 1970: leap years, the turns of months and years and both range edges.
TEST_F(UnixTime, EveryDayOfTheRangeCountsTheYearsAndMonthsBeforeIt) {
  // Two running sums: daysBefore moves on by whole years, daysBeforeMonth restarts from it each
  // year and moves on by months. Both rely on daysInMonth and daysInYear, which have tests of
  // their own.
  std::int64_t daysBefore = 0;
  for (std::uint16_t year = 1970; year <= 2038; ++year) {
    std::int64_t daysBeforeMonth = daysBefore;
    for (std::uint16_t month = 1; month <= 12; ++month) {
      for (std::uint16_t day = 1; day <= daysInMonth(month, year); ++day) {
        std::int64_t days = daysBeforeMonth + day - 1;
        std::int64_t seconds = days * 86400 + 23 * 3600 + 59 * 60 + 58;
        // Late in January 2038 the sum passes INT32_MAX, so the expected value is narrowed to its
        // low 32 bits just as the stored one is.
        ASSERT_EQ(convert({year, month, day, 23, 59, 58}),
                  static_cast<std::int32_t>(static_cast<std::uint32_t>(seconds)))
            << year << '-' << month << '-' << day;
      }
      daysBeforeMonth += daysInMonth(month, year);
    }
    daysBefore += daysInYear(year);
  }
}

TEST_F(UnixTime, WrapsPast2038AsAnUnsignedPattern) {
  // The stored value is negative here; seen as unsigned, it is the true count again. One second
  // past the signed maximum gives 2147483648.
  EXPECT_EQ(static_cast<std::uint32_t>(convert({2038, 12, 31, 23, 59, 59})), 2177452799u);
  EXPECT_EQ(static_cast<std::uint32_t>(convert({2038, 1, 19, 3, 14, 8})), 2147483648u);
}

TEST_F(UnixTime, OffsetShiftsTheHour) {
  setTz("EST005");
  // The offset is added to the hour: 12 + 5 makes 17:00, which is 18000 seconds more than the
  // unshifted 834148800.
  EXPECT_EQ(convert({1996, 6, 7, 12, 0, 0}), 834166800);
  TzCache fresh;
  // Without this reset the remembered EST005 would still decide the offset, and the new TZ would
  // not be read.
  cache = fresh;
  setTz("GMT-01");
  // The range check looks at the date before the shift, so a result before 1970 is allowed: 00:30
  // less one hour is -1800.
  EXPECT_EQ(convert({1970, 1, 1, 0, 30, 0}), -1800);
  cache = fresh;
  setTz("CET-01");
  EXPECT_EQ(convert({1996, 6, 7, 12, 0, 0}), 834148800 - 3600);
  cache = fresh;
  setTz("XXX+23");
  // 23 + 23 gives hour 46, which simply carries into the next day.
  EXPECT_EQ(convert({1996, 6, 7, 23, 0, 0}), 834148800 + 11 * 3600 + 23 * 3600);
}

TEST_F(UnixTime, OutOfRangeLeavesTheTargetUntouched) {
  // Each row but the last breaks a single limit, so dropping any one check would let a row through
  // or change its outcome.
  const DateTime bad[] = {
      {2000, 2, 30, 0, 0, 0}, {1997, 2, 29, 0, 0, 0}, {1969, 12, 31, 23, 59, 59},
      {2039, 1, 1, 0, 0, 0},  {1996, 6, 7, 24, 0, 0}, {1996, 6, 7, 12, 60, 0},
      {1996, 6, 7, 12, 0, 60}, {1996, 0, 7, 12, 0, 0}, {1996, 13, 7, 12, 0, 0},
      {1996, 6, 0, 12, 0, 0}, {1996, 6, 31, 0, 0, 0}, {0, 0, 0, 65535, 65535, 65535},
  };
  for (const DateTime& when : bad) {
    EXPECT_EQ(convert(when), kUntouched) << when.year << '-' << when.month << '-' << when.day
                                         << ' ' << when.hour << ':' << when.minute << ':'
                                         << when.second;
  }
  // A rejected date does not even ask for TZ.
  EXPECT_EQ(environment.reads("TZ"), 0);
}

struct TzCase {
  const char* tz;
  std::int16_t hours;
};

class TzOffset : public ::testing::TestWithParam<TzCase> {};

TEST_P(TzOffset, ReadsTheLastThreeOfSixCharacters) {
  TzCache cache;
  FakeEnvironment environment;
  environment.variables["TZ"] = GetParam().tz;
  EXPECT_EQ(tzOffsetHours(cache, environment), GetParam().hours) << GetParam().tz;
}

// Only the first six characters count, so EST005EXTRA reads as 5 while EST5EDT leaves "5ED", which
// is no number. CET-1 is one character short, and the trailing blank in "EST05 " stops the
// reading. Leading blanks and '$' hex digits are accepted, and 24 hours either way is out of
// range.
INSTANTIATE_TEST_SUITE_P(
    Cases, TzOffset,
    ::testing::Values(TzCase{"EST005", 5}, TzCase{"EST+05", 5}, TzCase{"CET-01", -1},
                      TzCase{"GMT+01", 1}, TzCase{"GMT000", 0}, TzCase{"XYZ  7", 7},
                      TzCase{"XYZ-23", -23}, TzCase{"XYZ023", 23}, TzCase{"XYZ024", 0},
                      TzCase{"XYZ-24", 0}, TzCase{"EST5EDT", 0}, TzCase{"CET-1", 0},
                      TzCase{"", 0}, TzCase{"EST05 ", 0}, TzCase{"ESTabc", 0},
                      TzCase{"EST5+1", 0}, TzCase{"EST005EXTRA", 5}, TzCase{"EST$0A", 10}));

// An offset of 0 looks the same for GMT000 and for a malformed text; the read count and the cached
// text tell them apart.
TEST(TzCacheRule, AWellFormedTzIsReadFromTheEnvironmentOnce) {
  TzCache cache;
  FakeEnvironment environment;
  environment.variables["TZ"] = "GMT+01";
  for (int call = 0; call < 3; ++call) EXPECT_EQ(tzOffsetHours(cache, environment), 1);
  EXPECT_EQ(environment.reads("TZ"), 1);
  EXPECT_EQ(cache.text, "GMT+01");
  // The remembered text holds for the rest of the run, whatever TZ says later.
  environment.variables["TZ"] = "EST005";
  EXPECT_EQ(tzOffsetHours(cache, environment), 1);
}

TEST(TzCacheRule, AMalformedOrMissingTzIsReadAgainOnEveryCall) {
  TzCache cache;
  FakeEnvironment environment;
  environment.variables["TZ"] = "EST5EDT";
  for (int call = 0; call < 3; ++call) EXPECT_EQ(tzOffsetHours(cache, environment), 0);
  EXPECT_EQ(environment.reads("TZ"), 3);
  EXPECT_TRUE(cache.text.empty());
  environment.variables.erase("TZ");
  EXPECT_EQ(tzOffsetHours(cache, environment), 0);
  // Asking for a missing variable counts as a read too.
  EXPECT_EQ(environment.reads("TZ"), 4);
  // Once TZ becomes well formed it is taken and kept.
  environment.variables["TZ"] = "EST005";
  EXPECT_EQ(tzOffsetHours(cache, environment), 5);
  EXPECT_EQ(tzOffsetHours(cache, environment), 5);
  // Only the first of the two calls above reached the environment; the second was answered from
  // the cache.
  EXPECT_EQ(environment.reads("TZ"), 5);
}

}  // namespace
