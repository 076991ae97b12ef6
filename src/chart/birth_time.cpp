/*
 * Reads a client's birth fields from a JSON row and converts them to UTC. A stored offset
 * overrides the zone's rule; otherwise the zone's reading decides. readBirthTime keeps both the
 * zone reading and the instant used. keptOffset keeps a picked offset only while it is still a
 * candidate of an ambiguous local time. localBirthday goes back from the instant to the local
 * calendar day.
 */
#include "chart/birth_time.h"

namespace orbisk::chart {

namespace {

std::string textOf(const nlohmann::json& row, const char* key) {
  const auto it = row.find(key);
  // A missing or non-string field reads as empty text.
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

BirthTime birthTimeOfRow(const nlohmann::json& row) {
  BirthTime b{textOf(row, "birth_date"), textOf(row, "birth_time"), textOf(row, "timezone"), std::nullopt};
  const auto offset = row.find("birth_utc_offset");
  // Only an integer within ±MAX_UTC_OFFSET_SECONDS is taken; any other value leaves the offset
  // unset without an error.
  if (offset != row.end() && offset->is_number_integer()) {
    const auto v = offset->get<long long>();
    if (v >= -MAX_UTC_OFFSET_SECONDS && v <= MAX_UTC_OFFSET_SECONDS) b.offsetSeconds = static_cast<int>(v);
  }
  return b;
}

std::optional<Instant> birthUtc(const BirthTime& birth) {
  if (birth.offsetSeconds) return localToUtcAtOffset(birth.date, birth.time, *birth.offsetSeconds);
  return localToUtc(birth.date, birth.time, birth.zone);
}

std::optional<BirthReading> readBirthTime(const BirthTime& birth) {
  const auto reading = readLocalTime(birth.date, birth.time, birth.zone);
  if (!reading) return std::nullopt;
  BirthReading out{*reading, reading->chosen, false};
  // The zone reading must succeed even when an offset is given, because a failed reading has
  // already returned none.
  if (birth.offsetSeconds) {
    const auto t = localToUtcAtOffset(birth.date, birth.time, *birth.offsetSeconds);
    if (!t) return std::nullopt;
    out.used = {*t, *birth.offsetSeconds};
    out.picked = true;
  }
  return out;
}

std::optional<int> keptOffset(std::string_view date, std::string_view time, std::string_view zone,
                              std::optional<int> picked) {
  if (!picked) return std::nullopt;
  const auto reading = readLocalTime(date, time, zone);
  // Regular times drop the pick, so an offset is kept only where the zone offered a choice.
  if (!reading || reading->kind == LocalTimeKind::regular) return std::nullopt;
  for (const LocalInstant& c : reading->candidates)
    if (c.offsetSeconds == *picked) return picked;
  return std::nullopt;
}

std::optional<base::CivilDate> localBirthday(const BirthTime& birth) {
  const auto reading = readBirthTime(birth);
  if (!reading) return std::nullopt;
  // Adding the offset in milliseconds gives local wall-clock time. UTC 23:30 on 1 January with
  // +3600 reads as 00:30 on 2 January.
  const CivilTime c = civilFromInstant(reading->used.utc + static_cast<Instant>(reading->used.offsetSeconds) * 1000);
  return base::CivilDate{static_cast<int>(c.year), c.month, c.day};
}

}  // namespace orbisk::chart
