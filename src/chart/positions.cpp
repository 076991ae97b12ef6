#include "chart/positions.h"

#include <cmath>
#include <optional>

#include "chart/chart_error.h"
#include "chart/ephemeris.h"
#include "chart/zodiac.h"

namespace orbisk::chart {

namespace {
constexpr Instant HALF_DAY_MS = 43'200'000;

bool neverRetrograde(astro::Body b) { return b == astro::Body::Sun || b == astro::Body::Moon; }

// The retrograde flag where the tables' net motion over t -/+ 12 h is clearly away from
// zero; none where the library must decide: near a station, and within the first and last
// sample interval, whose clamped end samples make the interpolation much coarser.
std::optional<bool> retroFromTables(const EphemerisSeries& series, Instant t) {
  const double step = series.stepDays * static_cast<double>(DAY_MS);
  const double first = static_cast<double>(EPHEMERIS_EPOCH_MS) + step;
  const double last = static_cast<double>(EPHEMERIS_EPOCH_MS) + static_cast<double>(series.n - 2) * step;
  if (static_cast<double>(t - HALF_DAY_MS) < first || static_cast<double>(t + HALF_DAY_MS) > last) return std::nullopt;
  const auto before = interpolateEphemeris(series, t - HALF_DAY_MS);
  const auto after = interpolateEphemeris(series, t + HALF_DAY_MS);
  if (!before || !after) return std::nullopt;
  const double net = wrap180(after->lon - before->lon);
  if (std::fabs(net) <= RETRO_TABLE_MARGIN_DEG) return std::nullopt;
  return net < 0;
}
}  // namespace

double tropicalLongitude(astro::Body body, Instant t) { return normalize360(astro::apparentEcliptic(body, t).lon); }

std::array<BodyPosition, 10> computePlanets(Instant t, RetroProbe probe) {
  if (t > MAX_INSTANT_MS || t < -MAX_INSTANT_MS) throw ChartError("Invalid date");
  const EphemerisFile& tables = planetEphemeris();
  std::array<double, 10> lon{};
  std::array<bool, 10> retro{};
  std::array<bool, 10> askLibrary{};
  for (std::size_t k = 0; k < BODIES.size(); ++k) {
    const BodyInfo& b = BODIES[k];
    const EphemerisSeries* series = b.body == astro::Body::Moon ? nullptr : tables.find(b.key);
    // The first and last day of the tables come from the library, like instants outside them.
    const auto sample =
        series != nullptr && !betweenEndSamples(*series, t) ? interpolateEphemeris(*series, t) : std::nullopt;
    lon[k] = sample ? sample->lon : tropicalLongitude(b.body, t);
    if (neverRetrograde(b.body)) continue;
    const auto decided =
        probe == RetroProbe::SkipWhenTablesDecide && series != nullptr ? retroFromTables(*series, t) : std::nullopt;
    retro[k] = decided.value_or(false);
    askLibrary[k] = !decided;
  }
  // Library probes grouped by instant: the Swiss Ephemeris reuses the Earth and the
  // nutation of the previous call when the instant repeats.
  std::array<double, 10> earlier{};
  for (std::size_t k = 0; k < BODIES.size(); ++k) {
    if (askLibrary[k]) earlier[k] = tropicalLongitude(BODIES[k].body, t - HALF_DAY_MS);
  }
  for (std::size_t k = 0; k < BODIES.size(); ++k) {
    if (askLibrary[k]) retro[k] = wrap180(tropicalLongitude(BODIES[k].body, t + HALF_DAY_MS) - earlier[k]) < 0;
  }
  std::array<BodyPosition, 10> out;
  for (std::size_t k = 0; k < BODIES.size(); ++k)
    out[k] = makeBodyPosition(BODIES[k].key, BODIES[k].glyph, lon[k], retro[k]);
  return out;
}

}  // namespace orbisk::chart
