#include <gtest/gtest.h>

#include <cmath>

#include "chart/chart.h"
#include "chart/chart_error.h"
#include "chart/houses.h"
#include "chart/zodiac.h"

namespace orbisk::chart {
namespace {

constexpr double RAD = M_PI / 180;
double arcsec(double a, double b) { return std::fabs(wrap180(a - b)) * 3600; }
double longitudeToRa(double lon, double eps) {
  return normalize360(std::atan2(std::sin(lon * RAD) * std::cos(eps * RAD), std::cos(lon * RAD)) / RAD);
}

TEST(Houses, TimeScaleObliquityAndRightAscension) {
  const Instant j2000 = 946'728'000'000;  // 2000-01-01T12:00:00Z
  EXPECT_DOUBLE_EQ(julianCenturies(j2000), 0);
  EXPECT_NEAR(julianCenturies(j2000 + 36'525 * DAY_MS), 1, 1e-12);
  EXPECT_DOUBLE_EQ(meanObliquity(j2000), 23.439291111);
  EXPECT_NEAR(meanObliquity(j2000 + 36'525 * DAY_MS), 23.439291111 - 0.0130041667 - 0.00000016388 + 0.0000005036,
              1e-12);
  for (double ra : {0.0, 30.0, 90.0, 179.0, 270.0, 359.0}) {
    EXPECT_NEAR(longitudeToRa(raToLongitude(ra, 23.44), 23.44), ra, 1e-9);
  }
  EXPECT_NEAR(raToLongitude(90, 23.44), 90, 1e-12);
}

// Cusps of the Swiss Ephemeris reference set (which uses the true obliquity; the formulas
// here use the mean one, so a few arcseconds apart).
TEST(Houses, AgreeWithReferenceCusps) {
  struct Case {
    Instant t;
    double lat, lon;
    const char* system;
    std::array<double, 12> cusps;
  } cases[] = {
      {-1771648576969, -0.31390903517603874, -118.78348667174578, "placidus",
       {309.1523, 339.9794, 12.4812, 43.9493, 72.9646, 100.643, 129.1523, 159.9794, 192.4812, 223.9493, 252.9646, 280.643}},
      {-1771648576969, -0.31390903517603874, -118.78348667174578, "koch",
       {309.1523, 340.0268, 12.5266, 43.9493, 72.9888, 100.6563, 129.1523, 160.0268, 192.5266, 223.9493, 252.9888, 280.6563}},
      {-1326634629704, 5.662725968286395, -32.053139777854085, "regiomontanus",
       {295.5344, 326.3418, 359.6579, 31.8634, 60.7906, 87.7615, 115.5344, 146.3418, 179.6579, 211.8634, 240.7906, 267.7615}},
      {-2103079356019, 58.56397435069084, -175.1273906417191, "placidus",
       {111.5523, 123.6665, 138.9518, 161.1588, 197.8845, 252.128, 291.5523, 303.6665, 318.9518, 341.1588, 17.8845, 72.128}},
      {-2103079356019, 58.56397435069084, -175.1273906417191, "koch",
       {111.5523, 128.5206, 144.8279, 161.1588, 239.7654, 271.7154, 291.5523, 308.5206, 324.8279, 341.1588, 59.7654, 91.7154}},
      {-2103079356019, 58.56397435069084, -175.1273906417191, "regiomontanus",
       {111.5523, 128.0644, 142.1407, 161.1588, 200.9764, 260.663, 291.5523, 308.0644, 322.1407, 341.1588, 20.9764, 80.663}},
      {-2103079356019, 58.56397435069084, -175.1273906417191, "porphyry",
       {111.5523, 128.0878, 144.6233, 161.1588, 204.6233, 248.0878, 291.5523, 308.0878, 324.6233, 341.1588, 24.6233, 68.0878}},
  };
  for (const auto& c : cases) {
    const Chart chart = computeChart(c.t, c.lat, c.lon, c.system);
    ASSERT_EQ(chart.houseSystem, c.system);
    for (int k = 0; k < 12; ++k) EXPECT_LT(arcsec(chart.cusps[k], c.cusps[k]), 60) << c.system << " cusp " << k + 1;
  }
}

// Cusps known only modulo 180 are moved into the quadrant after their angle.
TEST(Houses, QuadrantAssembly) {
  const auto c = assembleQuadrantCusps(100, 10, /*cusp2*/ 300, /*cusp3*/ 140, /*cusp11*/ 220, /*cusp12*/ 70);
  ASSERT_TRUE(c);
  const Cusps expected = {100, 120, 140, 190, 220, 250, 280, 300, 320, 10, 40, 70};
  for (int k = 0; k < 12; ++k) EXPECT_NEAR((*c)[k], expected[k], 1e-9) << "cusp " << k + 1;
  // A cusp on its angle stays; a non-finite one means no cusps.
  EXPECT_NEAR((*assembleQuadrantCusps(100, 10, 100, 140, 10, 70))[1], 100, 1e-9);
  EXPECT_FALSE(assembleQuadrantCusps(100, 10, NAN, 140, 220, 70));
  EXPECT_FALSE(assembleQuadrantCusps(100, 10, 300, 140, INFINITY, 70));
}

TEST(Houses, PlacidusAtTheEquatorTrisectsRightAscension) {
  for (Instant t : {0LL, 700'000'000'000LL, -1'000'000'000'000LL}) {
    const Angles a = computeAngles(t, 0, 10);
    const auto cusps = placidusCusps(a, 0);
    ASSERT_TRUE(cusps);
    const double expected[][2] = {{10, 30}, {11, 60}, {1, 120}, {2, 150}};  // cusp index, RAMC offset
    for (const auto& [index, offset] : expected) {
      EXPECT_NEAR(wrap180(longitudeToRa((*cusps)[static_cast<int>(index)], a.obliquity) - (a.ramc + offset)), 0, 1e-9);
    }
  }
}

TEST(Houses, HighLatitudesFallBackOnlyWherePromised) {
  int kochFallbacks = 0;
  const int samples = 96;
  for (int k = 0; k < samples; ++k) {
    const Instant t = k * (DAY_MS / samples);  // one sidereal turn and a bit
    for (double lat : {-66.0, -45.0, 0.0, 30.0, 66.0}) {
      EXPECT_TRUE(placidusCusps(computeAngles(t, lat, 0), lat)) << lat;
      EXPECT_TRUE(kochCusps(computeAngles(t, lat, 0), lat)) << lat;
    }
    const Angles north = computeAngles(t, 70, 0);
    EXPECT_FALSE(placidusCusps(north, 70));
    kochFallbacks += kochCusps(north, 70) ? 0 : 1;
    EXPECT_TRUE(regiomontanusCusps(north, 70));
    const Chart chart = computeChart(t, 70, 0, "placidus");
    EXPECT_EQ(chart.houseSystem, "whole-sign");
    EXPECT_EQ(chart.cusps, wholeSignCusps(chart.angles.ascendant));
    EXPECT_EQ(computeChart(t, 70, 0, "porphyry").houseSystem, "porphyry");
    EXPECT_EQ(computeChart(t, 70, 0, "equal").houseSystem, "equal");
  }
  EXPECT_GT(kochFallbacks, samples / 5);
  EXPECT_LT(kochFallbacks, samples / 2);
}

TEST(Houses, AnglesAndSimpleSystems) {
  for (int k = 0; k < 48; ++k) {
    const Instant t = 1'000'000'000'000LL + k * 1'800'000LL;
    for (double lat : {-60.0, -20.0, 0.0, 35.0, 60.0}) {
      const Angles a = computeAngles(t, lat, -74);
      EXPECT_LE(normalize360(a.ascendant - a.mc), 180);
      const Cusps whole = wholeSignCusps(a.ascendant);
      EXPECT_EQ(whole[0], 30.0 * signOf(a.ascendant));
      for (int j = 0; j < 12; ++j) {
        EXPECT_EQ(std::fmod(whole[j], 30), 0);
        EXPECT_NEAR(equalCusps(a)[j], normalize360(a.ascendant + 30 * j), 1e-12);
      }
      const Cusps porphyry = porphyryCusps(a);
      EXPECT_EQ(porphyry[0], a.ascendant);
      EXPECT_EQ(porphyry[9], a.mc);
      EXPECT_NEAR(normalize360(porphyry[1] - porphyry[0]), normalize360(porphyry[3] - porphyry[0]) / 3, 1e-9);
    }
  }
}

TEST(Houses, HouseOfALongitude) {
  const Cusps cusps = {350, 20, 50, 80, 110, 140, 170, 200, 230, 260, 290, 320};
  struct Case {
    double lon;
    int house;
  } cases[] = {{350, 1}, {349.9999, 12}, {0, 1}, {19.9999, 1}, {20, 2}, {359.9999, 1}, {320, 12}, {319.9999, 11},
               {200, 8}, {NAN, 1}};
  for (const auto& c : cases) EXPECT_EQ(houseOf(c.lon, cusps), c.house) << c.lon;
}

TEST(Houses, BadInputGivesAnErrorOrFiniteCusps) {
  const Instant t = 700'000'000'000;
  EXPECT_THROW(computeChart(t, NAN, 0), ChartError);
  EXPECT_THROW(computeChart(t, 10, NAN), ChartError);
  EXPECT_THROW(computeChart(t, 90.5, 0), ChartError);
  EXPECT_THROW(computeChart(t, INFINITY, 0), ChartError);
  for (double lat : {90.0, -90.0, 89.9999}) {
    for (const auto& s : HOUSE_SYSTEMS) {
      const Chart chart = computeChart(t, lat, 0, s.id);
      for (double c : chart.cusps) EXPECT_TRUE(std::isfinite(c)) << lat << " " << s.id;
      EXPECT_TRUE(std::isfinite(chart.angles.ascendant));
    }
    EXPECT_EQ(computeChart(t, lat, 0, "placidus").houseSystem, "whole-sign");
  }
  EXPECT_EQ(computeChart(t, 40, 0, "placidsu").houseSystem, "placidus");  // unknown name: Placidus
  EXPECT_EQ(computeChart(t, 40, 0, "whole-sign").houseSystem, "whole-sign");
  EXPECT_EQ(computeChart(t, 40, 0).birthUtc, "1992-03-07T20:26:40.000Z");
}

}  // namespace
}  // namespace orbisk::chart
