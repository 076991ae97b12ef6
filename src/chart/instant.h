// Instants of the chart engine: UTC milliseconds since 1970-01-01T00:00:00Z, the same
// numbers a browser Date holds, plus the calendar arithmetic around them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/civil_date.h"

namespace orbisk::chart {

using Instant = std::int64_t;

inline constexpr Instant DAY_MS = 86'400'000;
// Largest magnitude a Date can hold; instants beyond it are invalid.
inline constexpr Instant MAX_INSTANT_MS = 8'640'000'000'000'000;

// Julian day number on the UT scale (UTC is taken as UT).
inline double julianDayUt(Instant t) { return 2440587.5 + static_cast<double>(t) / 86'400'000.0; }

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12, any day).
using base::daysFromCivil;

struct CivilTime {
  std::int64_t year;
  int month, day, hour, minute, second, millisecond;
};
CivilTime civilFromInstant(Instant t);

// The instant of the given fields, read as UTC. Fields may be out of range and roll over
// like a proleptic Gregorian calendar (month 13 is January of the next year, day 0 the last
// day of the previous month). Month is 1-based. None if the result leaves the Date range.
std::optional<Instant> utcInstant(double year, double month, double day, double hours, double minutes,
                                  double seconds = 0);

// "1990-05-17T11:30:00.000Z"; years outside 0..9999 are written with sign and six digits.
std::string isoUtc(Instant t);
// The instant of a text isoUtc wrote (four-digit years); none for anything else, such as
// the empty birthUtc of a composite chart.
std::optional<Instant> parseIsoUtc(std::string_view text);

}  // namespace orbisk::chart
