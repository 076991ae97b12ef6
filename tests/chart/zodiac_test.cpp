/*
 * Pins the angle reductions, the sign index of a longitude and the UTC text of millisecond
 * instants, each against a table of inputs and exact expected values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "chart/instant.h"
#include "chart/zodiac.h"

namespace orbisk::chart {
namespace {

// normalize360 lands in [0, 360) and wrap180 in (-180, 180]: 190 becomes -170 but -190 becomes
// 170, so both ends of each half-open range are probed.
TEST(Zodiac, ReducesAnglesIntoTheirRanges) {
  struct Case {
    double x, normalized, wrapped;
  } cases[] = {
      {-180, 180, 180},  {540, 180, 180}, {-30, 330, -30},  {0, 0, 0},        {360, 0, 0},
      {720.5, 0.5, 0.5}, {-360, 0, 0},    {190, 190, -170}, {-190, 170, 170}, {179.999, 179.999, 179.999},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(normalize360(c.x), c.normalized, 1e-9) << c.x;
    EXPECT_NEAR(wrap180(c.x), c.wrapped, 1e-9) << c.x;
  }
  EXPECT_EQ(wrap180(-180), 180);  // exactly, not -180
  // A tiny negative input must not come out as 360 once a full turn is added, since -1e-15 + 360
  // rounds to 360 in a double.
  EXPECT_GE(normalize360(-1e-15), 0);
  EXPECT_LT(normalize360(-1e-15), 360);
}

TEST(Zodiac, SignOfLongitude) {
  struct Case {
    double lon;
    int sign;
  } cases[] = {{0, 0}, {29.9999, 0}, {30, 1}, {359.99, 11}, {-0.5, 11}, {390, 1}, {NAN, 0}};
  for (const auto& c : cases) EXPECT_EQ(signOf(c.lon), c.sign) << c.lon;
}

TEST(Instant, IsoTextAndCalendarRollover) {
  EXPECT_EQ(isoUtc(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(isoUtc(-1), "1969-12-31T23:59:59.999Z");
  EXPECT_EQ(isoUtc(-2'208'988'800'000), "1900-01-01T00:00:00.000Z");
  // Out-of-range fields roll over: 29 February of the non-leap 1990 becomes 1 March, month 13
  // becomes January of the next year, and day 0 at 25:61 becomes 1 March 02:01.
  EXPECT_EQ(isoUtc(*utcInstant(1990, 2, 29, 0, 0)), "1990-03-01T00:00:00.000Z");
  EXPECT_EQ(isoUtc(*utcInstant(2000, 13, 1, 0, 0)), "2001-01-01T00:00:00.000Z");
  EXPECT_EQ(isoUtc(*utcInstant(2000, 3, 0, 25, 61)), "2000-03-01T02:01:00.000Z");
  EXPECT_EQ(isoUtc(*utcInstant(-44, 3, 15, 0, 0)), "-000044-03-15T00:00:00.000Z");
  EXPECT_FALSE(utcInstant(NAN, 1, 1, 0, 0));
  EXPECT_FALSE(utcInstant(300'000, 1, 1, 0, 0));  // beyond what a Date holds
}

}  // namespace
}  // namespace orbisk::chart
