/*
 * Tests the time map. findTimeMapHits runs on hand-made longitude series, where crossings of natal
 * points are interpolated linearly between samples and then sorted by time. scanTimeMap runs on a
 * real chart and is checked for sample counts, its six series from Mars to Pluto, its twelve natal
 * points, and hits that lie close to the true positions.
 */
#include <gtest/gtest.h>

#include "chart/chart.h"
#include "chart/positions.h"
#include "chart/time_map.h"
#include "chart/zodiac.h"

namespace orbisk::chart {
namespace {

constexpr Instant BIRTH = 642'943'800'000;  // 1990-05-17T11:30:00Z
constexpr Instant NOW = 1'797'379'200'000;  // 2026-12-16T00:00:00Z

TEST(TimeMapHits, CrossingsBetweenSamples) {
  const std::vector<Instant> times = {0, 1000, 2000, 3000};
  struct Case {
    const char* name;
    std::vector<double> lons;
    double point;
    std::vector<Instant> expected;
  };
  // Worked numbers for the retrograde case: 9→11 crosses 10 halfway, at 500; 11→9.5 crosses at
  // (11−10)/1.5 ≈ 0.667, at 1667; 9.5→12 crosses at 0.5/2.5 = 0.2, at 2200. For 359.9→0.1 the step
  // is +0.2 across 0°, so the crossing lands at 1500. The point 180 is never crossed.
  const Case cases[] = {
      {"forward crossing, interpolated", {8, 9, 11, 12}, 10, {1500}},
      {"exactly on a sample after a negative difference: both intervals", {8, 9, 10, 11}, 10, {2000, 2000}},
      {"starting exactly on the point", {10, 11, 12, 13}, 10, {0}},
      {"retrograde loop crosses three times", {9, 11, 9.5, 12}, 10, {500, 1667, 2200}},
      {"over 0 degrees Aries", {359.5, 359.9, 0.1, 0.5}, 0, {1500}},
      {"359.9 to 0.1 is no conjunction with 180", {359.5, 359.9, 0.1, 0.5}, 180, {}},
      {"far away", {100, 101, 102, 103}, 10, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TimeMapSeries> series = {{"Mars", "♂", c.lons}};
    const auto hits = findTimeMapHits(times, series, {{"Sun", "☉", c.point}});
    ASSERT_EQ(hits.size(), c.expected.size());
    for (std::size_t k = 0; k < hits.size(); ++k) {
      // A 1 ms tolerance absorbs fractional results such as 1666.67.
      EXPECT_NEAR(static_cast<double>(hits[k].t), static_cast<double>(c.expected[k]), 1.0);
      EXPECT_EQ(hits[k].transitKey, "Mars");
      EXPECT_EQ(hits[k].natalKey, "Sun");
      // A hit carries the natal point's longitude, not an interpolated transit longitude.
      EXPECT_EQ(hits[k].lon, c.point);
    }
  }
}

TEST(TimeMapHits, SortedByTimeAcrossBodiesAndPoints) {
  const std::vector<Instant> times = {0, 1000};
  const std::vector<TimeMapSeries> series = {{"Mars", "♂", {5, 15}}, {"Saturn", "♄", {40, 50}}};
  // Mars 5→15 reaches ASC 6 at 100, Saturn 40→50 reaches Moon 42 at 200, and Mars reaches Sun 14
  // at 900. That gives the order ASC, Saturn, Sun.
  const auto hits = findTimeMapHits(times, series, {{"Sun", "☉", 14}, {"Moon", "☽", 42}, {"ASC", "Asc", 6}});
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].natalKey, "ASC");
  EXPECT_EQ(hits[1].transitKey, "Saturn");
  EXPECT_EQ(hits[2].natalKey, "Sun");
}

TEST(ScanTimeMap, SamplesPointsAndExactHits) {
  const Chart chart = computeChart(BIRTH, 41.01, 28.97);
  const struct {
    int years;
    std::size_t samples;
  } ranges[] = {{1, 123}, {3, 221}, {5, 262}};
  for (const auto& r : ranges) {
    const Instant end = NOW + static_cast<Instant>(r.years * 365.25 * DAY_MS);
    const TimeMap map = scanTimeMap(chart, NOW, end, timeMapStepDays(r.years));
    EXPECT_EQ(map.times.size(), r.samples) << r.years;
    // Both ends are sampled exactly, whatever the step.
    EXPECT_EQ(map.times.front(), NOW);
    EXPECT_EQ(map.times.back(), end);
    ASSERT_EQ(map.series.size(), 6u);
    EXPECT_EQ(map.series[0].key, "Mars");
    EXPECT_EQ(map.series[5].key, "Pluto");
    // Every series has one longitude per sample time.
    for (const auto& s : map.series) EXPECT_EQ(s.longitudes.size(), map.times.size());
  }

  const TimeMap map = scanTimeMap(chart, NOW, NOW + static_cast<Instant>(3 * 365.25 * DAY_MS), 5);
  // Index 10 is the Ascendant and index 11 the MC, after the ten planets.
  ASSERT_EQ(map.natalPoints.size(), 12u);
  EXPECT_EQ(map.natalPoints[10].key, "ASC");
  EXPECT_EQ(map.natalPoints[10].glyph, "Asc");
  EXPECT_EQ(map.natalPoints[11].lon, chart.angles.mc);
  ASSERT_FALSE(map.hits.empty());
  for (std::size_t k = 0; k < map.hits.size(); ++k) {
    const auto& h = map.hits[k];
    // Hits must be in non-decreasing time order.
    if (k) {
      EXPECT_LE(map.hits[k - 1].t, h.t);
    }
    // Linear between samples five days apart: Mars is off by at most a few tenths of a degree.
    for (const auto& p : computePlanets(h.t)) {
      if (p.key == h.transitKey) {
        // wrap180 keeps a difference across 0° Aries small before the 0.3° bound is applied.
        EXPECT_LT(std::abs(wrap180(p.longitude - h.lon)), 0.3) << h.transitKey << " " << h.natalKey;
      }
    }
  }
}

}  // namespace
}  // namespace orbisk::chart
