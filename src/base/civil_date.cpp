/*
 * Converts between Gregorian dates and day counts since 1970-01-01 through 400-year eras of 146097
 * days, counted from 1 March. parse checks the YYYY-MM-DD shape and then the ranges; parseStart
 * applies it to a longer text's first ten characters; text writes the same form back.
 */
#include "base/civil_date.h"

#include <cstdio>

namespace orbisk::base {

namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  // Rounds toward negative infinity, unlike /: floorDiv(-1, 400) is -1, so year -1 falls in the
  // era before year 0.
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The number written by text[from, from + count), or -1 when one of them is not a digit.
int digits(std::string_view text, std::size_t from, std::size_t count) {
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
  // Counts from 1 March so that the leap day ends the year.
  year -= month <= 2;
  const std::int64_t era = floorDiv(year, 400);
  const std::int64_t yoe = year - era * 400;
  const std::int64_t mp = (month + 9) % 12;
  const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01: year becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097 + 135080
  // = 719468, so the result is 0.
  return era * 146097 + doe - 719468;
}

std::optional<CivilDate> CivilDate::parse(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
  // The month needs no check of its own: daysInMonth gives 0 for month 0 or 13, which every day
  // fails; a non-digit gives -1 and is refused too.
  if (year < 1 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
  return CivilDate{year, month, day};
}

std::optional<CivilDate> CivilDate::parseStart(std::string_view text) {
  if (text.size() < 10) return std::nullopt;
  return parse(text.substr(0, 10));
}

CivilDate CivilDate::fromDaysSinceEpoch(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = floorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  CivilDate out;
  out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  out.year = static_cast<int>(yoe + era * 400 + (out.month <= 2));
  return out;
}

std::string CivilDate::text() const {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return buf;
}

}  // namespace orbisk::base
