#include "chart/positions.h"

#include "chart/ephemeris.h"
#include "chart/zodiac.h"

namespace orbisk::chart {

namespace {
constexpr Instant HALF_DAY_MS = 43'200'000;
}

double tropicalLongitude(astro::Body body, Instant t) {
  return normalize360(astro::apparentEcliptic(body, t).lon);
}

std::array<BodyPosition, 10> computePlanets(Instant t) {
  const EphemerisFile& tables = planetEphemeris();
  std::array<double, 10> lon{};
  std::array<double, 10> earlier{};
  // The library evaluations are grouped by instant (the Moon, then every probe at t - 12 h,
  // then at t + 12 h): the Swiss Ephemeris reuses the Earth and nutation of the previous
  // call when the instant repeats.
  for (std::size_t k = 0; k < BODIES.size(); ++k) {
    const BodyInfo& b = BODIES[k];
    if (b.body == astro::Body::Moon) {
      lon[k] = tropicalLongitude(b.body, t);
      continue;
    }
    const EphemerisSeries* series = tables.find(b.key);
    const auto sample = series != nullptr ? interpolateEphemeris(*series, t) : std::nullopt;
    lon[k] = sample ? sample->lon : tropicalLongitude(b.body, t);
  }
  for (std::size_t k = 2; k < BODIES.size(); ++k) earlier[k] = tropicalLongitude(BODIES[k].body, t - HALF_DAY_MS);
  std::array<BodyPosition, 10> out;
  for (std::size_t k = 0; k < BODIES.size(); ++k) {
    bool retro = false;
    if (k >= 2) retro = wrap180(tropicalLongitude(BODIES[k].body, t + HALF_DAY_MS) - earlier[k]) < 0;
    out[k] = makeBodyPosition(BODIES[k].key, BODIES[k].glyph, lon[k], retro);
  }
  return out;
}

}  // namespace orbisk::chart
