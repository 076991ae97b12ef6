// Derived points and analyses: dignities, sect and Fortune, chart shapes, midpoints,
// declinations, fixed stars, minor bodies and extras.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "chart/chart.h"
#include "chart/chart_extras.h"
#include "chart/declinations.h"
#include "chart/fixed_stars.h"
#include "chart/houses.h"
#include "chart/minor_bodies.h"
#include "chart/points.h"
#include "chart/positions.h"
#include "chart/timezone.h"
#include "chart/zodiac.h"

namespace orbisk::chart {
namespace {

Instant at(const char* date, const char* time) { return *localToUtc(date, time, ""); }

// Ten planets (BODIES order) at the given longitudes.
std::vector<BodyPosition> planetsAt(const std::vector<double>& lons) {
  std::vector<BodyPosition> out;
  for (std::size_t i = 0; i < lons.size(); ++i)
    out.push_back(makeBodyPosition(BODIES[i].key, BODIES[i].glyph, lons[i]));
  return out;
}

TEST(Points, EssentialDignityTakesTheFirstRuleThatApplies) {
  struct Case {
    const char* body;
    int sign;
    const char* expected;  // "" for none
  };
  const Case cases[] = {
      {"Mercury", 5, "domicile"},    // Virgo: domicile wins over exaltation
      {"Mercury", 11, "detriment"},  // Pisces: opposite Virgo, not fall
      {"Uranus", 4, "detriment"},
      {"Sun", 6, "fall"},
      {"Sun", 0, "exaltation"},
      {"Venus", 5, "fall"},
      {"Moon", 9, "detriment"},
      {"Pluto", 1, "detriment"},
      {"Pluto", 4, ""},
      {"Saturn", 2, ""},
      {"Chiron", 0, ""},
  };
  for (const Case& c : cases) {
    const auto d = essentialDignity(c.body, c.sign);
    EXPECT_EQ(d.value_or(""), c.expected) << c.body << " in sign " << c.sign;
  }
  EXPECT_STREQ(SIGN_RULERS[9], "Saturn");
  EXPECT_STREQ(SIGN_RULERS[11], "Jupiter");
}

TEST(Points, SectFollowsTheSunsSideOfTheHorizonAxis) {
  // MC 270° ahead of an Ascendant at 0 (the usual case): above the horizon is 180..360.
  EXPECT_TRUE(chartSect(200, 0, 270).diurnal);
  EXPECT_EQ(chartSect(200, 0, 270).sectLight, "Sun");
  EXPECT_FALSE(chartSect(100, 0, 270).diurnal);
  // The Sun exactly on the Ascendant counts as below: nocturnal, Fortune by night.
  const Sect onAsc = chartSect(15, 15, 285);
  EXPECT_FALSE(onAsc.diurnal);
  EXPECT_EQ(onAsc.sectLight, "Moon");
  EXPECT_DOUBLE_EQ(partOfFortune(15, 15, 100, onAsc.diurnal), normalize360(15 + 15 - 100));
  EXPECT_DOUBLE_EQ(partOfFortune(15, 200, 100, true), 275);
}

TEST(Points, MeanNodeAndLilithAtJ2000) {
  const Instant j2000 = at("2000-01-01", "12:00");
  EXPECT_NEAR(meanNorthNode(j2000), 125.04452, 1e-9);
  EXPECT_NEAR(meanLilith(j2000), 263.3532465, 1e-9);
  // The node regresses about 19.3° a year.
  EXPECT_NEAR(wrap180(meanNorthNode(j2000 + 365 * DAY_MS) - meanNorthNode(j2000)), -19.34, 0.05);
}

TEST(Points, ChartShapes) {
  std::vector<double> nine120, nine150;
  for (int i = 0; i < 9; ++i) nine120.push_back(i * 15.0), nine150.push_back(i * 18.75);
  struct Case {
    const char* name;
    std::vector<double> lons;
    const char* kind;
    const char* handle;
  };
  auto with = [](std::vector<double> v, double x) { return v.push_back(x), v; };
  auto shifted = [](std::vector<double> v, double by) {
    for (double& x : v) x = normalize360(x + by);
    return v;
  };
  const std::vector<Case> cases = {
      {"all within 115", {0, 12, 24, 36, 48, 60, 72, 84, 96, 108}, "bundle", ""},
      {"all within 170", {0, 18, 36, 54, 72, 90, 108, 126, 144, 162}, "bowl", ""},
      {"nine in 120, one opposite", with(nine120, 240), "bucket", "Pluto"},
      // The lone body first in longitude order: the handle sits between the last and first gap.
      {"handle first in order", shifted(with(nine120, 240), 130), "bucket", "Pluto"},
      {"nine in 150, one opposite", with(nine150, 255), "seesaw", ""},
      {"240 with one empty third", {0, 26.7, 53.3, 80, 106.7, 133.3, 160, 186.7, 213.3, 240}, "locomotive", ""},
      {"evenly spread", {0, 36, 72, 108, 144, 180, 216, 252, 288, 324}, "splash", ""},
      {"three groups", {0, 10, 20, 100, 110, 120, 200, 210, 220, 290}, "splay", ""},
      {"one body", {42}, "splay", ""},
  };
  for (const Case& c : cases) {
    const ChartShape s = chartShape(planetsAt(c.lons));
    EXPECT_EQ(s.kind, c.kind) << c.name;
    EXPECT_EQ(s.handle.value_or(""), c.handle) << c.name;
  }
  EXPECT_EQ(shapeLabel("locomotive"), "Locomotive");
}

TEST(Points, MidpointsTakeTheShorterArc) {
  EXPECT_DOUBLE_EQ(midpointLongitude(350, 10), 0);
  EXPECT_DOUBLE_EQ(midpointLongitude(10, 350), 0);
  EXPECT_DOUBLE_EQ(midpointLongitude(100, 160), 130);
  const auto mids = planetMidpoints(planetsAt({5, 355, 90, 180, 270, 45, 135, 225, 315, 20}));
  ASSERT_EQ(mids.size(), 45u);
  for (std::size_t i = 1; i < mids.size(); ++i) EXPECT_LE(mids[i - 1].longitude, mids[i].longitude);
  EXPECT_EQ(mids[0].aKey, "Sun");  // Sun/Moon at 0
  EXPECT_EQ(mids[0].bKey, "Moon");
}

TEST(Points, BalanceCountsElementsModalitiesAndPolarities) {
  // Aries, Taurus, Gemini, Cancer, Leo, and five in Pisces.
  const Balance b = elementBalance(planetsAt({5, 35, 65, 95, 125, 335, 336, 337, 338, 339}));
  EXPECT_EQ(b.elements, (std::array<int, 4>{2, 1, 1, 6}));
  EXPECT_EQ(b.modalities, (std::array<int, 3>{2, 2, 6}));
  EXPECT_EQ(b.polarities, (std::array<int, 2>{3, 7}));
}

TEST(Declinations, FormatRoundsToTheMinuteAndCarries) {
  EXPECT_EQ(formatDeclination(23.9999), "+24°00'");
  EXPECT_EQ(formatDeclination(-0.5), "−0°30'");
  EXPECT_EQ(formatDeclination(23.4392), "+23°26'");
  EXPECT_EQ(formatDeclination(0), "+0°00'");
  EXPECT_EQ(formatDeclination(-12.9999), "−13°00'");
}

TEST(Declinations, OutOfBoundsBeyondTheObliquity) {
  // 2025 is near a major lunar standstill: the Moon reaches about 28.5°.
  int outOfBounds = 0;
  for (Instant t = at("2025-01-01", "00:00"); t < at("2025-02-01", "00:00"); t += DAY_MS / 4) {
    for (const Declination& d : bodyDeclinations(t)) {
      EXPECT_EQ(d.outOfBounds, std::fabs(d.dec) > trueObliquity(t)) << d.key;
      if (d.key == "Moon" && d.outOfBounds) ++outOfBounds;
    }
  }
  EXPECT_GT(outOfBounds, 0);
  // The Sun at the March equinox is on the equator.
  EXPECT_NEAR(bodyDeclinations(at("2025-03-20", "09:01"))[0].dec, 0, 0.01);
}

TEST(Declinations, ParallelBeforeContraparallelClosestFirst) {
  const std::vector<Declination> decs = {{"Sun", "☉", 10, false},     {"Moon", "☽", 10.5, false},
                                         {"Mars", "♂", -10.2, false}, {"Venus", "♀", 0.3, false},
                                         {"Pluto", "♇", -0.3, false}, {"Saturn", "♄", 20, false}};
  const auto aspects = declinationAspects(decs);
  ASSERT_EQ(aspects.size(), 4u);
  EXPECT_EQ(aspects[0].kind, "contraparallel");  // Sun / Mars 0.2
  EXPECT_EQ(aspects[0].a + aspects[0].b, "SunMars");
  EXPECT_NEAR(aspects[0].orb, 0.2, 1e-9);
  EXPECT_EQ(aspects[1].a + aspects[1].b, "MoonMars");  // 0.3
  EXPECT_EQ(aspects[2].a + aspects[2].b + aspects[2].kind, "SunMoonparallel");
  // Venus / Pluto: within 1° of each other, so parallel, although their sum is 0.
  EXPECT_EQ(aspects[3].a + aspects[3].b + aspects[3].kind, "VenusPlutoparallel");
  EXPECT_NEAR(aspects[3].orb, 0.6, 1e-9);
}

TEST(FixedStars, EachBatchIsEvaluatedBeforeTheSlotsAreRedefined) {
  // The star slots belong to a thread: a thread of its own leaves other tests' slots alone.
  std::thread([] {
    const Instant t = at("1990-06-15", "12:00");
    const auto stars = fixedStarPositions(t);
    ASSERT_EQ(stars.size(), 30u);
    // Each star alone in the first slot gives the same longitude: a batch evaluated after
    // the next batch redefined its slots would not.
    for (std::size_t i = 0; i < FIXED_STARS.size(); ++i) {
      astro::DefineStar(astro::Body::Star1, FIXED_STARS[i].ra / 15, FIXED_STARS[i].dec, 1000);
      EXPECT_DOUBLE_EQ(stars[i].lon, tropicalLongitude(astro::Body::Star1, t)) << stars[i].name;
      EXPECT_EQ(stars[i].name, FIXED_STARS[i].name);
    }
    // Regulus sat near 29°42' Leo in 1990.
    EXPECT_EQ(stars[13].sign, 4);
    EXPECT_NEAR(stars[13].degInSign, 29.69, 0.05);
  }).join();
}

TEST(FixedStars, ConjunctionsWithinOneDegreeClosestFirst) {
  Chart chart;
  chart.planets = planetsAt({100.4, 200, 10, 20, 30, 40, 50, 60, 70, 80});
  chart.angles.ascendant = 301;
  chart.angles.mc = 210;
  const std::vector<StarPosition> stars = {
      {"Near", 100.0, 3, 10.0, 1}, {"Nearer", 100.5, 3, 10.5, 1}, {"Edge", 300.0, 10, 0, 1}};
  const auto hits = starConjunctions(chart, stars);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].star, "Nearer");
  EXPECT_EQ(hits[1].star, "Near");
  EXPECT_EQ(hits[2].body + hits[2].bodyGlyph + hits[2].star, "ASCAscEdge");  // exactly 1°: kept
}

