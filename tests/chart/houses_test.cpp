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

// Cusps of the Swiss Ephemeris reference set, to 7 decimals (0.0002" at most off). With the
// true obliquity the engine reaches them to well under a thousandth of an arcsecond; the
// mean one put them up to half a minute away.
TEST(Houses, AgreeWithReferenceCusps) {
  struct Case {
    Instant t;
    double lat, lon;
    const char* system;
    std::array<double, 12> cusps;
  } cases[] = {
      {-1771648576969,
       -0.31390903517603874,
       -118.78348667174578,
       "placidus",
       {309.1522953, 339.9793583, 12.4812126, 43.9492761, 72.9646103, 100.6430362, 129.1522953, 159.9793583,
        192.4812126, 223.9492761, 252.9646103, 280.6430362}},
      {-1771648576969,
       -0.31390903517603874,
       -118.78348667174578,
       "koch",
       {309.1522953, 340.0268222, 12.5266333, 43.9492761, 72.9888370, 100.6563246, 129.1522953, 160.0268222,
        192.5266333, 223.9492761, 252.9888370, 280.6563246}},
      {-1326634629704,
       5.662725968286395,
       -32.053139777854085,
       "regiomontanus",
       {295.5343792, 326.3417722, 359.6579469, 31.8633724, 60.7905715, 87.7615400, 115.5343792, 146.3417722,
        179.6579469, 211.8633724, 240.7905715, 267.7615400}},
      {-2103079356019,
       58.56397435069084,
       -175.1273906417191,
       "placidus",
       {111.5522889, 123.6665488, 138.9518339, 161.1588407, 197.8844767, 252.1279566, 291.5522889, 303.6665488,
        318.9518339, 341.1588407, 17.8844767, 72.1279566}},
      {-2103079356019,
       58.56397435069084,
       -175.1273906417191,
       "koch",
       {111.5522889, 128.5206162, 144.8279400, 161.1588407, 239.7653759, 271.7154024, 291.5522889, 308.5206162,
        324.8279400, 341.1588407, 59.7653759, 91.7154024}},
      {-2103079356019,
       58.56397435069084,
       -175.1273906417191,
       "regiomontanus",
       {111.5522889, 128.0644077, 142.1407159, 161.1588407, 200.9763894, 260.6629507, 291.5522889, 308.0644077,
        322.1407159, 341.1588407, 20.9763894, 80.6629507}},
      {-2103079356019,
       58.56397435069084,
       -175.1273906417191,
       "porphyry",
       {111.5522889, 128.0878062, 144.6233235, 161.1588407, 204.6233235, 248.0878062, 291.5522889, 308.0878062,
        324.6233235, 341.1588407, 24.6233235, 68.0878062}},
  };
  for (const auto& c : cases) {
    const Chart chart = computeChart(c.t, c.lat, c.lon, c.system);
    ASSERT_EQ(chart.houseSystem, c.system);
    for (int k = 0; k < 12; ++k) EXPECT_LT(arcsec(chart.cusps[k], c.cusps[k]), 0.001) << c.system << " cusp " << k + 1;
  }
}

// The true obliquity (mean plus nutation) of the reference set, which the angles carry;
// the engine's own mean obliquity stays for the uses that name it.
TEST(Houses, AnglesCarryTheTrueObliquity) {
  struct Case {
    Instant t;
    double trueObliquity;
  } cases[] = {
      {-4951503069271, 23.46164956288949},  // 1813
      {24505191977, 23.44544023739204},     // 1970
      {5269026695685, 23.42383002688473},   // 2136
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(trueObliquity(c.t), c.trueObliquity, 1e-9) << isoUtc(c.t);
    EXPECT_EQ(computeAngles(c.t, 45, 10).obliquity, trueObliquity(c.t));
  }
}

