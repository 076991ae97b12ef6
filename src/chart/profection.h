// The annual profection: one sign per year of life from the Ascendant, and its ruler,
// the Lord of the Year.
#pragma once

#include <optional>
#include <string>

#include "base/civil_date.h"
#include "chart/birth_time.h"

namespace orbisk::chart {

struct Profection {
  int age = 0;           // completed years, >= 0
  int house = 1;         // 1..12
  int sign = 0;          // 0..11
  std::string timeLord;  // body key
};

// Completed years from the local birthday (the calendar date at the birth place) to the
// calendar date `on`: the year turns on the birthday as the client keeps it.
Profection annualProfection(double ascendant, const base::CivilDate& birthday, const base::CivilDate& on);

// The profection at an instant: the calendar date at the birth place then (the zone's
// rules; UTC without a zone) against the local birthday. None when the date does not parse.
std::optional<Profection> profectionAt(double ascendant, const BirthTime& birth, Instant at);

}  // namespace orbisk::chart
