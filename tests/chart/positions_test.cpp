#include <gtest/gtest.h>

#include <cmath>

#include "chart/astro.h"
#include "chart/ephemeris.h"
#include "chart/positions.h"
#include "chart/timezone.h"
#include "chart/zodiac.h"

namespace orbisk::chart {
namespace {

using astro::Body;

Instant at(const char* date, const char* time) { return *localToUtc(date, time, ""); }

constexpr Instant LAST_SAMPLE = 4'102'444'800'000;  // 2100-01-01T00:00:00Z

double arcsec(double a, double b) { return std::fabs(wrap180(a - b)) * 3600; }

TEST(Positions, AstronomyLayerMatchesKnownValues) {
  const Instant j2000 = at("2000-01-01", "12:00");
  // Values of the Swiss Ephemeris reference set (apparent, ecliptic of date).
  EXPECT_LT(arcsec(astro::SunPosition(j2000).elon, 280.3689), 0.5);
  EXPECT_LT(arcsec(astro::EclipticGeoMoon(j2000).lon, 223.3238), 0.5);
  EXPECT_NEAR(astro::deltaTSeconds(j2000), 63.83, 0.05);
  // GeoVector then Ecliptic is the same position as the one-step evaluation.
  for (Body b : {Body::Mercury, Body::Mars, Body::Pluto}) {
    EXPECT_LT(arcsec(astro::Ecliptic(astro::GeoVector(b, j2000, true)).elon, tropicalLongitude(b, j2000)), 1e-6);
  }
  // Aberration is about 20 arcseconds.
  const double withAb = astro::Ecliptic(astro::GeoVector(Body::Jupiter, j2000, true)).elon;
  const double without = astro::Ecliptic(astro::GeoVector(Body::Jupiter, j2000, false)).elon;
  EXPECT_GT(arcsec(withAb, without), 5);
  EXPECT_LT(arcsec(withAb, without), 25);
  const double gast = astro::SiderealTime(j2000);
  EXPECT_NEAR(gast, 18.697, 0.001);  // 18h 41m 50s
  // Heliocentric Earth is opposite the geocentric Sun (to within the aberration and light
  // time that only the geocentric position has).
  EXPECT_LT(arcsec(astro::Ecliptic(astro::HelioVector(Body::Earth, j2000)).elon, 280.3689 + 180), 25);
  const astro::Vector earth = astro::GeoVector(Body::Earth, j2000, true);
  EXPECT_EQ(earth.x * earth.x + earth.y * earth.y + earth.z * earth.z, 0);
  EXPECT_EQ(astro::bodyFromName("Star3"), Body::Star3);
  EXPECT_FALSE(astro::bodyFromName("Vulcan"));
  EXPECT_EQ(astro::bodyName(Body::Earth), "Earth");
}

TEST(Positions, DefinedStarsArePrecessedToTheDate) {
  // A star at the J2000 vernal equinox point: at 2050 precession has carried it about
  // 50 years x 50.3" = 0.698 degrees along the ecliptic.
  astro::DefineStar(Body::Star1, 0, 0, 1000);
  const Instant t2050 = at("2050-01-01", "12:00");
  const double lon = tropicalLongitude(Body::Star1, t2050);
  EXPECT_NEAR(lon, 0.698, 0.015);
  // Regulus (J2000 RA 10h08m22.3s, Dec +11 58' 02"), near 0 Virgo by the 2010s.
  astro::DefineStar(Body::Star2, 10 + 8 / 60.0 + 22.3 / 3600, 11 + 58 / 60.0 + 2 / 3600.0, 1000);
  EXPECT_NEAR(tropicalLongitude(Body::Star2, at("2012-01-01", "00:00")), 150.0, 0.05);
  EXPECT_THROW(tropicalLongitude(Body::Star8, t2050), std::runtime_error);  // never defined
}

TEST(Positions, TablesInsideTheirRangeLibraryOutside) {
  const auto& sun = *planetEphemeris().find("Sun");
  struct Case {
    Instant t;
    bool fromTable;
  } cases[] = {
      {LAST_SAMPLE, true},
      {LAST_SAMPLE + 1, false},
      {EPHEMERIS_EPOCH_MS, true},
      {EPHEMERIS_EPOCH_MS - 60'000, false},  // 1899-12-31 23:59
      {at("1950-06-15", "06:00"), true},
  };
  for (const auto& c : cases) {
    const auto planets = computePlanets(c.t);
    const auto table = interpolateEphemeris(sun, c.t);
    EXPECT_EQ(table.has_value(), c.fromTable) << isoUtc(c.t);
    const double expected = c.fromTable ? table->lon : tropicalLongitude(Body::Sun, c.t);
    EXPECT_EQ(planets[0].longitude, expected) << isoUtc(c.t);
  }
  // On the last sample the stored value itself comes back.
  EXPECT_EQ(computePlanets(LAST_SAMPLE)[0].longitude, sun.lonAt(sun.n - 1));
}

// Between the first two and the last two samples the cubic would lean on a repeated end
// sample (minutes of arc off), so those days come from the library; the samples themselves
// and the days next to them stay with the tables.
TEST(Positions, FirstAndLastDayOfTheTablesFromTheLibrary) {
  struct Case {
    Instant t;
    bool fromTable;
  } cases[] = {
      {EPHEMERIS_EPOCH_MS + 1, false},
      {at("1900-01-01", "09:00"), false},
      {EPHEMERIS_EPOCH_MS + DAY_MS - 1, false},
      {EPHEMERIS_EPOCH_MS + DAY_MS, true},
      {at("1900-01-02", "09:00"), true},
      {at("2099-12-30", "15:00"), true},
      {LAST_SAMPLE - DAY_MS, true},
      {LAST_SAMPLE - DAY_MS + 1, false},
      {at("2099-12-31", "15:00"), false},
      {LAST_SAMPLE - 1, false},
      {LAST_SAMPLE, true},
  };
  for (const auto& c : cases) {
    const auto planets = computePlanets(c.t);
    for (std::size_t k = 0; k < BODIES.size(); ++k) {
      if (BODIES[k].body == Body::Moon) continue;
      const auto table = interpolateEphemeris(*planetEphemeris().find(BODIES[k].key), c.t);
      ASSERT_TRUE(table) << isoUtc(c.t);
      const double expected = c.fromTable ? table->lon : tropicalLongitude(BODIES[k].body, c.t);
      EXPECT_EQ(planets[k].longitude, expected) << BODIES[k].key << " " << isoUtc(c.t);
    }
  }
}

TEST(Positions, MoonAlwaysFromTheLibrary) {
  for (Instant t : {at("1950-03-01", "00:00"), at("2024-07-01", "00:00"), at("2150-01-01", "00:00")}) {
    EXPECT_EQ(computePlanets(t)[1].longitude, tropicalLongitude(Body::Moon, t));
  }
}

TEST(Positions, RecordFieldsAndOrder) {
  const auto planets = computePlanets(at("1990-05-17", "11:30"));
  const char* keys[] = {"Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto"};
  for (std::size_t k = 0; k < 10; ++k) {
    const auto& p = planets[k];
    EXPECT_EQ(p.key, keys[k]);
    EXPECT_EQ(p.glyph, BODIES[k].glyph);
    EXPECT_GE(p.longitude, 0);
    EXPECT_LT(p.longitude, 360);
    EXPECT_EQ(p.sign, signOf(p.longitude));
    EXPECT_DOUBLE_EQ(p.degInSign, p.longitude - 30 * p.sign);
  }
}

// The retrograde flag is the sign of the library's net change over instant -/+ 12 h, also
// right at a station where the body turns within that day.
TEST(Positions, RetrogradeFromTheNetDayOfMotion) {
  struct Case {
    const char* date;
    const char* time;
    std::size_t body;
    bool retro;
  } cases[] = {
      {"2024-04-10", "00:00", 2, true},                                     // Mercury retrograde 1-25 April 2024
      {"2024-05-10", "00:00", 2, false}, {"2024-12-15", "00:00", 4, true},  // Mars retrograde Dec 2024 - Feb 2025
      {"2023-09-01", "00:00", 5, false},  // Jupiter stations retrograde on 4 September 2023
      {"2023-09-10", "00:00", 5, true},  {"1950-06-15", "00:00", 0, false},  // Sun and Moon never
      {"1950-06-15", "00:00", 1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(computePlanets(at(c.date, c.time))[c.body].retro, c.retro) << c.date << " " << BODIES[c.body].key;
  }
  // Outside the tables the same rule holds.
  for (Instant t : {at("1850-03-01", "00:00"), at("2150-08-01", "00:00")}) {
    const auto planets = computePlanets(t);
    for (std::size_t k = 2; k < 10; ++k) {
      const double net = wrap180(tropicalLongitude(BODIES[k].body, t + 43'200'000) -
                                 tropicalLongitude(BODIES[k].body, t - 43'200'000));
      EXPECT_EQ(planets[k].retro, net < 0) << BODIES[k].key;
    }
  }
  // Around Mercury's station direct of 25 April 2024 the flag follows the net 24-hour change.
  const Instant station = at("2024-04-25", "12:54");
  for (int hours = -30; hours <= 30; hours += 6) {
    const Instant t = station + hours * 3'600'000LL;
    const double net =
        wrap180(tropicalLongitude(Body::Mercury, t + 43'200'000) - tropicalLongitude(Body::Mercury, t - 43'200'000));
    EXPECT_EQ(computePlanets(t)[2].retro, net < 0) << hours;
  }
}

// Skipping the library where the tables' net daily motion is clearly away from zero must
// give the library's flags: checked at stations (where the library decides), near the ends
// of the tables, and at instants spread over the range.
TEST(Positions, TableShortcutGivesTheLibrarysFlags) {
  std::vector<Instant> instants = {at("2024-04-25", "12:54"), at("2023-09-04", "14:00"), at("1900-01-01", "06:00"),
                                   at("1900-01-02", "11:00"), at("2099-12-31", "13:00"), at("2099-12-30", "12:00")};
  for (int k = 0; k < 150; ++k) instants.push_back(EPHEMERIS_EPOCH_MS + k * 48'692'123'456LL);  // about 1.5 years apart
  for (Instant t : instants) {
    const auto fast = computePlanets(t);
    const auto strict = computePlanets(t, RetroProbe::AlwaysLibrary);
    for (std::size_t k = 0; k < BODIES.size(); ++k) {
      EXPECT_EQ(fast[k].retro, strict[k].retro) << isoUtc(t) << " " << BODIES[k].key;
      EXPECT_EQ(fast[k].longitude, strict[k].longitude);
    }
  }
  EXPECT_THROW(computePlanets(MAX_INSTANT_MS + 1), std::runtime_error);
}

}  // namespace
}  // namespace orbisk::chart
