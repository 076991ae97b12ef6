/*
 * Finds return and progression instants from astronomy-layer longitudes. converge applies a fixed
 * number of steps, each dividing the longitude error by a constant mean daily motion. Solar
 * returns start at the birth month, day, hour and minute in the target year. Lunar returns start
 * from now and are pushed one sidereal month later when they land in the past. exactCrossing
 * bisects to the millisecond, progressedInstant maps a year of life to a day, and
 * solarArcPositions shifts the natal bodies by the progressed Sun's arc.
 */
#include "chart/returns.h"

#include "chart/positions.h"
#include "chart/timezone.h"
#include "chart/zodiac.h"

namespace orbisk::chart {

namespace {
constexpr double SUN_DEG_PER_DAY = 0.98564736;
constexpr double MOON_DEG_PER_DAY = 13.176358;
constexpr double SIDEREAL_MONTH_MS = 2'360'591'510.4;
constexpr double TROPICAL_YEAR_MS = 31'556'925'216.0;

// Fixed-slope corrections toward the natal longitude; each step lands on a whole
// millisecond, as a date value would.
Instant converge(astro::Body body, double natal, Instant t, int steps, double degPerDay) {
  for (int i = 0; i < steps; ++i) {
    const double e = wrap180(tropicalLongitude(body, t) - natal);
    // An error of +2° with the Sun's 0.9856°/day moves t back about 2.03 days.
    t = static_cast<Instant>(static_cast<double>(t) - e / degPerDay * static_cast<double>(DAY_MS));
  }
  return t;
}
}  // namespace

Instant solarReturnInstant(Instant birth, double natalSun, int year) {
  const CivilTime b = civilFromInstant(birth);
  const auto start = utcInstant(year, b.month, b.day, b.hour, b.minute, 0);
  // When utcInstant yields no instant, the search starts from the birth instant itself.
  return converge(astro::Body::Sun, natalSun, start.value_or(birth), 8, SUN_DEG_PER_DAY);
}

Instant lunarReturnInstant(double natalMoon, Instant now) {
  Instant r = converge(astro::Body::Moon, natalMoon, now, 16, MOON_DEG_PER_DAY);
  // A return that converged to more than one second before now is searched again one sidereal
  // month later.
  if (r < now - 1000)
    r = converge(astro::Body::Moon, natalMoon, static_cast<Instant>(static_cast<double>(r) + SIDEREAL_MONTH_MS), 16,
                 MOON_DEG_PER_DAY);
  return r;
}

// Bisection keeps lo on the same side of the target as the starting lo, and returns the first
// millisecond on the other side. This assumes the body crosses the target exactly once in [lo,
// hi].
Instant exactCrossing(astro::Body body, double target, Instant lo, Instant hi) {
  const bool before = wrap180(tropicalLongitude(body, lo) - target) < 0;
  while (hi - lo > 1) {
    const Instant m = lo + (hi - lo) / 2;
    ((wrap180(tropicalLongitude(body, m) - target) < 0) == before ? lo : hi) = m;
  }
  return hi;
}

Instant progressedInstant(Instant birth, Instant at) {
  // Each tropical year after birth maps to one day after birth: one year of age gives birth plus
  // one day.
  return birth + static_cast<Instant>(static_cast<double>(at - birth) / TROPICAL_YEAR_MS * static_cast<double>(DAY_MS));
}

std::vector<BodyPosition> solarArcPositions(const std::vector<BodyPosition>& natal, Instant birth, Instant now) {
  double natalSun = 0;
  for (const BodyPosition& p : natal)
    if (p.key == "Sun") natalSun = p.longitude;
  // The arc lies in [0, 360). With no "Sun" entry, natalSun stays 0.
  const double arc = normalize360(tropicalLongitude(astro::Body::Sun, progressedInstant(birth, now)) - natalSun);
  std::vector<BodyPosition> out;
  for (const BodyPosition& p : natal) out.push_back(makeBodyPosition(p.key, p.glyph, p.longitude + arc));
  return out;
}

std::optional<Instant> transitInstant(const std::optional<std::string>& date, Instant now) {
  // Without a date, now is used; otherwise the local noon of that date is converted with an empty
  // zone string.
  if (!date) return now;
  return localToUtc(*date, "12:00", "");
}

}  // namespace orbisk::chart
