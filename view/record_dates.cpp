/*
 * Turns a record's stored seconds into date texts, and a --since text into a bound in the same
 * kind of seconds. The texts are read straight from the count with no time zone step, while
 * parseSince leaves any shift to the storedSeconds function it is given. DateTexts sits on top of
 * the plain conversions and rebuilds a text only when the day changes.
 */
#include "view/record_dates.h"

#include <cstdio>

namespace {

// 64 bits wide because the longest span, 36500 * 86400 = 3153600000, does not fit in 32.
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kMaxDays = 36500;

bool digitsOnly(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Has no overflow check: callers pass at most five digits, so 99999 is the largest value.
int numberOf(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// Digits are gathered from the last to the first, then written in reverse after the padding: 7 at
// width 2 gives "07". A longer value is not cut (123 stays "123"), and a negative one is written
// as 0.
void appendDigits(std::string& out, int value, int width) {
  char digits[12];
  int n = 0;
  unsigned v = static_cast<unsigned>(value < 0 ? 0 : value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0 && n < 12);
  for (int k = n; k < width; ++k) out += '0';
  while (n > 0) out += digits[--n];
}

}  // namespace

CalendarDay calendarDayOf(std::int32_t seconds) {
  const DateTime when = dateTimeOfCount(seconds);
  return CalendarDay{when.year, when.month, when.day};
}

std::string usDate(std::int32_t seconds) {
  CalendarDay d = calendarDayOf(seconds);
  std::string out;
  appendDigits(out, d.month, 2);
  out += '-';
  appendDigits(out, d.day, 2);
  out += '-';
  appendDigits(out, ((d.year % 100) + 100) % 100, 2);
  return out;
}

std::string isoDate(std::int32_t seconds) {
  CalendarDay d = calendarDayOf(seconds);
  std::string out;
  appendDigits(out, d.year, 4);
  out += '-';
  appendDigits(out, d.month, 2);
  out += '-';
  appendDigits(out, d.day, 2);
  return out;
}

std::string isoDateTime(std::int32_t seconds) {
  // Zero means no time here, whereas usDate and isoDate show it as the first day of 1970.
  if (seconds == 0) return "-";
  // The stored seconds are the local wall-clock time counted as if it were UTC.
  DateTime when = dateTimeOfCount(seconds);
  char line[80];  // room for any int in each field
  std::snprintf(line, sizeof line, "%d-%02d-%02d %02d:%02d:%02d", when.year, when.month,
                when.day, when.hour, when.minute, when.second);
  return line;
}

namespace {

// Division rounds toward zero, so a negative remainder steps one day down: -1 gives day -1, not 0,
// and -86400 also gives -1. Otherwise the seconds on both sides of 1970 would share one cached
// text.
std::int64_t dayNumber(std::int32_t seconds) {
  std::int64_t days = seconds / kSecondsPerDay;
  return seconds % kSecondsPerDay < 0 ? days - 1 : days;
}

}  // namespace

// The starting INT64_MIN matches no day, so the first call builds the text. The reference is to
// the member, which a later call for another day overwrites.
const std::string& DateTexts::us(std::int32_t seconds) {
  if (dayNumber(seconds) != usDay_) {
    usDay_ = dayNumber(seconds);
    us_ = usDate(seconds);
  }
  return us_;
}

const std::string& DateTexts::iso(std::int32_t seconds) {
  if (dayNumber(seconds) != isoDay_) {
    isoDay_ = dayNumber(seconds);
    iso_ = isoDate(seconds);
  }
  return iso_;
}

namespace {

bool dayBefore(const DateTime& a, const DateTime& b) {
  if (a.year != b.year) return a.year < b.year;
  if (a.month != b.month) return a.month < b.month;
  return a.day < b.day;
}

}  // namespace

bool parseSince(std::string_view text, const DateTime& now,
                const std::function<std::int64_t(const DateTime&)>& storedSeconds,
                std::int64_t* since) {
  if (digitsOnly(text)) {
    // The length is tested first, so that numberOf never sees a run of digits that overflows an
    // int.
    if (text.size() > 5 || numberOf(text) > kMaxDays) return false;
    *since = storedSeconds(now) - numberOf(text) * kSecondsPerDay;
    return true;
  }
  // The size test comes first, which keeps the indexes and substrings inside the text.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !digitsOnly(text.substr(0, 4)) ||
      !digitsOnly(text.substr(5, 2)) || !digitsOnly(text.substr(8, 2))) {
    return false;
  }
  DateTime day;
  day.year = static_cast<std::uint16_t>(numberOf(text.substr(0, 4)));
  day.month = static_cast<std::uint16_t>(numberOf(text.substr(5, 2)));
  day.day = static_cast<std::uint16_t>(numberOf(text.substr(8, 2)));
  // The month is checked before daysInMonth uses it. dayBefore ignores the time of day, so both
  // limit days are themselves accepted.
  if (day.month < 1 || day.month > 12 || day.day < 1 ||
      day.day > daysInMonth(day.month, day.year) || dayBefore(day, kFirstRecordDay) ||
      dayBefore(kLastRecordDay, day)) {
    return false;
  }
  *since = storedSeconds(day);
  return true;
}
