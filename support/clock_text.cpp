#include "support/clock_text.h"

#include <array>

#include "support/text_helpers.h"

namespace {

// Indexed by the DOS day-of-week number, 0 = Sunday.
const std::array<PString<9>, 7> kWeekdayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

}  // namespace

PString<8> timeText(Clock& clock) {
  LocalTime now = clock.now();
  return twoDigits(now.hour) + ":" + twoDigits(now.minute) + ":" + twoDigits(now.second);
}

Text dateText(Clock& clock, std::uint8_t withWeekday) {
  LocalTime now = clock.now();
  Text date = twoDigits(now.month) + "/" + twoDigits(now.day) + "/" + twoDigits(now.year);
  if (withWeekday == 0) return date;
  // A clock only ever gives 0 to 6; any other number is taken modulo 7 rather than
  // reading past the table.
  return kWeekdayNames[now.dayOfWeek % 7] + ", " + date;
}
