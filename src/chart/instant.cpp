#include "chart/instant.h"

#include <cmath>
#include <cstdio>

namespace orbisk::chart {

namespace {
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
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
  return era * 146097 + doe - 719468;
}

CivilTime civilFromInstant(Instant t) {
  const std::int64_t days = floorDiv(t, DAY_MS);
  std::int64_t msOfDay = t - days * DAY_MS;
  const std::int64_t z = days + 719468;
  const std::int64_t era = floorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  CivilTime c{};
  c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  c.year = yoe + era * 400 + (c.month <= 2);
  c.hour = static_cast<int>(msOfDay / 3'600'000);
  msOfDay %= 3'600'000;
  c.minute = static_cast<int>(msOfDay / 60'000);
  msOfDay %= 60'000;
  c.second = static_cast<int>(msOfDay / 1000);
  c.millisecond = static_cast<int>(msOfDay % 1000);
  return c;
}

std::optional<Instant> utcInstant(double year, double month, double day, double hours, double minutes,
                                  double seconds) {
  for (double v : {year, month, day, hours, minutes, seconds}) {
    if (!std::isfinite(v) || std::fabs(v) > 1e12) return std::nullopt;
  }
  // Whole numbers only, as a Date does; months beyond December carry into the year.
  const double m0 = std::trunc(month) - 1;
  const double y = std::trunc(year) + std::floor(m0 / 12);
  const double m = m0 - 12 * std::floor(m0 / 12);
  if (std::fabs(y) > 400'000) return std::nullopt;
  const double days = static_cast<double>(daysFromCivil(static_cast<std::int64_t>(y), static_cast<int>(m) + 1, 1)) +
                      std::trunc(day) - 1;
  const double ms = days * 86'400'000.0 + std::trunc(hours) * 3'600'000.0 + std::trunc(minutes) * 60'000.0 +
                    std::trunc(seconds) * 1000.0;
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
  if (s.size() != 24 || std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%c", &y, &mo, &d, &h, &mi, &sec, &ms, &z) != 8 ||
      z != 'Z')
    return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 59) return std::nullopt;
  return daysFromCivil(y, mo, d) * DAY_MS + ((h * 60 + mi) * 60 + sec) * 1000LL + ms;
}

}  // namespace orbisk::chart
