/*
 * Converts local birth dates and times to UTC instants with cctz over the system zone files.
 * wallClock first reads the date and time texts field by field into an instant as if they were
 * UTC. twoPasses then subtracts the zone's offset twice, each time looked up at the previous
 * guess. readLocalTime also asks cctz whether the wall time is unique, skipped or repeated and
 * lists both candidate instants when it is not. Every zone name goes through plausibleZoneName
 * before any load; further helpers format and parse fixed offsets and give date and clock texts of
 * instants.
 */
#include "chart/timezone.h"

#include <cctz/civil_time.h>
#include <cctz/time_zone.h>

#include <cctype>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/civil_date.h"

namespace orbisk::chart {

namespace {

// Zone names reach the file system, so only IANA-shaped names are looked up: letters,
// digits, "_", "-", "+" in "/"-separated parts, no "." (hence no ".."), no leading "/".
bool plausibleZoneName(std::string_view zone) {
  // Empty names, names over 64 characters and names with a slash at either end are refused before
  // the character scan.
  if (zone.empty() || zone.size() > 64 || zone.front() == '/' || zone.back() == '/') return false;
  if (zone == "localtime") return false;
  char previous = '/';
  for (char c : zone) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '+' || c == '/';
    // A slash right after another slash marks an empty part, as in "Europe//Paris", and is
    // refused.
    if (!ok || (c == '/' && previous == '/')) return false;
    previous = c;
  }
  return true;
}

std::optional<cctz::time_zone> loadZone(std::string_view zone) {
  if (!plausibleZoneName(zone)) return std::nullopt;
  cctz::time_zone tz;
  // A failed load becomes none, which isKnownTimeZone reports as unknown and tzOffsetMinutes turns
  // into an offset of 0.
  if (!cctz::load_time_zone(std::string(zone), &tz)) return std::nullopt;
  return tz;
}

// Splits at every separator and keeps empty parts: "2020--01" gives "2020", "" and "01", and a
// text with no separator gives itself.
std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// A text read as a number the way a script's Number() does for these fields: surrounding
// blanks allowed, the empty text is 0, anything else unreadable is not a number.
double numberOf(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (text.empty()) return 0;
  const std::string s(text);
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // strtod must consume the whole text, and hexadecimal forms containing x or p are refused even
  // when strtod reads them, so "0x10" is not a number.
  if (end != s.c_str() + s.size() || s.find_first_of("xXpP") != std::string::npos) return NAN;
  // Texts with n or i, which strtod may read as nan or inf, are refused unless they are exactly
  // "Infinity" with an optional sign.
  if (s.find_first_of("nNiI") != std::string::npos && s != "Infinity" && s != "-Infinity" && s != "+Infinity") {
    return NAN;
  }
  return v;
}

double field(const std::vector<std::string_view>& parts, std::size_t k) {
  // A missing part is not a number, so a later orDefault replaces it with its fallback.
  return k < parts.size() ? numberOf(parts[k]) : NAN;
}

// Zero or not a number becomes `fallback`, as the birth-data rule asks.
double orDefault(double v, double fallback) { return (std::isnan(v) || v == 0) ? fallback : v; }

}  // namespace

bool isKnownTimeZone(std::string_view zone) { return loadZone(zone).has_value(); }

double tzOffsetMinutes(Instant t, std::string_view zone) {
  const auto tz = loadZone(zone);
  if (!tz) return 0;
  // Wall-clock fields to the second, read back as UTC; the instant keeps its milliseconds.
  const Instant seconds = (t >= 0 ? t : t - 999) / 1000;
  const auto tp =
      std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds>(std::chrono::seconds(seconds));
  const cctz::civil_second wall = cctz::convert(tp, *tz);
  const auto wallUtc =
      utcInstant(static_cast<double>(wall.year()), wall.month(), wall.day(), wall.hour(), wall.minute(), wall.second());
  // If utcInstant rejects the wall fields, the offset falls back to 0, as for an unknown zone.
  if (!wallUtc) return 0;
  // The offset is the wall clock read as UTC minus the instant, converted from milliseconds to
  // minutes.
  return static_cast<double>(*wallUtc - t) / 60'000.0;
}

