// Local birth time to UTC, over the system's IANA time-zone files (which keep the
// pre-1970 history of every zone and the daylight-time rules beyond 2037).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "chart/instant.h"

namespace orbisk::chart {

// Whether `zone` names a zone of the system's time-zone database.
bool isKnownTimeZone(std::string_view zone);

// Minutes east of UTC of `zone` at `t` (may be fractional); 0 for an unknown zone.
double tzOffsetMinutes(Instant t, std::string_view zone);

// A local date ("YYYY-MM-DD", anything after a "T" ignored), time ("HH:MM", seconds
// ignored; empty means 12:00) and IANA zone (empty means the time is UTC) as a UTC instant.
// None when the date does not parse.
std::optional<Instant> localToUtc(std::string_view date, std::string_view time, std::string_view zone);

// "YYYY-MM-DD" of the UTC calendar date of an instant, and "HH:MM" of its UTC clock time:
// the texts a stored date or date-time value turns into before localToUtc reads it.
std::string dateText(Instant t);
std::string timeText(Instant t);

}  // namespace orbisk::chart
