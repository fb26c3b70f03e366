// The dates of file records as the catalogues show them, and the --since bound. A record
// holds seconds since 1970 counted from the local wall-clock time (shifted by TZ as the
// toss shifts them), so its calendar day is read from those seconds as they stand.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "support/unix_time.h"

struct CalendarDay {
  int year = 1970;
  int month = 1;
  int day = 1;
};

CalendarDay calendarDayOf(std::int32_t seconds);
std::string usDate(std::int32_t seconds);   // 06-07-96, as BBS file lists show dates
std::string isoDate(std::int32_t seconds);  // 1996-06-07
// 1996-06-07 12:00:00, as the viewer's listings show a record's time; "-" for none (0).
std::string isoDateTime(std::int32_t seconds);

// The texts of records' dates, each worked out once a day: a file base's records come
// mostly in the order of their uploads, so that one day's follow one another.
class DateTexts {
 public:
  const std::string& us(std::int32_t seconds);
  const std::string& iso(std::int32_t seconds);

 private:
  std::int64_t usDay_ = INT64_MIN;
  std::int64_t isoDay_ = INT64_MIN;
  std::string us_ = {};
  std::string iso_ = {};
};

// A date text of DateTexts written at out (room for its size); the result is the end.
// Its two sizes are copied as fixed runs, without a call.
inline char* writeDateText(char* out, std::string_view date) {
  if (date.size() == 10) {
    std::memcpy(out, date.data(), 10);
  } else if (date.size() == 8) {
    std::memcpy(out, date.data(), 8);
  } else if (!date.empty()) {
    std::memcpy(out, date.data(), date.size());
  }
  return out + date.size();
}

// The first and last days a record's seconds can stand for: 1901-12-13 and 2038-01-19.
inline constexpr DateTime kFirstRecordDay{1901, 12, 13, 0, 0, 0};
inline constexpr DateTime kLastRecordDay{2038, 1, 19, 0, 0, 0};

// The moment a --since text names: a date (YYYY-MM-DD) from kFirstRecordDay to
// kLastRecordDay, 00:00 of that day, or a number of days, that many times 24 hours before
// now. storedSeconds turns a local date and time into a record's seconds, without the
// records' 32-bit bound (the moment of 00:00 on the last day can lie past it). False when
// the text is neither.
bool parseSince(std::string_view text, const DateTime& now,
                const std::function<std::int64_t(const DateTime&)>& storedSeconds,
                std::int64_t* since);
