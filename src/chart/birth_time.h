// A client's birth moment as it is kept: the local date and time at the birth place, its
// time zone and, when the user picked one of the two readings of a time the clocks skipped
// or repeated, the UTC offset picked. Every technique turns it into an instant here.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/civil_date.h"
#include "chart/instant.h"
#include "chart/timezone.h"

namespace orbisk::chart {

struct BirthTime {
  std::string date;                  // YYYY-MM-DD
  std::string time;                  // HH:MM or HH:MM:SS, local at the birth place
  std::string zone;                  // IANA; empty: the time is read as UTC
  std::optional<int> offsetSeconds;  // the picked offset; none: the zone's rules decide
};

// The client row's columns (birth_date, birth_time, timezone, birth_utc_offset).
BirthTime birthTimeOfRow(const nlohmann::json& row);

// The birth instant: the local time at the picked offset, else by localToUtc's rule.
// None when the date does not parse.
std::optional<Instant> birthUtc(const BirthTime& birth);
// How the birth time reads in its zone, and the offset used.
struct BirthReading {
  LocalTimeReading reading;
  LocalInstant used;  // the picked candidate, or the rule's
  bool picked = false;
};
std::optional<BirthReading> readBirthTime(const BirthTime& birth);

// The offset worth keeping for a local time: a pick stays only while it is one of the two
// readings of a skipped or repeated time; for any other time (or a changed one) none.
std::optional<int> keptOffset(std::string_view date, std::string_view time, std::string_view zone,
                              std::optional<int> picked);

// The local birthday (the calendar date at the birth place).
std::optional<base::CivilDate> localBirthday(const BirthTime& birth);

}  // namespace orbisk::chart
