#include "chart/transit_scan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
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

// The crossing inside sample interval l located on a cubic through the table's samples,
// when that is certain to give the same calendar date and the same nearest day as the
// root search on the library: none near a station, at the table's edges, or when the
// crossing lies too close to a UTC midnight or noon for the interpolation's error.
std::optional<double> interpolatedCrossing(const std::vector<double>& lon, int l, double natal, double offset,
                                           Instant t0) {
  if (l < 2 || static_cast<std::size_t>(l) + 3 >= lon.size()) return std::nullopt;
  // Samples l-2 .. l+3, continuous around the crossing (no wrap inside 40 degrees).
  std::array<double, 6> f{};
  const double base = wrap180(lon[static_cast<std::size_t>(l)] - natal - offset);
  for (int k = 0; k < 6; ++k)
    f[static_cast<std::size_t>(k)] =
        base + wrap180(lon[static_cast<std::size_t>(l - 2 + k)] - lon[static_cast<std::size_t>(l)]);
  const double m1 = f[1], v0 = f[2], v1 = f[3], v2 = f[4];
  if (v0 == 0 || v1 == 0 || (v0 > 0) == (v1 > 0)) return std::nullopt;
  // Lagrange cubic through s = -1, 0, 1, 2 (s in days from t0).
  const double a1 = v1 - m1 / 3 - v0 / 2 - v2 / 6;
  const double a2 = (m1 + v1) / 2 - v0;
  const double a3 = (v2 - m1) / 6 + (v0 - v1) / 2;
  const auto value = [&](double x) { return v0 + x * (a1 + x * (a2 + x * a3)); };
  const auto slope = [&](double x) { return a1 + x * (2 * a2 + x * 3 * a3); };
  // Monotonic on the day: the slope keeps one sign at both ends and at its turning point.
  double minSlope = std::min(std::fabs(slope(0)), std::fabs(slope(1)));
  const bool rising = slope(0) > 0;
  if ((slope(1) > 0) != rising) return std::nullopt;
  if (a3 != 0) {
    const double turn = -a2 / (3 * a3);
    if (turn > 0 && turn < 1) {
      if ((slope(turn) > 0) != rising) return std::nullopt;
      minSlope = std::min(minSlope, std::fabs(slope(turn)));
    }
  }
  if (minSlope < STATION_MOTION_DEG) return std::nullopt;
  double lo = 0, hi = 1;
  for (int i = 0; i < 60; ++i) {
    const double m = (lo + hi) / 2;
    ((value(m) > 0) == (v0 > 0) ? lo : hi) = m;
  }
  // Error of a 4-point cubic on its middle interval: at most 9/384 of f'''' h^4, which the
  // fourth differences of the samples stand in for; then a wide margin on top.
  const double d4 = std::max(std::fabs(f[0] - 4 * f[1] + 6 * f[2] - 4 * f[3] + f[4]),
                             std::fabs(f[1] - 4 * f[2] + 6 * f[3] - 4 * f[4] + f[5]));
  const double valueError = 0.03 * d4 + 1e-10;
  const double marginMs = 20 * valueError / minSlope * static_cast<double>(DAY_MS) + 20;
  const double t = static_cast<double>(t0) + (lo + hi) / 2 * static_cast<double>(DAY_MS);
  // The date changes at midnight, the nearest day number at noon.
  const double half = static_cast<double>(DAY_MS) / 2;
  const double boundary = std::round(t / half) * half;
  if (std::fabs(t - boundary) <= marginMs) return std::nullopt;
  return t;
}