// Near the polar circles each Placidus pass gains little; the cusps must still sit on their
// fixed point: right ascension = base + k x the diurnal semi-arc at that right ascension.
TEST(Houses, PlacidusCuspsSettleNearThePolarCircles) {
  struct Cusp {
    int index;
    double offset, k;  // base = RAMC + offset
  } cusps[] = {{10, 0, 1.0 / 3}, {11, 0, 2.0 / 3}, {1, 60, 2.0 / 3}, {2, 120, 1.0 / 3}};
  for (double lat : {50.0, 64.0, 65.0, 66.0, -66.0}) {
    for (int step = 0; step < 72; ++step) {
      const Instant t = 1'000'000'000'000LL + step * (DAY_MS / 72);
      const Angles a = computeAngles(t, lat, 0);
      const auto c = placidusCusps(a, lat);
      ASSERT_TRUE(c) << lat;
      for (const auto& [index, offset, k] : cusps) {
        const double ra = longitudeToRa((*c)[index], a.obliquity);
        const double dec = std::atan(std::sin(ra * RAD) * std::tan(a.obliquity * RAD));
        const double semiArc = std::acos(-std::tan(lat * RAD) * std::tan(dec)) / RAD;
        EXPECT_LT(std::fabs(wrap180(ra - (a.ramc + offset + k * semiArc))), 1e-7)
            << "lat " << lat << " RAMC " << a.ramc << " cusp " << index + 1;
      }
    }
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

// Beyond the polar circles the quadrant systems can give overlapping houses (their spans
// adding up to several turns): those charts fall back to whole-sign houses and say which
// system was asked for; every chart's houses cover the circle exactly once.
TEST(Houses, OverlappingHousesFallBackAndSaySo) {
  const int samples = 96;
  for (const char* system : {"placidus", "koch", "regiomontanus", "porphyry"}) {
    for (double lat : {-80.0, -70.0, -67.0, 60.0, 67.0, 70.0, 80.0, 89.9}) {
      int fallbacks = 0;
      for (int k = 0; k < samples; ++k) {
        const Instant t = k * (DAY_MS / samples);
        const Chart c = computeChart(t, lat, 0, system);
        ASSERT_TRUE(cuspsInOrder(c.cusps)) << system << " " << lat << " " << k;
        for (double lon = 0.5; lon < 360; lon += 7) {
          int holding = 0;
          for (int j = 0; j < 12; ++j)
            holding += normalize360(lon - c.cusps[j]) < normalize360(c.cusps[(j + 1) % 12] - c.cusps[j]);
          EXPECT_EQ(holding, 1) << system << " " << lat << " " << lon;
        }
        if (c.houseSystem == "whole-sign") {
          ++fallbacks;
          EXPECT_EQ(c.houseFallback, system);
          EXPECT_EQ(c.cusps, wholeSignCusps(c.angles.ascendant));
        } else {
          EXPECT_EQ(c.houseSystem, system);
          EXPECT_EQ(c.houseFallback, "");
        }
      }
      const bool polar = std::fabs(lat) > 66.6;
      if (std::string(system) == "porphyry" || !polar) {
        EXPECT_EQ(fallbacks, 0) << system << " " << lat;
      } else {
        EXPECT_GT(fallbacks, 0) << system << " " << lat;
      }
    }
  }
  // Regiomontanus's own rule still gives cusps there; it is the chart that refuses them.
  int overlapping = 0;
  for (int k = 0; k < samples; ++k) {
    const Angles a = computeAngles(k * (DAY_MS / samples), 70, 0);
    overlapping += !cuspsInOrder(*regiomontanusCusps(a, 70));
  }
  EXPECT_GT(overlapping, samples / 20);
  EXPECT_LT(overlapping, samples / 2);
}

TEST(Houses, ThePolesAreRefused) {
  for (double lat : {90.0, -90.0, 90.5}) EXPECT_THROW(computeChart(0, lat, 0, "placidus"), ChartError) << lat;
  EXPECT_NO_THROW(computeChart(0, 89.99, 0, "placidus"));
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
  } cases[] = {{350, 1},      {349.9999, 12}, {0, 1},         {19.9999, 1}, {20, 2},
               {359.9999, 1}, {320, 12},      {319.9999, 11}, {200, 8},     {NAN, 1}};
  for (const auto& c : cases) EXPECT_EQ(houseOf(c.lon, cusps), c.house) << c.lon;
}

TEST(Houses, BadInputGivesAnErrorOrFiniteCusps) {
  const Instant t = 700'000'000'000;
  EXPECT_THROW(computeChart(t, NAN, 0), ChartError);
  EXPECT_THROW(computeChart(t, 10, NAN), ChartError);
  EXPECT_THROW(computeChart(t, 90.5, 0), ChartError);
  EXPECT_THROW(computeChart(t, INFINITY, 0), ChartError);
  // The poles themselves are refused (ThePolesAreRefused); just short of them charts stay finite.
  for (double lat : {89.9999, -89.9999}) {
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