namespace {

// The local date and time read as if they were UTC, fields rolled over as the birth-data
// rule asks; none when the date does not parse.
std::optional<Instant> wallClock(std::string_view date, std::string_view time) {
  // An empty time reads as noon, and only the part of the date before any "T" is used.
  if (time.empty()) time = "12:00";
  const std::string_view day = date.substr(0, date.find('T'));
  const auto d = split(day, '-');
  const auto hm = split(time, ':');
  const double year = field(d, 0);
  // Only the year must be a number. A missing or zero month or day becomes 1, and a missing or
  // zero hour or minute becomes 0, so "2020" alone reads as 2020-01-01 12:00.
  if (day.empty() || std::isnan(year)) return std::nullopt;
  return utcInstant(year, orDefault(field(d, 1), 1), orDefault(field(d, 2), 1), orDefault(field(hm, 0), 0),
                    orDefault(field(hm, 1), 0));
}

// The two passes of the default rule: whatever they reach, also in a gap or a repeated hour.
Instant twoPasses(Instant naive, std::string_view zone) {
  Instant guess = naive;
  for (int pass = 0; pass < 2; ++pass) {
    // The first pass subtracts the offset at the naive instant, and the second the offset at the
    // instant the first pass gave. At UTC+2, far from any change, both passes give naive minus two
    // hours.
    guess = naive - static_cast<Instant>(std::llround(60'000.0 * tzOffsetMinutes(guess, zone)));
  }
  return guess;
}

using Seconds = std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds>;

Instant msOf(const Seconds& tp) { return static_cast<Instant>(tp.time_since_epoch().count()) * 1000; }

LocalInstant candidate(Instant naive, const Seconds& tp) {
  const Instant utc = msOf(tp);
  // The offset is the wall clock read as UTC minus the candidate, in whole seconds, so that local
  // = utc + offset holds.
  return {utc, static_cast<int>((naive - utc) / 1000)};
}

}  // namespace

std::optional<Instant> localToUtc(std::string_view date, std::string_view time, std::string_view zone) {
  const auto naive = wallClock(date, time);
  // With no zone the wall clock is already UTC; an unknown zone also ends at naive, because
  // tzOffsetMinutes gives it 0.
  if (!naive || zone.empty()) return naive;
  return twoPasses(*naive, zone);
}

const char* localTimeKindName(LocalTimeKind kind) {
  switch (kind) {
    case LocalTimeKind::skipped: return "skipped";
    case LocalTimeKind::repeated: return "repeated";
    // Any value other than skipped or repeated reads as "regular".
    default: return "regular";
  }
}

std::optional<LocalTimeReading> readLocalTime(std::string_view date, std::string_view time, std::string_view zone) {
  const auto naive = wallClock(date, time);
  if (!naive) return std::nullopt;
  LocalTimeReading out;
  const auto tz = zone.empty() ? std::nullopt : loadZone(zone);
  if (!tz) {
    out.chosen = {*naive, 0};
    out.candidates = {out.chosen};
    return out;
  }
  const Instant chosen = twoPasses(*naive, zone);
  out.chosen = {chosen, static_cast<int>((*naive - chosen) / 1000)};
  // Whole seconds of the wall clock, as the zone's rules are written.
  const Instant seconds = (*naive >= 0 ? *naive : *naive - 999) / 1000;
  const CivilTime c = civilFromInstant(seconds * 1000);
  // cctz classifies the wall time as unique, skipped or repeated; pre and post are the instants it
  // gives under the offsets in force before and after the transition.
  const auto found = tz->lookup(cctz::civil_second(c.year, c.month, c.day, c.hour, c.minute, c.second));
  if (found.kind == cctz::time_zone::civil_lookup::UNIQUE) {
    out.candidates = {out.chosen};
    return out;
  }
  out.kind = found.kind == cctz::time_zone::civil_lookup::SKIPPED ? LocalTimeKind::skipped : LocalTimeKind::repeated;
  out.candidates = {candidate(*naive, found.pre), candidate(*naive, found.post)};
  // The pair is ordered by UTC instant, since cctz's pre and post need not come earlier first.
  if (out.candidates[1].utc < out.candidates[0].utc) std::swap(out.candidates[0], out.candidates[1]);
  return out;
}

std::optional<Instant> localToUtcAtOffset(std::string_view date, std::string_view time, int offsetSeconds) {
  const auto naive = wallClock(date, time);
  if (!naive) return std::nullopt;
  // Offsets are east of UTC, so an offset of 3600 at 12:00 local gives 11:00 UTC.
  return *naive - static_cast<Instant>(offsetSeconds) * 1000;
}

std::string offsetText(int offsetSeconds) {
  const int a = std::abs(offsetSeconds);
  char buf[16];
  // Seconds are shown only when the offset is not a whole minute: -12600 gives "-03:30" and 5
  // gives "+00:00:05".
  if (a % 60 == 0) {
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", offsetSeconds < 0 ? '-' : '+', a / 3600, a / 60 % 60);
  } else {
    std::snprintf(buf, sizeof buf, "%c%02d:%02d:%02d", offsetSeconds < 0 ? '-' : '+', a / 3600, a / 60 % 60, a % 60);
  }
  return buf;
}

std::optional<int> parseOffset(std::string_view text) {
  if (text.size() != 6 && text.size() != 9) return std::nullopt;
  if (text[0] != '+' && text[0] != '-') return std::nullopt;
  const auto twoDigits = [&](std::size_t at) -> int {
    const char a = text[at], b = text[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
    return (a - '0') * 10 + (b - '0');
  };
  // twoDigits returns -1 for a non-digit, which the range check below refuses. Hours have no limit
  // except MAX_UTC_OFFSET_SECONDS, so "+18:00" passes and "+18:01" does not.
  const int h = twoDigits(1), m = twoDigits(4), sec = text.size() == 9 ? twoDigits(7) : 0;
  if (text[3] != ':' || (text.size() == 9 && text[6] != ':')) return std::nullopt;
  if (h < 0 || m < 0 || m > 59 || sec < 0 || sec > 59) return std::nullopt;
  const int total = h * 3600 + m * 60 + sec;
  if (total > MAX_UTC_OFFSET_SECONDS) return std::nullopt;
  return text[0] == '-' ? -total : total;
}

base::CivilDate localDateAt(Instant t, std::string_view zone) {
  // The local time is the instant plus the zone's offset at that instant; an empty or unknown zone
  // has offset 0 and gives the UTC date.
  const Instant local = t + static_cast<Instant>(std::llround(60'000.0 * tzOffsetMinutes(t, zone)));
  const CivilTime c = civilFromInstant(local);
  return {static_cast<int>(c.year), c.month, c.day};
}

std::string dateText(Instant t) {
  const CivilTime c = civilFromInstant(t);
  return base::CivilDate{static_cast<int>(c.year), c.month, c.day}.text();
}

std::string timeText(Instant t) {
  const CivilTime c = civilFromInstant(t);
  char buf[8];
  // Seconds are dropped, leaving the "HH:MM" form that localToUtc reads.
  std::snprintf(buf, sizeof buf, "%02d:%02d", c.hour, c.minute);
  return buf;
}

}  // namespace orbisk::chart
