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
  std::string houseFallback;          // the system asked for when it had no cusps here; else empty
  Cusps cusps{};
};

// Throws ChartError for coordinates that are not numbers, a latitude of +-90 or beyond (at
// the poles the horizon meets no ecliptic point in a defined way) or an instant outside the
// Date range. A system without cusps at this place (Placidus or Koch near the poles), or
// whose cusps overlap (any quadrant system beyond the polar circles), falls back to
// whole-sign houses, named in houseSystem, with the system asked for in houseFallback; an
// identifier that is none of the six selects Placidus.
Chart computeChart(Instant t, double latitude, double longitude, std::string_view houseSystem = "placidus");

}  // namespace orbisk::chart
