/*
 * Interpolates each listed minor body from the minor-body table at an instant. Bodies missing from
 * the table, or outside its sample range, are left out. Motion is judged over the day centred on
 * the instant.
 */
#include "chart/minor_bodies.h"

#include <cmath>

#include "chart/ephemeris.h"
#include "chart/zodiac.h"

namespace orbisk::chart {

std::vector<MinorBodyPosition> minorBodyPositions(Instant t) {
  constexpr Instant HALF_DAY = DAY_MS / 2;
  std::vector<MinorBodyPosition> out;
  for (const MinorBodyInfo& b : MINOR_BODIES) {
    const EphemerisSeries* series = minorBodyEphemeris().find(b.key);
    if (series == nullptr) continue;
    const auto now = interpolateEphemeris(*series, t);
    if (!now) continue;
    const auto before = interpolateEphemeris(*series, t - HALF_DAY);
    const auto after = interpolateEphemeris(*series, t + HALF_DAY);
    // wrap180 takes the signed shortest change, so crossing 0 degrees reads as forward motion.
    // When either half-day position lies outside the series, the body is reported as direct.
    const bool retro = before && after && wrap180(after->lon - before->lon) < 0;
    const double lon = normalize360(now->lon);
    out.push_back({b.key, b.glyph, lon, signOf(lon), std::fmod(lon, 30.0), retro});
  }
  return out;
}

}  // namespace orbisk::chart
