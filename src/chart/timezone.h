// Local birth time to UTC, over the system's IANA time-zone files (which keep the
// pre-1970 history of every zone and the daylight-time rules beyond 2037).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/civil_date.h"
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

// How a local time reads in its zone: once, not at all (the clocks jumped over it) or twice
// (the clocks went back over it).
enum class LocalTimeKind { regular, skipped, repeated };
const char* localTimeKindName(LocalTimeKind kind);  // "regular", "skipped", "repeated"

// One instant a local time may mean, with the UTC offset that gives it.
struct LocalInstant {
  Instant utc = 0;
  int offsetSeconds = 0;  // east of UTC: local = utc + offset
};

// A local birth time read in its zone. `candidates` holds the one instant of a regular time,
// or the two a skipped or repeated time could mean, the earlier first (a skipped time's two
// are the instants its wall-clock reading gives under the offset before and after the jump).
// `chosen` is the one localToUtc's rule gives, which is used when nobody picked.
struct LocalTimeReading {
  LocalTimeKind kind = LocalTimeKind::regular;
  std::vector<LocalInstant> candidates;
  LocalInstant chosen;
};
// None when the date does not parse. An empty or unknown zone reads every time as UTC.
std::optional<LocalTimeReading> readLocalTime(std::string_view date, std::string_view time, std::string_view zone);

// The local date and time read with an explicit offset instead of the zone's rules.
std::optional<Instant> localToUtcAtOffset(std::string_view date, std::string_view time, int offsetSeconds);

// Offsets are kept within the widest the world has used, with margin.
inline constexpr int MAX_UTC_OFFSET_SECONDS = 18 * 3600;
// "+01:00", "-03:30"; seconds appended only when there are any ("+01:56:56").
std::string offsetText(int offsetSeconds);
// Reads "+HH:MM" or "-HH:MM" (and ":SS"); none for anything else or beyond the limit.
std::optional<int> parseOffset(std::string_view text);

// The local calendar date in `zone` (UTC when empty or unknown) at an instant.
base::CivilDate localDateAt(Instant t, std::string_view zone);

// "YYYY-MM-DD" of the UTC calendar date of an instant, and "HH:MM" of its UTC clock time:
// the texts a stored date or date-time value turns into before localToUtc reads it.
std::string dateText(Instant t);
std::string timeText(Instant t);

}  // namespace orbisk::chart
