#include "chart/chart.h"

#include <cmath>
#include <cstdlib>

#include "chart/chart_error.h"
#include "chart/positions.h"

namespace orbisk::chart {

namespace {
bool allFinite(const Cusps& c) {
  for (double v : c) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}
}  // namespace

Chart computeChart(Instant t, double latitude, double longitude, std::string_view houseSystem) {
  if (!std::isfinite(latitude) || !std::isfinite(longitude)) throw ChartError("Coordinates must be numbers");
  if (!(std::fabs(latitude) < 90)) {
    throw ChartError("Latitude must lie between -90 and 90, the poles excluded: no Ascendant is defined there");
  }
  if (t > MAX_INSTANT_MS || t < -MAX_INSTANT_MS) throw ChartError("Invalid date");

  Chart chart;
  chart.birthUtc = isoUtc(t);
  chart.latitude = latitude;
  chart.longitude = longitude;
  chart.angles = computeAngles(t, latitude, longitude);
  const auto planets = computePlanets(t);
  chart.planets.assign(planets.begin(), planets.end());
  if (!std::isfinite(chart.angles.ascendant) || !std::isfinite(chart.angles.mc)) {
    throw ChartError("No chart can be drawn for this place and time");
  }

  std::optional<Cusps> cusps;
  std::string used(houseSystem);
  if (houseSystem == "koch") {
    cusps = kochCusps(chart.angles, latitude);
  } else if (houseSystem == "regiomontanus") {
    cusps = regiomontanusCusps(chart.angles, latitude);
  } else if (houseSystem == "porphyry") {
    cusps = porphyryCusps(chart.angles);
  } else if (houseSystem == "equal") {
    cusps = equalCusps(chart.angles);
  } else if (houseSystem != "whole-sign") {
    used = "placidus";
    cusps = placidusCusps(chart.angles, latitude);
  }
  if (!cusps || !allFinite(*cusps) || !cuspsInOrder(*cusps)) {
    chart.houseFallback = used;
    used = "whole-sign";
    cusps = wholeSignCusps(chart.angles.ascendant);
  }
  chart.houseSystem = used;
  chart.cusps = *cusps;
  return chart;
}

}  // namespace orbisk::chart
