/*
 * Converts between instants and calendar fields. civilFromInstant splits an instant into UTC date
 * and time, utcInstant builds an instant from fields and rolls over those out of range, and isoUtc
 * and parseIsoUtc write and read the fixed ISO text. Day counts come from base::CivilDate and
 * daysFromCivil on the proleptic Gregorian calendar.
 */
#include "chart/instant.h"

#include <cmath>
#include <cstdio>

namespace orbisk::chart {

namespace {
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // C++ division truncates toward zero, so it is corrected to floor. For a = -1 and b = DAY_MS, q
  // = 0 becomes -1, which is the day before the epoch.
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
}  // namespace

CivilTime civilFromInstant(Instant t) {
  const std::int64_t days = floorDiv(t, DAY_MS);
  // Always in [0, DAY_MS). For t = -1 this is 86,399,999, which reads as 23:59:59.999.
  std::int64_t msOfDay = t - days * DAY_MS;
  const base::CivilDate date = base::CivilDate::fromDaysSinceEpoch(days);
  CivilTime c{};
  c.year = date.year;
  c.month = date.month;
  c.day = date.day;
  c.hour = static_cast<int>(msOfDay / 3'600'000);
  msOfDay %= 3'600'000;
  c.minute = static_cast<int>(msOfDay / 60'000);
  msOfDay %= 60'000;
  c.second = static_cast<int>(msOfDay / 1000);
  c.millisecond = static_cast<int>(msOfDay % 1000);
  return c;
}

std::optional<Instant> utcInstant(double year, double month, double day, double hours, double minutes, double seconds) {
  for (double v : {year, month, day, hours, minutes, seconds}) {
    // Rejects NaN, infinities and huge magnitudes before any arithmetic on them.
    if (!std::isfinite(v) || std::fabs(v) > 1e12) return std::nullopt;
  }
  // Whole numbers only, as a Date does; months beyond December carry into the year.
  const double m0 = std::trunc(month) - 1;
  // Month 14 gives m0 = 13, so the year goes up by one and m = 1 (February). Month 0 gives the
  // previous year's December.
  const double y = std::trunc(year) + std::floor(m0 / 12);
  const double m = m0 - 12 * std::floor(m0 / 12);
  // This bound, already beyond the Date range, keeps the int64 cast and the day count in range.
  // The millisecond check below rejects whatever is still too far.
  if (std::fabs(y) > 400'000) return std::nullopt;
  const double days = static_cast<double>(daysFromCivil(static_cast<std::int64_t>(y), static_cast<int>(m) + 1, 1)) +
                      std::trunc(day) - 1;
  const double ms = days * 86'400'000.0 + std::trunc(hours) * 3'600'000.0 + std::trunc(minutes) * 60'000.0 +
                    std::trunc(seconds) * 1000.0;
  // The negated test also rejects NaN.
  if (!(std::fabs(ms) <= static_cast<double>(MAX_INSTANT_MS))) return std::nullopt;
  return static_cast<Instant>(ms);
}

std::string isoUtc(Instant t) {
  const CivilTime c = civilFromInstant(t);
  char buf[48];
  if (c.year >= 0 && c.year <= 9999) {
    std::snprintf(buf, sizeof buf, "%04lld-%02d-%02dT%02d:%02d:%02d.%03dZ", static_cast<long long>(c.year), c.month,
                  c.day, c.hour, c.minute, c.second, c.millisecond);
  } else {
    // Years outside 0..9999 get a sign and six digits, for example -000001 or +010000.
    std::snprintf(buf, sizeof buf, "%c%06lld-%02d-%02dT%02d:%02d:%02d.%03dZ", c.year < 0 ? '-' : '+',
                  static_cast<long long>(c.year < 0 ? -c.year : c.year), c.month, c.day, c.hour, c.minute, c.second,
                  c.millisecond);
  }
  return buf;
}

std::optional<Instant> parseIsoUtc(std::string_view text) {
  int y, mo, d, h, mi, sec, ms;
  char z = 0;
  const std::string s(text);
  // Exactly 24 characters ending in Z, so the signed six-digit years that isoUtc writes are
  // rejected.
  if (s.size() != 24 ||
      std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%c", &y, &mo, &d, &h, &mi, &sec, &ms, &z) != 8 || z != 'Z')
    return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 59) return std::nullopt;
  // 1000LL keeps the time of day in 64-bit arithmetic before it is added to the day milliseconds.
  return daysFromCivil(y, mo, d) * DAY_MS + ((h * 60 + mi) * 60 + sec) * 1000LL + ms;
}

}  // namespace orbisk::chart
