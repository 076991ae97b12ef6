// Timing techniques and derived charts: profections, returns, progressions, solar arc,
// composite, draconic, heliocentric and harmonic charts and releasing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "chart/derived_charts.h"
#include "chart/points.h"
#include "chart/positions.h"
#include "chart/profection.h"
#include "chart/releasing.h"
#include "chart/returns.h"
#include "chart/timezone.h"
#include "chart/zodiac.h"

namespace orbisk::chart {
namespace {

Instant at(const char* date, const char* time) { return *localToUtc(date, time, ""); }

// Birth instants of the public reference set (or a fixed list without it).
std::vector<Instant> referenceBirths() {
  std::vector<Instant> out;
  std::ifstream in(std::string(ORBISK_ROOT) + "/tests/chart/reference/ephemeris-public.json");
  if (in) {
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_object())
      for (const auto& r : doc["records"])
        if (r["unixMs"].get<double>() > -2.2e12 && r["unixMs"].get<double>() < 3.0e12 && out.size() < 60)
          out.push_back(r["unixMs"].get<Instant>());
  }
  if (out.empty())
    for (int y = 1930; y < 2020; y += 3)
      out.push_back(at((std::to_string(y) + "-0" + std::to_string(1 + y % 9) + "-14").c_str(), "06:41"));
  return out;
}

TEST(Profection, AdvancesOnTheBirthday) {
  const BirthTime birth{"1986-03-15", "10:00", "", std::nullopt};
  const double asc = 100;  // Cancer
  struct Case {
    Instant when;
    int age, house, sign;
    const char* lord;
  };
  const Case cases[] = {
      {at("2026-03-14", "23:59"), 39, 4, 6, "Venus"},  // the day before the 40th birthday
      {at("2026-03-15", "00:00"), 40, 5, 7, "Mars"},   // the birthday itself
      {at("1986-03-15", "10:00"), 0, 1, 3, "Moon"},    // age 0: the Ascendant's own ruler
      {at("1980-01-01", "00:00"), 0, 1, 3, "Moon"},    // before birth: never negative
      {at("1998-04-01", "00:00"), 12, 1, 3, "Moon"},   // a full round of twelve
  };
  for (const Case& c : cases) {
    const Profection p = *profectionAt(asc, birth, c.when);
    EXPECT_EQ(p.age, c.age) << isoUtc(c.when);
    EXPECT_EQ(p.house, c.house) << isoUtc(c.when);
    EXPECT_EQ(p.sign, c.sign) << isoUtc(c.when);
    EXPECT_EQ(p.timeLord, c.lord) << isoUtc(c.when);
  }
}

// Births near local midnight, whose UTC date is the neighbouring day: the year turns when
// the birth place's calendar reaches the birthday, not the UTC calendar.
TEST(Profection, TurnsOnTheLocalBirthday) {
  struct Case {
    const char *date, *time, *zone;  // the birth
    const char* when;                // an instant, UTC
    int age;
  } cases[] = {
      // 23:59 in São Paulo (summer time, -02:00) is 01:59 UTC on 26 December.
      {"1990-12-25", "23:59", "America/Sao_Paulo", "2026-12-24T23:00", 35},  // 20:00 local, the eve
      {"1990-12-25", "23:59", "America/Sao_Paulo", "2026-12-25T12:00", 36},  // the local birthday
      {"1990-12-25", "23:59", "America/Sao_Paulo", "2026-12-26T02:30", 36},  // 23:30 local, still the 25th
      // 00:30 in Tokyo is 15:30 UTC the day before.
      {"2000-01-01", "00:30", "Asia/Tokyo", "2025-12-31T14:00", 25},  // 23:00 local on 31 December
      {"2000-01-01", "00:30", "Asia/Tokyo", "2025-12-31T16:00", 26},  // 01:00 local on 1 January
      // A picked offset moves the instant, not the birthday.
      {"2021-10-31", "02:30", "Europe/Berlin", "2026-10-30T22:30", 4},  // 23:30 local on the 30th
      {"2021-10-31", "02:30", "Europe/Berlin", "2026-10-30T23:30", 5},  // 00:30 local on the 31st
  };
  for (const auto& c : cases) {
    const std::string when(c.when);
    const Instant t = at(when.substr(0, 10).c_str(), when.substr(11).c_str());
    for (std::optional<int> offset : {std::optional<int>(), std::optional<int>(7200)}) {
      const BirthTime birth{c.date, c.time, c.zone, std::string(c.zone) == "Europe/Berlin" ? offset : std::nullopt};
      EXPECT_EQ(profectionAt(0, birth, t)->age, c.age) << c.zone << " " << c.when;
    }
  }
}

TEST(Returns, SolarReturnWithinTenSecondsOfTheTrueCrossing) {
  for (const Instant birth : referenceBirths()) {
    const double sun = tropicalLongitude(astro::Body::Sun, birth);
    const Instant r = solarReturnInstant(birth, sun, 2026);
    const Instant truth = exactCrossing(astro::Body::Sun, sun, r - 3 * DAY_MS, r + 3 * DAY_MS);
    EXPECT_LE(std::llabs(r - truth), 10'000) << isoUtc(birth);
    EXPECT_EQ(civilFromInstant(r).year, 2026);
  }
  // Born on 29 February: the start rolls to 1 March and still converges on the return.
  const Instant leap = at("1988-02-29", "08:00");
  const double sun = tropicalLongitude(astro::Body::Sun, leap);
  const Instant r = solarReturnInstant(leap, sun, 2026);
  EXPECT_LE(std::llabs(r - exactCrossing(astro::Body::Sun, sun, r - 3 * DAY_MS, r + 3 * DAY_MS)), 10'000);
  EXPECT_LE(std::llabs(r - at("2026-02-28", "20:00")), 2 * DAY_MS);
}

TEST(Returns, LunarReturnIsTheNextOneAndNeverMoreThanASecondPast) {
  const auto births = referenceBirths();
  Instant now = at("2026-01-01", "00:00");
  for (std::size_t i = 0; i < births.size(); ++i, now += 6 * DAY_MS + 3'600'123) {
    const double moon = tropicalLongitude(astro::Body::Moon, births[i]);
    const Instant r = lunarReturnInstant(moon, now);
    EXPECT_GE(r, now - 1000);
    EXPECT_LT(r - now, 28 * DAY_MS);  // the next one, not a later one
    EXPECT_LE(std::llabs(r - exactCrossing(astro::Body::Moon, moon, r - DAY_MS / 2, r + DAY_MS / 2)), 10'000);
  }
  // Asked at the very instant of a return: that return, not the next month's.
  const double moon = tropicalLongitude(astro::Body::Moon, births[0]);
  const Instant r = lunarReturnInstant(moon, now);
  EXPECT_LE(std::llabs(lunarReturnInstant(moon, r) - r), 1000);
}

TEST(Returns, ProgressionAndSolarArc) {
  const Instant birth = at("1990-05-17", "14:20");
  EXPECT_EQ(progressedInstant(birth, birth + 30 * 31'556'925'216LL), birth + 30 * DAY_MS);
  // A one-year-old: the arc is the Sun's motion on the first day of life, close to 1°.
  const Chart natal = computeChart(birth, 48.85, 2.35);
  const auto arc = solarArcPositions(natal.planets, birth, birth + 31'556'925'216LL);
  for (std::size_t k = 0; k < natal.planets.size(); ++k) {
    EXPECT_NEAR(wrap180(arc[k].longitude - natal.planets[k].longitude), 0.96, 0.02) << arc[k].key;
    EXPECT_FALSE(arc[k].retro);
  }
  EXPECT_EQ(transitInstant(std::string("2026-05-17"), 0), at("2026-05-17", "12:00"));
  EXPECT_EQ(transitInstant(std::nullopt, 123), 123);
}

TEST(DerivedCharts, CompositeTakesMidpointsOnTheShorterArc) {
  Chart a = computeChart(at("1980-01-01", "12:00"), 40, -74);
  Chart b = computeChart(at("1985-07-01", "06:00"), 51.5, 0);
  a.angles.ascendant = 350;
  b.angles.ascendant = 10;
  const Chart c = compositeChart(a, b);
  EXPECT_NEAR(c.angles.ascendant, 0, 1e-9);
  EXPECT_EQ(c.birthUtc, "");
  EXPECT_EQ(c.latitude, 0);
  EXPECT_EQ(c.houseSystem, a.houseSystem);
  EXPECT_EQ(c.angles.obliquity, a.angles.obliquity);
  ASSERT_EQ(c.planets.size(), 10u);
  EXPECT_DOUBLE_EQ(c.planets[3].longitude, midpointLongitude(a.planets[3].longitude, b.planets[3].longitude));
  EXPECT_DOUBLE_EQ(c.cusps[4], midpointLongitude(a.cusps[4], b.cusps[4]));
}

TEST(DerivedCharts, HarmonicOneReproducesTheNatalChartAndNumbersAreClamped) {
  const Chart natal = computeChart(at("1979-10-12", "03:30"), 35.7, 139.7);
  const Chart h1 = harmonicChart(natal, 1);
  for (std::size_t k = 0; k < natal.planets.size(); ++k) {
    EXPECT_DOUBLE_EQ(h1.planets[k].longitude, natal.planets[k].longitude);
    EXPECT_FALSE(h1.planets[k].retro);
  }
  EXPECT_EQ(h1.houseSystem, "whole-sign");
  EXPECT_EQ(h1.cusps, wholeSignCusps(natal.angles.ascendant));
  const Chart h5 = harmonicChart(natal, 5);
  EXPECT_NEAR(h5.planets[0].longitude, normalize360(natal.planets[0].longitude * 5), 1e-9);
  EXPECT_EQ(h5.angles.ramc, natal.angles.ramc);
  const std::pair<double, int> numbers[] = {{0, 1}, {-4, 1}, {1, 1}, {2.5, 3}, {32, 32}, {33, 32}, {NAN, 1}};
  for (const auto& [n, used] : numbers) EXPECT_EQ(harmonicNumber(n), used) << n;
}

TEST(DerivedCharts, DraconicHeliocentricAndSignForecast) {
  const Instant birth = at("1975-02-03", "18:00");
  const Chart natal = computeChart(birth, 52.5, 13.4);
  const Chart d = draconicChart(natal);
  const double node = meanNorthNode(birth);
  EXPECT_NEAR(d.planets[0].longitude, normalize360(natal.planets[0].longitude - node), 1e-9);
  EXPECT_NEAR(d.angles.mc, normalize360(natal.angles.mc - node), 1e-9);
  EXPECT_EQ(d.planets[6].retro, natal.planets[6].retro);
  EXPECT_EQ(d.birthUtc, natal.birthUtc);

  const Chart h = heliocentricChart(birth);
  ASSERT_EQ(h.planets.size(), 9u);
  EXPECT_EQ(h.planets[2].key, "Earth");
  EXPECT_EQ(h.planets[2].glyph, "⊕");
  EXPECT_NEAR(std::fabs(wrap180(h.planets[2].longitude - natal.planets[0].longitude)), 180, 0.01);
  EXPECT_EQ(h.cusps, wholeSignCusps(0));

  const Chart f = signForecastChart(4, 8, 2026);  // Leo, August 2026
  EXPECT_EQ(f.birthUtc, "2026-08-01T12:00:00.000Z");
  EXPECT_EQ(f.angles.ascendant, 120);
  EXPECT_EQ(f.angles.mc, 30);
  EXPECT_EQ(f.cusps[11], 90);
  EXPECT_EQ(f.planets.size(), 10u);
}

TEST(Releasing, CapricornStartsWithTwentySevenYearsAndTheBondLoosensAfterAFullRound) {
  const Instant birth = at("1990-01-01", "00:00");
  const auto l1 = releasingPeriods(1, 9, birth, birth + 120 * 36525 * DAY_MS / 100, 360, 0);
  ASSERT_FALSE(l1.empty());
  EXPECT_EQ(l1[0].sign, 9);
  EXPECT_EQ(l1[0].ruler, "Saturn");
  EXPECT_EQ(l1[0].endMs - l1[0].startMs, 27LL * 360 * DAY_MS);
  EXPECT_TRUE(l1[0].peak);  // Capricorn is angular to Fortune in Aries
  EXPECT_FALSE(l1[1].peak);

  // Level 2 from Aries over a long span: after Pisces comes Libra, with the loosing of the
  // bond, and the next round's anchor is Libra.
  const auto l2 = releasingPeriods(2, 0, birth, birth + 400LL * 30 * DAY_MS, 30, 0);
  ASSERT_GT(l2.size(), 13u);
  EXPECT_EQ(l2[11].sign, 11);
  EXPECT_EQ(l2[12].sign, 6);
  EXPECT_TRUE(l2[12].lb);
  EXPECT_FALSE(l2[13].lb);
  EXPECT_EQ(l2.back().endMs, birth + 400LL * 30 * DAY_MS);  // the last one is cut at the end

  const auto zr = zodiacalReleasing(0, 200, 100, true, birth, at("2026-06-01", "00:00"));
  ASSERT_TRUE(zr);
  EXPECT_EQ(zr->spiritSign, 3);   // 0 + 200 - 100 = 100: Cancer
  EXPECT_EQ(zr->fortuneSign, 8);  // 0 + 100 - 200 = 260: Sagittarius
  EXPECT_LE(zr->currentL1.startMs, at("2026-06-01", "00:00"));
  EXPECT_TRUE(zr->currentL2);
  EXPECT_FALSE(zodiacalReleasing(0, 200, 100, true, birth, birth - 1));  // before birth: nothing
}

}  // namespace
}  // namespace orbisk::chart
