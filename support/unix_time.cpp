#include "support/unix_time.h"

#include "support/text_helpers.h"

namespace {

// Bit m is set for the months of 31 days (1, 3, 5, 7, 8, 10 and 12).
constexpr std::uint16_t kLongMonths = 5546;

constexpr std::int32_t kSecondsPerDay = 86400;

// The days from 1970-01-01 to a valid civil date of the proleptic Gregorian calendar,
// counted in eras of 400 years from 0000-03-01 so that no year is stepped through.
std::int64_t daysSince1970(std::int64_t year, std::int64_t month, std::int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace

DateTime localDateTime(Clock& clock) {
  const LocalTime now = clock.now();
  return DateTime{now.year, now.month, now.day, now.hour, now.minute, now.second};
}

std::uint16_t daysInMonth(std::uint16_t month, std::uint16_t year) {
  if (month == 2) {
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  // Months beyond the constant's 16 bits have no bit set.
  unsigned longBit = month < 16 ? (kLongMonths >> month) & 1u : 0u;
  return static_cast<std::uint16_t>(30u + longBit);
}

std::uint16_t daysInYear(std::uint16_t year) {
  return static_cast<std::uint16_t>(daysInMonth(2, year) + 337);
}

std::int16_t tzOffsetHours(TzCache& cache, Environment& environment) {
  PString<6> text = cache.text.empty() ? PString<6>(environment.get("TZ")) : cache.text;
  std::int16_t offset = 0;
  std::int32_t number = 0;
  if (text.size() == 6 && readWholeNumber(text.view().substr(3, 3), &number) &&
      number >= -23 && number <= 23) {
    offset = static_cast<std::int16_t>(number);
  } else {
    text.clear();
  }
  // Only a well-formed text is kept; otherwise the next call reads TZ again.
  cache.text = text;
  return offset;
}

void toUnixTime(DateTime dateTime, std::int32_t& target, TzCache& cache,
                Environment& environment) {
  if (dateTime.year < 1970 || dateTime.year > 2038) return;
  if (dateTime.hour > 23) return;
  if (dateTime.minute > 59) return;
  if (dateTime.second > 59) return;
  if (dateTime.month < 1 || dateTime.month > 12) return;
  if (dateTime.day < 1 || dateTime.day > daysInMonth(dateTime.month, dateTime.year)) return;

  std::int64_t days = daysSince1970(dateTime.year, dateTime.month, dateTime.day);

  std::int64_t hour = std::int64_t{dateTime.hour} + tzOffsetHours(cache, environment);
  std::int64_t seconds = days * kSecondsPerDay + hour * 3600 + dateTime.minute * 60 +
                         dateTime.second;
  // The record holds the low 32 bits, wrapping as two's complement.
  target = static_cast<std::int32_t>(static_cast<std::uint32_t>(seconds));
}

DateTime dateTimeOfCount(std::int32_t seconds) {
  std::int64_t days = seconds / kSecondsPerDay;
  std::int64_t inDay = seconds % kSecondsPerDay;
  if (inDay < 0) {
    inDay += kSecondsPerDay;
    --days;
  }
  // The civil date of the day count, in the proleptic Gregorian calendar, counted in eras
  // of 400 years from 0000-03-01 so that no year is searched for.
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t shifted = (5 * dayOfYear + 2) / 153;
  DateTime dateTime;
  dateTime.day = static_cast<std::uint16_t>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  dateTime.month = static_cast<std::uint16_t>(shifted < 10 ? shifted + 3 : shifted - 9);
  dateTime.year =
      static_cast<std::uint16_t>(yearOfEra + era * 400 + (dateTime.month <= 2 ? 1 : 0));
  dateTime.hour = static_cast<std::uint16_t>(inDay / 3600);
  dateTime.minute = static_cast<std::uint16_t>(inDay / 60 % 60);
  dateTime.second = static_cast<std::uint16_t>(inDay % 60);
  return dateTime;
}

std::int64_t wideCountOf(const DateTime& dateTime) {
  const std::int64_t days = daysSince1970(dateTime.year, dateTime.month, dateTime.day);
  return days * kSecondsPerDay + std::int64_t{dateTime.hour} * 3600 + dateTime.minute * 60 +
         dateTime.second;
}
