// Calendar dates of the proleptic Gregorian calendar, and the one reader of the
// "YYYY-MM-DD" text every date is exchanged in (the page, the database, backups).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbisk::base {

constexpr bool isLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// 28 to 31 for month 1-12; 0 for any other month.
constexpr int daysInMonth(std::int64_t year, int month) {
  constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : DAYS[month - 1];
}

// Days since 1970-01-01 of any year, month 1-12 and any day (day 0 is the last day of
// the month before, day 32 of January is 1 February).
std::int64_t daysFromCivil(std::int64_t year, int month, int day);

// "HH:MM" on the 24-hour clock, exactly five characters: the form an appointment's time
// is kept in.
constexpr bool isHourMinute(std::string_view t) {
  const auto digit = [&](std::size_t i) { return t[i] >= '0' && t[i] <= '9'; };
  if (t.size() != 5 || t[2] != ':' || !digit(0) || !digit(1) || !digit(3) || !digit(4)) return false;
  return (t[0] - '0') * 10 + (t[1] - '0') < 24 && t[3] < '6';
}

struct CivilDate {
  int year = 1970, month = 1, day = 1;

  // Exactly ten characters "YYYY-MM-DD": digits where digits belong, year 0001-9999 (the
  // database knows no year 0), a month 1-12 and a day that month has. None otherwise.
  static std::optional<CivilDate> parse(std::string_view text);
  // The date a longer text starts with, such as a timestamp's first ten characters.
  static std::optional<CivilDate> parseStart(std::string_view text);
  // The date `days` after 1970-01-01 (negative: before it).
  static CivilDate fromDaysSinceEpoch(std::int64_t days);

  std::int64_t daysSinceEpoch() const { return daysFromCivil(year, month, day); }
  // "YYYY-MM-DD", the form parse reads (ten characters for years 0-9999).
  std::string text() const;

  auto operator<=>(const CivilDate&) const = default;
};

}  // namespace orbisk::base
