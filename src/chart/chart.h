// The Chart record and computeChart: angles, the ten bodies and the house cusps.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "chart/bodies.h"
#include "chart/houses.h"
#include "chart/instant.h"

namespace orbisk::chart {

struct Chart {
  std::string birthUtc;  // ISO-8601 UTC with milliseconds; empty for a chart without one instant
  double latitude = 0;
  double longitude = 0;
  Angles angles;
  std::vector<BodyPosition> planets;  // the ten BODIES; nine bodies for a heliocentric chart
  std::string houseSystem;            // the system actually used
  Cusps cusps{};
};

// Throws ChartError for coordinates that are not numbers, a latitude beyond +-90 or an
// instant outside the Date range. A system without cusps at this place (Placidus or Koch
// near the poles) falls back to whole-sign houses, named in houseSystem; an identifier
// that is none of the six selects Placidus.
Chart computeChart(Instant t, double latitude, double longitude, std::string_view houseSystem = "placidus");

}  // namespace orbisk::chart
