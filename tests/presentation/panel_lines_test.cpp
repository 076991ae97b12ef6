// The panels' data lines: what each analysis panel hands to its Interpret action.
#include <gtest/gtest.h>

#include "chart/fixed_stars.h"
#include "chart/points.h"
#include "chart/releasing.h"
#include "presentation/panel_lines.h"

namespace orbisk::presentation {
namespace {

using namespace chart;

// Ten planets (BODIES order) at the given longitudes.
std::vector<BodyPosition> planetsAt(const std::vector<double>& lons) {
  // Builds one position per longitude given, with key and glyph taken from BODIES in order, so
  // fewer than ten longitudes give fewer planets.
  std::vector<BodyPosition> out;
  for (std::size_t i = 0; i < lons.size(); ++i)
    out.push_back(makeBodyPosition(BODIES[i].key, BODIES[i].glyph, lons[i]));
  return out;
}

TEST(PanelLines, OrbsRoundLikeTheBrowsersToFixed) {
  // Ties go up; a value whose binary form lies below a tie goes down.
  const std::pair<double, const char*> cases[] = {{0.25, "0.3"}, {0.35, "0.3"}, {0.05, "0.1"},  {0.96, "1.0"},
                                                  {9.95, "9.9"}, {0, "0.0"},    {12.34, "12.3"}};
  for (const auto& [x, text] : cases) EXPECT_EQ(oneDecimal(x), text) << x;
}

TEST(PanelLines, WordedAsThePanelsHandThemOn) {
  // Only the first argument changes between the two calls, and it switches the chart from day to
  // night.
  EXPECT_EQ(sectLines(chartSect(200, 0, 270))[0],
            "Diurnal — a day chart (the Sun is above the horizon); sect light (the luminary in charge): Sun");
  EXPECT_EQ(sectLines(chartSect(100, 0, 270))[0],
            "Nocturnal — a night chart (the Sun is below the horizon); sect light (the luminary in charge): Moon");
  // 5° Aries and 125° Leo are Fire, 35° Taurus is Earth, 65° Gemini is Air, and 95° Cancer plus
  // five Pisces degrees make Water 6. Aries and Cancer are cardinal, Taurus and Leo fixed, and
  // Gemini with the Pisces five mutable. Fire and Air give the 3 Yang.
  const auto balance = balanceLines(elementBalance(planetsAt({5, 35, 65, 95, 125, 335, 336, 337, 338, 339})));
  EXPECT_EQ(balance, (std::vector<std::string>{"Elements — Fire 2, Earth 1, Air 1, Water 6",
                                               "Modalities — Cardinal 2, Fixed 2, Mutable 6",
                                               "Polarity — Positive/Yang 3, Negative/Yin 7"}));
  EXPECT_EQ(shapeLines({"bucket", "Pluto"})[0], "Jones chart shape: bucket, with handle planet Pluto");
  EXPECT_EQ(shapeLines({"bowl", std::nullopt})[0], "Jones chart shape: bowl");

  Cusps cusps;
  // Equal 30° houses starting at 0°.
  for (int i = 0; i < 12; ++i) cusps[i] = i * 30.0;
  // Fortune at 45.9° is Taurus 15°, the degree truncated, in house 2; the Chiron entry gives no
  // line in this case.
  EXPECT_EQ(pointLines({{"fortune", "⊗", 45.9, false}, {"Chiron", "⚷", 10, false}}, cusps),
            (std::vector<std::string>{"Part of Fortune in Taurus 15°, house 2"}));
  EXPECT_EQ(
      declinationLines({{"Moon", "☽", -25.1, true}}, {{"Sun", "Moon", "☉", "☽", "contraparallel", 0.25}}),
      (std::vector<std::string>{"Moon declination −25°06' — OUT OF BOUNDS", "Sun contraparallel Moon (orb 0.3°)"}));
  // 200.5° falls in Libra, 180° to 210°, at degree 20; the true flag marks it retrograde.
  EXPECT_EQ(asteroidLines({{"Ceres", "⚳", 200.5, 6, 20.5, true}})[0], "Ceres in Libra 20° retrograde");
  // Sun at 350° and Moon at 10° meet at 0° across the shorter arc, Aries 0°, not at 180°.
  EXPECT_EQ(midpointLines(planetMidpoints(planetsAt({350, 10})))[0], "Sun/Moon = Aries 0°");
  // Ten planets give seven lines here; the last three longitudes produce no line.
  EXPECT_EQ(dignityLines(planetsAt({125, 95, 170, 170, 10, 285, 285, 285, 285, 285})),
            (std::vector<std::string>{"Sun in Leo — domicile (strong)", "Moon in Cancer — domicile (strong)",
                                      "Mercury in Virgo — domicile (strong)", "Venus in Virgo — fall (challenged)",
                                      "Mars in Aries — domicile (strong)", "Jupiter in Capricorn — fall (challenged)",
                                      "Saturn in Capricorn — domicile (strong)"}));
}

TEST(PanelLines, FixedStarConjunctions) {
  Chart chart;
  chart.planets = planetsAt({100.4, 200, 10, 20, 30, 40, 50, 60, 70, 80});
  chart.angles.ascendant = 301;
  chart.angles.mc = 210;
  const std::vector<StarPosition> stars = {
      {"Near", 100.0, 3, 10.0, 1}, {"Nearer", 100.5, 3, 10.5, 1}, {"Edge", 300.0, 10, 0, 1}};
  // Sun at 100.4° lies 0.4° from Near and 0.1° from Nearer.
  const auto hits = starConjunctions(chart, stars);
  // The first line names Nearer, the closer star, even though Near is listed first.
  EXPECT_EQ(fixedStarLines(hits)[0], "Sun conjunct the fixed star Nearer (orb 0.1°)");
}

TEST(PanelLines, ZodiacalReleasing) {
  ZodiacalReleasing shown;
  shown.spiritSign = 9;
  shown.fortuneSign = 0;
  // Spirit's sign 9 reads as Capricorn and Fortune's 0 as Aries; with both trailing flags true,
  // the Level 1 line adds PEAK and the loosing of the bond.
  shown.currentL1 = {1, 9, "Saturn", 0, 1, true, true};
  EXPECT_EQ(releasingLines(shown), (std::vector<std::string>{
                                       "Lot of Spirit in Capricorn; Lot of Fortune in Aries.",
                                       "Current chapter (Level 1): Capricorn, time-lord Saturn, PEAK (angular to "
                                       "Fortune), loosing of the bond.",
                                   }));
  // Setting a Level 2 period adds a third line; with both flags false it carries neither note.
  shown.currentL2 = ReleasingPeriod{2, 1, "Venus", 0, 1, false, false};
  EXPECT_EQ(releasingLines(shown)[2], "Current sub-period (Level 2): Taurus, time-lord Venus.");
}

}  // namespace
}  // namespace orbisk::presentation
