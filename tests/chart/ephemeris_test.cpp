/*
 * Tests ephemeris lookup: catmullRom and unwrapNear as building blocks, then interpolateEphemeris
 * across the 0/360 seam and near the ends of a series, where the missing neighbours repeat the end
 * samples. betweenEndSamples marks only the open first and last intervals. The two embedded tables
 * are checked for their bodies, their length and one known Sun position. indexEphemerisPack must
 * throw on images that are cut short or altered. SmallSeries builds small fixture series from
 * degree values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chart/ephemeris.h"
#include "chart/positions.h"

namespace orbisk::chart {
namespace {

// A short series from degree values (the tables hold ten-thousandths of a degree).
struct SmallSeries {
  std::vector<std::int32_t> lon, lat;
  EphemerisSeries series;
  SmallSeries(std::initializer_list<double> lons, double stepDays = 1) {
    for (double v : lons) {
      // Degrees are scaled by 10000 and rounded, so 358.9 is stored as 3589000.
      lon.push_back(static_cast<std::int32_t>(std::llround(v * 10'000)));
      // Latitude is scaled by 10 only to give a second smooth channel.
      lat.push_back(static_cast<std::int32_t>(std::llround(v * 10)));  // any smooth channel
    }
    // The sample count comes from the number of values given.
    series = {stepDays, static_cast<std::int64_t>(lon.size()), lon, lat};
  }
};

// The instant of sample 0.
constexpr Instant DAY0 = EPHEMERIS_EPOCH_MS;

TEST(Interpolation, CatmullRomAndUnwrap) {
  // At t of 0 and 1 the curve gives the two inner points.
  EXPECT_DOUBLE_EQ(catmullRom(1, 2, 3, 4, 0), 2);
  EXPECT_DOUBLE_EQ(catmullRom(1, 2, 3, 4, 1), 3);
  EXPECT_DOUBLE_EQ(catmullRom(1, 2, 3, 4, 0.5), 2.5);  // a straight line stays straight
  EXPECT_DOUBLE_EQ(catmullRom(0, 0, 1, 1, 0.5), 0.5);
  struct Case {
    double a, ref, expected;
  } cases[] = {{0.9, 359.9, 360.9}, {359.9, 0.9, -0.1}, {10, 20, 10},
               {200, 10, -160},     {190, 10, 190},     {-170, 10, -170}};
  // a is moved by whole turns to lie within 180 of ref: 0.9 near 359.9 becomes 360.9, and 200 near
  // 10 becomes -160; at exactly 180 apart, 190 and -170 stay as they are.
  for (const auto& c : cases) EXPECT_NEAR(unwrapNear(c.a, c.ref), c.expected, 1e-9) << c.a << " near " << c.ref;
}

TEST(Interpolation, CrossesTheSeamInEitherDirection) {
  struct Case {
    SmallSeries s;
    double f;
    double expected;
  };
  // Forward, sample 1 is 359.9 and half a day later gives 360.4, reported as 0.4; backward,
  // halfway from 0.9 to 359.9 is also 0.4; the third series gives 359.75 halfway between 359.5 and
  // 360.
  Case cases[] = {
      {SmallSeries{358.9, 359.9, 0.9, 1.9}, 0.5, 0.4},  // forward across 0
      {SmallSeries{1.9, 0.9, 359.9, 358.9}, 0.5, 0.4},  // backward (retrograde) across 0
      {SmallSeries{359.0, 359.5, 0.0, 0.5}, 0.5, 359.75},
  };
  for (auto& c : cases) {
    // One day plus a fraction lies between samples 1 and 2.
    const auto r = interpolateEphemeris(c.s.series, DAY0 + DAY_MS + static_cast<Instant>(c.f * DAY_MS));
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->lon, c.expected, 1e-9);
  }
}

TEST(Interpolation, SamplesBoundariesAndClamping) {
  SmallSeries s{10, 11, 12.5, 14, 15};
  // An instant on a sample gives the stored value exactly.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(interpolateEphemeris(s.series, DAY0 + k * DAY_MS)->lon, s.series.lonAt(k));
  // The series covers from DAY0 to its last sample, both ends included, and nothing outside.
  EXPECT_FALSE(interpolateEphemeris(s.series, DAY0 - 1));
  EXPECT_TRUE(interpolateEphemeris(s.series, DAY0 + 4 * DAY_MS));
  EXPECT_FALSE(interpolateEphemeris(s.series, DAY0 + 4 * DAY_MS + 1));
  // Near the ends the missing neighbours repeat the end samples.
  const double f = 0.25;
  EXPECT_DOUBLE_EQ(interpolateEphemeris(s.series, DAY0 + static_cast<Instant>(f * DAY_MS))->lon,
                   catmullRom(10, 10, 11, 12.5, f));
  EXPECT_DOUBLE_EQ(interpolateEphemeris(s.series, DAY0 + 3 * DAY_MS + static_cast<Instant>(f * DAY_MS))->lon,
                   catmullRom(12.5, 14, 15, 15, f));
  // A two-day step stretches the sample index.
  SmallSeries wide({10, 12, 14, 16}, 2);
  // With a two-day step, day 3 is sample index 1.5, halfway between 12 and 14; the data lie on a
  // straight line, so the result is 13.
  EXPECT_NEAR(interpolateEphemeris(wide.series, DAY0 + 3 * DAY_MS)->lon, 13, 1e-12);
}

// Only the open first and last sample intervals lean on a repeated end sample.
TEST(Interpolation, BetweenEndSamples) {
  SmallSeries s{10, 11, 12.5, 14, 15};
  struct Case {
    Instant t;
    bool between;
  } cases[] = {
      {DAY0 - 1, false},
      {DAY0, false},
      {DAY0 + 1, true},
      {DAY0 + DAY_MS - 1, true},
      {DAY0 + DAY_MS, false},
      {DAY0 + 2 * DAY_MS + DAY_MS / 2, false},
      {DAY0 + 3 * DAY_MS, false},
      {DAY0 + 3 * DAY_MS + 1, true},
      {DAY0 + 4 * DAY_MS - 1, true},
      {DAY0 + 4 * DAY_MS, false},
      {DAY0 + 4 * DAY_MS + 1, false},
  };
  // Sample instants and the inner intervals give false; only instants strictly inside the first or
  // the last interval give true.
  for (const auto& c : cases) EXPECT_EQ(betweenEndSamples(s.series, c.t), c.between) << (c.t - DAY0);
}

TEST(EphemerisTables, HoldEveryBodyForTwoHundredYears) {
  const char* planets[] = {"Sun", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto"};
  const char* minor[] = {"Chiron", "Ceres", "Pallas", "Juno", "Vesta"};
  ASSERT_EQ(planetEphemeris().bodies.size(), 9u);
  ASSERT_EQ(minorBodyEphemeris().bodies.size(), 5u);
  for (std::size_t k = 0; k < 9; ++k) EXPECT_EQ(planetEphemeris().bodies[k].first, planets[k]);
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(minorBodyEphemeris().bodies[k].first, minor[k]);
  for (const auto* file : {&planetEphemeris(), &minorBodyEphemeris()}) {
    for (const auto& [key, s] : file->bodies) {
      // 73050 daily samples per body; sample 36524 being 2000-01-01 puts sample 0 at 1900-01-01.
      EXPECT_EQ(s.n, 73050) << key;
      EXPECT_EQ(s.stepDays, 1) << key;
    }
  }
  // The planet table has no Moon.
  EXPECT_FALSE(planetEphemeris().find("Moon"));
  // 2000-01-01 00:00 UTC is sample 36524; the Sun was near 279.86 degrees.
  EXPECT_NEAR(planetEphemeris().find("Sun")->lonAt(36524), 279.859, 0.002);
}

TEST(EphemerisTables, RejectsDamagedImages) {
  const auto image = embeddedEphemerisPack();
  // The full embedded image indexes; 10 bytes, half the image, and a 64-byte prefix with its first
  // byte changed must all throw.
  EXPECT_NO_THROW(indexEphemerisPack(image.data(), image.size()));
  EXPECT_THROW(indexEphemerisPack(image.data(), 10), std::runtime_error);
  EXPECT_THROW(indexEphemerisPack(image.data(), image.size() / 2), std::runtime_error);
  std::vector<unsigned char> bad(image.begin(), image.begin() + 64);
  bad[0] = 'X';
  EXPECT_THROW(indexEphemerisPack(bad.data(), bad.size()), std::runtime_error);
}

}  // namespace
}  // namespace orbisk::chart
