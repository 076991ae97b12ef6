// The transit time-map: where the outer planets move over the next years, and the instants
// at which each of them is exactly conjunct a natal point.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "chart/instant.h"

namespace orbisk::chart {

struct TimeMapBody {
  const char* key;
  const char* glyph;
};
inline constexpr std::array<TimeMapBody, 6> TIME_MAP_BODIES = {{
    {"Mars", "♂"},
    {"Jupiter", "♃"},
    {"Saturn", "♄"},
    {"Uranus", "♅"},
    {"Neptune", "♆"},
    {"Pluto", "♇"},
}};

struct TimeMapSeries {
  std::string key, glyph;
  std::vector<double> longitudes;  // one per sample instant
};

struct NatalPoint {
  std::string key, glyph;
  double lon = 0;
};

struct TimeMapHit {
  std::string transitKey, transitGlyph, natalKey, natalGlyph;
  Instant t = 0;
  double lon = 0;  // the natal point's longitude
};

struct TimeMap {
  Instant start = 0, end = 0;
  int stepDays = 0;
  std::vector<Instant> times;
  std::vector<TimeMapSeries> series;
  std::vector<NatalPoint> natalPoints;
  std::vector<TimeMapHit> hits;  // by time
};

// The ten planets, then ASC and MC.
std::vector<NatalPoint> timeMapNatalPoints(const Chart& chart);

// Conjunctions found between consecutive samples of each series, by time. Separate from
// the sampling so that the crossing rule can be checked on chosen longitudes.
std::vector<TimeMapHit> findTimeMapHits(const std::vector<Instant>& times, const std::vector<TimeMapSeries>& series,
                                        const std::vector<NatalPoint>& points);

TimeMap scanTimeMap(const Chart& chart, Instant start, Instant end, int stepDays);

// The step the view uses for a range of 1, 3 or 5 years.
int timeMapStepDays(int years);

}  // namespace orbisk::chart
