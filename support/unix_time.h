// Calendar dates to 32-bit Unix seconds, shifted by the whole-hour offset of TZ, as the
// BBS's file records store them.
#pragma once

#include <cstdint>

#include "host/clock.h"
#include "host/environment.h"
#include "support/pstring.h"

struct DateTime {
  std::uint16_t year = 0;
  std::uint16_t month = 0;
  std::uint16_t day = 0;
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
};

// The clock's local date and time now.
DateTime localDateTime(Clock& clock);

// Remembers a well-formed TZ text for the rest of the run; empty until one is found.
struct TzCache {
  PString<6> text = {};
};

std::uint16_t daysInMonth(std::uint16_t month, std::uint16_t year);
std::uint16_t daysInYear(std::uint16_t year);
std::int16_t tzOffsetHours(TzCache& cache, Environment& environment);
// Writes the count into target, or leaves target untouched when the date is out of range.
void toUnixTime(DateTime dateTime, std::int32_t& target, TzCache& cache, Environment& environment);
// The calendar date and time a stored count stands for, read back with no zone shift (the
// record already holds the local time counted as if it were UTC); a negative count is a
// time before 1970.
DateTime dateTimeOfCount(std::int32_t seconds);
// The count of seconds since 1970 of a valid date and time, any year, with no zone shift
// and no wrap: what a record's seconds would hold were they wide enough, for a bound to
// compare them with.
std::int64_t wideCountOf(const DateTime& dateTime);
