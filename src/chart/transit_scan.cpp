#include "chart/transit_scan.h"

#include <cmath>
#include <cstdlib>
#include <set>

#include "chart/positions.h"
#include "chart/timezone.h"
#include "chart/zodiac.h"

namespace orbisk::chart {

namespace {

using astro::Body;

constexpr int BISECT_STEPS = 24;
// Samples further apart than this around zero are the jump of wrap180 from +180 to -180,
// not a crossing.
constexpr double CROSSING_GUARD_DEG = 40;
constexpr std::int64_t DEDUP_DAYS = 12;
// Below this net motion over the day the body is near a station; its longitude may turn
// within the day, so the shortcut's single-crossing assumption is not taken.
constexpr double STATION_MOTION_DEG = 0.002;

int sgn(double x) { return (x > 0) - (x < 0); }

double offsetFunction(Body body, double natal, double offset, Instant t) {
  return wrap180(tropicalLongitude(body, t) - natal - offset);
}

// Both sides of an aspect, waxing and waning; one offset for 0 and 180.
std::vector<double> offsetsOf(int angle) {
  if (angle == 0 || angle == 180) return {static_cast<double>(angle)};
  return {static_cast<double>(angle), static_cast<double>(360 - angle)};
}

}  // namespace

const std::vector<ScanConfigRow>& scanConfig() {
  static const std::vector<ScanConfigRow> rows = {
      {Body::Sun, {Body::Sun}, {0}},
      {Body::Mars, {Body::Mars, Body::Sun}, {0}},
      {Body::Jupiter, {Body::Jupiter}, {0}},
      {Body::Jupiter, {Body::Sun, Body::Moon}, {0, 60, 90, 120, 180}},
      {Body::Saturn, {Body::Saturn}, {0}},
      {Body::Saturn, {Body::Sun, Body::Moon}, {0, 60, 90, 120, 180}},
      {Body::Uranus, {Body::Sun, Body::Moon}, {0, 90, 120, 180}},
      {Body::Neptune, {Body::Sun, Body::Moon}, {0, 90, 120, 180}},
      {Body::Pluto, {Body::Sun, Body::Moon}, {0, 90, 120, 180}},
  };
  return rows;
}

NatalLongitudes natalLongitudes(Instant birth) {
  NatalLongitudes natal;
  for (Body b : NATAL_BODIES) natal[b] = tropicalLongitude(b, birth);
  return natal;
}

TransitTable buildTransitTable(Instant start, int days) {
  TransitTable table;
  table.start = start;
  table.days = days;
  for (Body b : TRANSIT_BODIES) {
    std::vector<double>& lon = table.lon[b];
    lon.reserve(static_cast<std::size_t>(days) + 1);
    for (int k = 0; k <= days; ++k) lon.push_back(tropicalLongitude(b, start + k * DAY_MS));
  }
  return table;
}

double bisect(Body body, double natal, double offset, double lo, double hi) {
  double a = lo, b = hi;
  double fa = offsetFunction(body, natal, offset, static_cast<Instant>(a));
  for (int i = 0; i < BISECT_STEPS; ++i) {
    const double m = (a + b) / 2;
    const double fm = offsetFunction(body, natal, offset, static_cast<Instant>(m));
    if (sgn(fm) == sgn(fa)) {
      a = m;
      fa = fm;
    } else {
      b = m;
    }
  }
  return (a + b) / 2;
}

double bisectFromSamples(Body body, double natal, double offset, Instant lo, Instant hi, double fLo, double fHi) {
  const int sideA = sgn(fLo);
  // An exact zero at the start, or a body near its station: the halvings decide alone.
  if (sideA == 0 || sgn(fHi) == sideA || std::fabs(fHi - fLo) < STATION_MOTION_DEG)
    return bisect(body, natal, offset, static_cast<double>(lo), static_cast<double>(hi));

  // Bracket [a, b] in whole milliseconds: f(a) on the start's side, f(b) not. Regula falsi
  // with the Illinois weighting; the floor of the estimate and the clamp to (a, b) make the
  // last two probes land on both sides of the crossing.
  Instant a = lo, b = hi;
  double fa = fLo, fb = fHi;
  int kept = 0;  // +1 when a stayed last time, -1 when b stayed
  for (int probes = 0; b - a > 1; ++probes) {
    if (probes > 60) return bisect(body, natal, offset, static_cast<double>(lo), static_cast<double>(hi));
    const double estimate = static_cast<double>(a) + fa / (fa - fb) * static_cast<double>(b - a);
    Instant t = static_cast<Instant>(std::floor(estimate));
    if (t <= a) t = a + 1;
    if (t >= b) t = b - 1;
    const double ft = offsetFunction(body, natal, offset, t);
    if (sgn(ft) == sideA) {
      a = t;
      fa = ft;
      if (kept == -1) fb /= 2;
      kept = -1;
    } else {
      b = t;
      fb = ft;
      if (kept == 1) fa /= 2;
      kept = 1;
    }
  }
  // b is the first millisecond past the crossing: every halving's midpoint, truncated to
  // the millisecond, is on the start's side exactly when it is before b.
  double ra = static_cast<double>(lo), rb = static_cast<double>(hi);
  for (int i = 0; i < BISECT_STEPS; ++i) {
    const double m = (ra + rb) / 2;
    if (static_cast<Instant>(m) < b)
      ra = m;
    else
      rb = m;
  }
  return (ra + rb) / 2;
}

std::string label(Body transit, Body natal, int angle, const char* symbol) {
  const std::string t(astro::bodyName(transit));
  if (angle == 0 && transit == natal) return transit == Body::Sun ? "Solar Return" : t + " Return";
  return "Transit " + t + " " + symbol + " Natal " + std::string(astro::bodyName(natal));
}

std::vector<std::string> allTransitAlertNames() {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const ScanConfigRow& row : scanConfig())
    for (Body n : row.natal)
      for (const ScanAspect& asp : SCAN_ASPECTS)
        for (int angle : row.angles)
          if (angle == asp.deg) {
            std::string name = label(row.transit, n, asp.deg, asp.sym);
            if (seen.insert(name).second) names.push_back(std::move(name));
          }
  return names;
}

