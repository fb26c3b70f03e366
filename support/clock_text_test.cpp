/*
 * Pins the exact time and date texts by setting the FakeClock's fields by hand, in the order year,
 * month, day, weekday, hour, minute, second, hundredths.
 */
#include "support/clock_text.h"

#include <gtest/gtest.h>

#include "testkit/fake_host.h"

namespace {

TEST(ClockTexts, TimeIsTwoDigitFieldsIgnoringHundredths) {
  FakeClock clock;
  clock.time = {1996, 6, 7, 5, 9, 5, 0, 99};
  EXPECT_EQ(timeText(clock), "09:05:00");
  clock.time = {1996, 6, 7, 5, 23, 59, 59, 0};
  EXPECT_EQ(timeText(clock), "23:59:59");
}

TEST(ClockTexts, DateIsMonthFirstWithTheFullYear) {
  FakeClock clock;
  clock.time = {1996, 6, 7, 5, 14, 3, 27, 0};
  EXPECT_EQ(dateText(clock, 0), "06/07/1996");
  EXPECT_EQ(dateText(clock, 1), "Friday, 06/07/1996");
  // Any value but 0 asks for the weekday, not just 1.
  EXPECT_EQ(dateText(clock, 7), "Friday, 06/07/1996");
  clock.time = {2005, 12, 25, 0, 0, 0, 0, 0};
  EXPECT_EQ(dateText(clock, 1), "Sunday, 12/25/2005");
  // The name comes from the clock's weekday number and is not worked out from the date, so the
  // same day can be called Wednesday.
  clock.time.dayOfWeek = 3;
  EXPECT_EQ(dateText(clock, 1), "Wednesday, 12/25/2005");
  clock.time.dayOfWeek = 6;
  EXPECT_EQ(dateText(clock, 1), "Saturday, 12/25/2005");
}

}  // namespace