TEST(MinorBodies, OnlyInsideTheTablesYears) {
  const auto now = minorBodyPositions(at("2026-01-01", "00:00"));
  ASSERT_EQ(now.size(), 5u);
  EXPECT_EQ(now[0].key, "Chiron");
  EXPECT_EQ(now[0].glyph, "⚷");
  EXPECT_TRUE(minorBodyPositions(at("2101-03-01", "00:00")).empty());

  // A chart of 2101: the four points are the only extras.
  const Chart late = computeChart(at("2101-03-01", "12:00"), 48.85, 2.35);
  const auto extras = chartExtras(late);
  ASSERT_EQ(extras.size(), 4u);
  EXPECT_EQ(extras[0].key, "fortune");
  EXPECT_EQ(extras[3].key, "lilith");
  EXPECT_EQ(chartExtras(computeChart(at("2026-01-01", "12:00"), 48.85, 2.35)).size(), 9u);
  Chart composite = late;
  composite.birthUtc = "";
  EXPECT_TRUE(chartExtras(composite).empty());

  // A view shows the extras of its chart, except a synastry or a framed chart.
  ChartView view;
  view.chart = late;
  EXPECT_EQ(chartExtras(view).size(), 4u);
  for (const char* frame : {"draconic", "heliocentric", "harmonic"}) {
    ChartView framed = view;
    framed.frame = frame;
    EXPECT_TRUE(chartExtras(framed).empty()) << frame;
  }
  ChartView synastry = view;
  synastry.aspects = std::vector<AspectHit>{};
  EXPECT_TRUE(chartExtras(synastry).empty());
}

}  // namespace
}  // namespace orbisk::chart