std::vector<FoundTransit> findClientAspects(const NatalLongitudes& natal, const TransitTable& table) {
  std::vector<FoundTransit> found;
  std::map<std::string, std::vector<std::int64_t>> emittedDays;
  for (const ScanConfigRow& row : scanConfig()) {
    const auto series = table.lon.find(row.transit);
    if (series == table.lon.end()) continue;
    const std::vector<double>& lon = series->second;
    for (Body natalBody : row.natal) {
      const auto n = natal.find(natalBody);
      if (n == natal.end()) continue;
      const double N = n->second;
      for (const ScanAspect& asp : SCAN_ASPECTS) {
        bool watched = false;
        for (int angle : row.angles) watched = watched || angle == asp.deg;
        if (!watched) continue;
        const std::string name = label(row.transit, natalBody, asp.deg, asp.sym);
        for (double theta : offsetsOf(asp.deg)) {
          for (int l = 0; l < table.days && l + 1 < static_cast<int>(lon.size()); ++l) {
            const double c = wrap180(lon[l] - N - theta);
            const double p = wrap180(lon[l + 1] - N - theta);
            if (sgn(c) == sgn(p) || std::fabs(c) >= CROSSING_GUARD_DEG || std::fabs(p) >= CROSSING_GUARD_DEG) continue;
            const Instant t0 = table.start + l * DAY_MS;
            const double exact = bisectFromSamples(row.transit, N, theta, t0, t0 + DAY_MS, c, p);
            // Nearest whole day count since 1970-01-01, halves upward.
            const auto day = static_cast<std::int64_t>(std::floor(exact / static_cast<double>(DAY_MS) + 0.5));
            std::vector<std::int64_t>& days = emittedDays[name];
            bool near = false;
            for (std::int64_t d : days) near = near || std::llabs(d - day) <= DEDUP_DAYS;
            if (near) continue;
            days.push_back(day);
            found.push_back({name, dateText(static_cast<Instant>(exact))});
          }
        }
      }
    }
  }
  return found;
}

}  // namespace orbisk::chart
