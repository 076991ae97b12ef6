// The annual profection: one sign per year of life from the Ascendant, and its ruler,
// the Lord of the Year.
#pragma once

#include <string>

#include "chart/instant.h"

namespace orbisk::chart {

struct Profection {
  int age = 0;           // completed years, >= 0
  int house = 1;         // 1..12
  int sign = 0;          // 0..11
  std::string timeLord;  // body key
};

// The birthday boundary is the UTC calendar date of the birth instant.
Profection annualProfection(double ascendant, Instant birth, Instant at);

}  // namespace orbisk::chart
