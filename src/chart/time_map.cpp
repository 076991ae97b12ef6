/*
 * Samples the longitudes of the TIME_MAP_BODIES at fixed day steps from start to end. Between each
 * pair of neighbouring samples it looks for a sign change in each body's angular distance to every
 * natal point, and it places the crossing instant by linear interpolation. scanTimeMap fills times
 * first, then one series per body with one longitude per time in the same order, and hands both to
 * findTimeMapHits. Series longitudes and times are matched by index.
 */
#include "chart/time_map.h"

#include <algorithm>
#include <cmath>

#include "chart/positions.h"
#include "chart/zodiac.h"

namespace orbisk::chart {

std::vector<NatalPoint> timeMapNatalPoints(const Chart& chart) {
  std::vector<NatalPoint> points;
  for (const auto& p : chart.planets) points.push_back({p.key, p.glyph, p.longitude});
  points.push_back({"ASC", "Asc", chart.angles.ascendant});
  points.push_back({"MC", "MC", chart.angles.mc});
  return points;
}

std::vector<TimeMapHit> findTimeMapHits(const std::vector<Instant>& times, const std::vector<TimeMapSeries>& series,
                                        const std::vector<NatalPoint>& points) {
  std::vector<TimeMapHit> hits;
  for (const auto& s : series) {
    for (const auto& p : points) {
      // The loop stops at the shorter of times and the series, so a body that computePlanets never
      // reports has no longitudes and gives no hits.
      for (std::size_t k = 1; k < times.size() && k < s.longitudes.size(); ++k) {
        const double d0 = wrap180(s.longitudes[k - 1] - p.lon);
        const double d1 = wrap180(s.longitudes[k] - p.lon);
        // A hit needs either the earlier sample exactly on the point or the two distances on
        // opposite sides of zero.
        if (!(d0 == 0 || (d0 < 0) != (d1 < 0))) continue;
        // A jump across the far side of the circle changes sign too; it is no conjunction.
        if (std::abs(d0) > 15 || std::abs(d1) > 15) continue;
        // With d0 = 2 and d1 = -1, frac is 2/3, so the hit lies two thirds of the way from
        // times[k-1] to times[k]. Equal distances that pass the test above are both zero, and then
        // the earlier time is taken.
        const double frac = d0 == d1 ? 0 : d0 / (d0 - d1);
        const Instant t =
            times[k - 1] + static_cast<Instant>(std::llround(frac * static_cast<double>(times[k] - times[k - 1])));
        hits.push_back({s.key, s.glyph, p.key, p.glyph, t, p.lon});
      }
    }
  }
  // The stable sort keeps series order, then point order, for hits at the same instant.
  std::stable_sort(hits.begin(), hits.end(), [](const TimeMapHit& a, const TimeMapHit& b) { return a.t < b.t; });
  return hits;
}

TimeMap scanTimeMap(const Chart& chart, Instant start, Instant end, int stepDays) {
  TimeMap map;
  map.start = start;
  map.end = end;
  map.stepDays = stepDays;
  // A stepDays below 1 is treated as one day.
  const Instant step = static_cast<Instant>(std::max(stepDays, 1)) * DAY_MS;
  for (Instant t = start; t <= end; t += step) map.times.push_back(t);
  // The end is appended when the steps miss it, so the last interval may be shorter than a step;
  // when start is after end, times holds only end.
  if (map.times.empty() || map.times.back() != end) map.times.push_back(end);

  for (const auto& b : TIME_MAP_BODIES) map.series.push_back({b.key, b.glyph, {}});
  for (const Instant t : map.times) {
    const auto planets = computePlanets(t);
    for (auto& s : map.series) {
      for (const auto& p : planets) {
        if (p.key == s.key) s.longitudes.push_back(p.longitude);
      }
    }
  }
  map.natalPoints = timeMapNatalPoints(chart);
  map.hits = findTimeMapHits(map.times, map.series, map.natalPoints);
  return map;
}

// Ranges of up to one year sample every 3 days, up to three years every 5 days, and longer ranges
// every 7 days.
int timeMapStepDays(int years) { return years <= 1 ? 3 : years <= 3 ? 5 : 7; }

}  // namespace orbisk::chart