// A body's samples with whole turns added where they wrap, so that a crossing of any
// point is a plain sign change against that point plus some multiple of 360.
std::vector<double> unwrap(const std::vector<double>& lon) {
  std::vector<double> u;
  u.reserve(lon.size());
  for (std::size_t k = 0; k < lon.size(); ++k) u.push_back(k == 0 ? lon[0] : u[k - 1] + wrap180(lon[k] - lon[k - 1]));
  return u;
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
    table.unwrapped[b] = unwrap(lon);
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

namespace {

// One watched aspect of the configuration: transiting body, natal body, angle, its
// alert name and its offsets, in configuration order.
struct ScanLine {
  Body transit;
  Body natal;
  std::string name;
  std::vector<double> offsets;
};

const std::vector<ScanLine>& scanLines() {
  static const std::vector<ScanLine> lines = [] {
    std::vector<ScanLine> out;
    for (const ScanConfigRow& row : scanConfig())
      for (Body natalBody : row.natal)
        for (const ScanAspect& asp : SCAN_ASPECTS)
          if (std::find(row.angles.begin(), row.angles.end(), asp.deg) != row.angles.end())
            out.push_back(
                {row.transit, natalBody, label(row.transit, natalBody, asp.deg, asp.sym), offsetsOf(asp.deg)});
    return out;
  }();
  return lines;
}

// Sample intervals where the body may pass `point` (ascending). A superset of the exact
// test, which each candidate then goes through: the tolerance covers the rounding that
// separates the unwrapped differences from the wrap180 ones.
std::vector<int> candidateIntervals(const std::vector<double>& u, double point, int days) {
  constexpr double TOLERANCE = 1e-6;
  std::vector<int> out;
  if (u.empty()) return out;
  const auto [min, max] = std::minmax_element(u.begin(), u.end());
  const double first = std::ceil((*min - point - 1) / 360), last = std::floor((*max - point + 1) / 360);
  for (double m = first; m <= last; ++m) {
    const double level = point + 360 * m;
    for (int k = 0; k < days && static_cast<std::size_t>(k) + 1 < u.size(); ++k) {
      const double a = u[static_cast<std::size_t>(k)] - level, b = u[static_cast<std::size_t>(k) + 1] - level;
      if ((a > 0) != (b > 0) || std::fabs(a) < TOLERANCE || std::fabs(b) < TOLERANCE) out.push_back(k);
    }
  }
  if (first < last) {  // a table longer than one turn of the body
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
  return out;
}

}  // namespace

std::vector<FoundTransit> findClientAspects(const NatalLongitudes& natal, const TransitTable& table) {
  std::map<Body, std::vector<double>> madeHere;
  const auto unwrapped = [&](Body b) -> const std::vector<double>& {
    const auto it = table.unwrapped.find(b);
    if (it != table.unwrapped.end() && it->second.size() == table.lon.at(b).size()) return it->second;
    auto& u = madeHere[b];
    if (u.empty()) u = unwrap(table.lon.at(b));
    return u;
  };

  std::vector<FoundTransit> found;
  std::map<std::string, std::vector<std::int64_t>> emittedDays;
  for (const ScanLine& line : scanLines()) {
    const auto series = table.lon.find(line.transit);
    if (series == table.lon.end()) continue;
    const std::vector<double>& lon = series->second;
    const auto n = natal.find(line.natal);
    if (n == natal.end()) continue;
    const double N = n->second;
    for (double theta : line.offsets) {
      for (int l : candidateIntervals(unwrapped(line.transit), N + theta, table.days)) {
        const double c = wrap180(lon[l] - N - theta);
        const double p = wrap180(lon[l + 1] - N - theta);
        if (sgn(c) == sgn(p) || std::fabs(c) >= CROSSING_GUARD_DEG || std::fabs(p) >= CROSSING_GUARD_DEG) continue;
        const Instant t0 = table.start + l * DAY_MS;
        // Only the calendar date and the nearest day of the exact instant are used, so a
        // crossing the samples place safely inside one date and one day needs no library call.
        const auto placed = interpolatedCrossing(lon, l, N, theta, t0);
        const double exact = placed ? *placed : bisectFromSamples(line.transit, N, theta, t0, t0 + DAY_MS, c, p);
        // Nearest whole day count since 1970-01-01, halves upward.
        const auto day = static_cast<std::int64_t>(std::floor(exact / static_cast<double>(DAY_MS) + 0.5));
        std::vector<std::int64_t>& days = emittedDays[line.name];
        bool near = false;
        for (std::int64_t d : days) near = near || std::llabs(d - day) <= DEDUP_DAYS;
        if (near) continue;
        days.push_back(day);
        found.push_back({line.name, dateText(static_cast<Instant>(exact))});
      }
    }
  }
  return found;
}

}  // namespace orbisk::chart
