/*
 * Tests aspect detection between chart bodies. angularSeparation folds two longitudes into the
 * shorter arc, and matchAspect takes the first enabled aspect whose orb covers that arc.
 * OrbSettings are read from JSON over the defaults and edited with clamping. crossAspects pairs
 * the bodies of two sets, sorted by ascending orb with ties kept in generation order, and
 * aspectGrid fills only the cells below the diagonal.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "chart/aspects.h"

namespace orbisk::chart {
namespace {

// Each body's glyph is "g" plus its key, so the tests can tell which glyph came from which body.
std::vector<BodyPosition> bodies(std::initializer_list<std::pair<const char*, double>> list) {
  std::vector<BodyPosition> out;
  for (const auto& [key, lon] : list) out.push_back(makeBodyPosition(key, std::string("g") + key, lon));
  return out;
}

// Maps no match to "none" so that EXPECT_STREQ can compare keys.
const char* keyOf(const AspectDef* def) { return def != nullptr ? def->key : "none"; }

TEST(Aspects, SeparationIsTheShorterArc) {
  struct Case {
    double a, b, sep;
  } cases[] = {{0, 0, 0}, {10, 350, 20}, {350, 10, 20}, {0, 180, 180}, {90, 271, 179}, {-30, 30, 60}, {720, 0, 0}};
  // 720 against 0 shows whole turns drop out; -30 against 30 is an arc of 60.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(angularSeparation(c.a, c.b), c.sep) << c.a << " " << c.b;
}

TEST(Aspects, MatchingRules) {
  const OrbSettings defaults = defaultOrbSettings();
  OrbSettings noConjunction = defaults;
  setAspectEnabled(noConjunction, "conjunction", false);
  OrbSettings wideSextile = defaults;
  // With an orb of 8 the sextile reaches down to 52, and enabling the semisquare lets the table
  // show which row wins when both cover a separation.
  setAspectOrb(wideSextile, "sextile", 8);
  setAspectEnabled(wideSextile, "semisquare", true);
  struct Case {
    double a, b;
    const OrbSettings* settings;
    const char* expected;
  } cases[] = {
      {10, 10, &defaults, "conjunction"},  {10, 10, &noConjunction, "none"},  // nothing else matches 0 degrees
      {0, 68, &defaults, "none"},     // 8 past a sextile (orb 5), 22 short of a square
      {0, 65, &defaults, "sextile"},  // exactly 60 + 5 matches (inclusive)
      {0, 65.0001, &defaults, "none"},     {0, 150.5, &defaults, "none"},  // quincunx is off by default
      {0, 150.5, nullptr, "quincunx"},   // no settings at all: every row with its default orb
      {0, 52, &wideSextile, "sextile"},  // first match wins over the closer semisquare
      {0, 45, &wideSextile, "semisquare"}, {0, 174, &defaults, "opposition"}, {0, 98, &defaults, "none"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(keyOf(matchAspect(c.a, c.b, c.settings)), c.expected) << c.a << "-" << c.b;
  }
}

TEST(Aspects, SettingsMergeAndEditor) {
  // Inputs: trine given in full, square with an orb only, quintile as null, sextile as a bare
  // number, and an unknown key.
  OrbSettings s = orbSettingsFromJson(
      R"({"trine":{"orb":9,"enabled":true},"square":{"orb":4},"quintile":null,"sextile":5,"bogus":{}})");
  EXPECT_EQ(s["trine"].orb, 9);
  EXPECT_TRUE(s["trine"].enabled);
  EXPECT_FALSE(s["square"].enabled);                        // enabled missing: off
  EXPECT_FALSE(s.count("quintile"));                        // null: as if absent
  EXPECT_STREQ(keyOf(matchAspect(0, 72, &s)), "quintile");  // absent entries count as enabled
  // A bare number in place of an object leaves the sextile disabled.
  EXPECT_FALSE(s["sextile"].enabled);
  EXPECT_EQ(s["opposition"].orb, 8);  // not stored: default kept
  EXPECT_TRUE(s["opposition"].enabled);
  EXPECT_FALSE(s["quincunx"].enabled);
  // Text that does not parse, or that parses to something other than an object, gives the full
  // default table of ten aspects.
  for (const char* bad : {"", "{", "[1,2]", "42", "not json"}) {
    const OrbSettings d = orbSettingsFromJson(bad);
    EXPECT_EQ(d.size(), 10u) << bad;
    EXPECT_TRUE(d.at("conjunction").enabled);
    EXPECT_FALSE(d.at("quincunx").enabled);
  }
  OrbSettings edit = defaultOrbSettings();
  // Orbs are clamped to the range 0 to 15, NaN ends at 0, and enabled is left as it was.
  setAspectOrb(edit, "trine", 99);
  EXPECT_EQ(edit["trine"].orb, 15);
  setAspectOrb(edit, "trine", -1);
  EXPECT_EQ(edit["trine"].orb, 0);
  setAspectOrb(edit, "trine", NAN);
  EXPECT_EQ(edit["trine"].orb, 0);
  EXPECT_TRUE(edit["trine"].enabled);
  // Writing the edited settings to JSON and reading them back keeps the clamped orb and the
  // enabled flag.
  const OrbSettings back = orbSettingsFromJson(orbSettingsToJson(edit));
  EXPECT_EQ(back.at("trine").orb, 0);
  EXPECT_TRUE(back.at("trine").enabled);
}

TEST(Aspects, CrossAspectsSortedStably) {
  const auto a = bodies({{"Sun", 0}, {"Moon", 100}});
  const auto b = bodies({{"Mars", 2}, {"Venus", 98}, {"Pluto", 182}});
  const OrbSettings s = defaultOrbSettings();
  // Sun-Mars is a conjunction 2 off, Sun-Pluto an opposition at 182, and Moon-Venus a conjunction
  // 2 off; the other pairs fall outside every default orb.
  const auto hits = crossAspects(a, b, &s);
  // Three hits, all with an orb of exactly 2: generation order stays (the Sun's first).
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].a + "-" + hits[0].b, "Sun-Mars");
  EXPECT_EQ(hits[1].a + "-" + hits[1].b, "Sun-Pluto");
  EXPECT_EQ(hits[2].a + "-" + hits[2].b, "Moon-Venus");
  EXPECT_EQ(hits[1].aspect, "opposition");
  EXPECT_EQ(hits[1].symbol, "☍");
  EXPECT_EQ(hits[1].color, "#C0573E");
  EXPECT_EQ(hits[1].aGlyph, "gSun");
  EXPECT_EQ(hits[1].bGlyph, "gPluto");
  // Orbs here are 5 for the conjunction with A, 1 for the trine with B at 121, and 0 for the
  // opposition with C, so the order is C, B, A.
  const auto sorted = crossAspects(bodies({{"Sun", 0}}), bodies({{"A", 5}, {"B", 121}, {"C", 180}}), &s);
  ASSERT_EQ(sorted.size(), 3u);
  EXPECT_EQ(sorted[0].b, "C");
  EXPECT_DOUBLE_EQ(sorted[0].orb, 0);
  EXPECT_EQ(sorted[1].b, "B");
  EXPECT_EQ(sorted[2].b, "A");
}

TEST(Aspects, GridIsLowerTriangular) {
  const auto p = bodies({{"Sun", 0}, {"Moon", 90}, {"Mars", 200}, {"Venus", 0.5}});
  const OrbSettings s = defaultOrbSettings();
  // Moon-Sun is a square, Mars-Sun at 160 matches nothing, Venus-Sun is a conjunction 0.5 off, and
  // Venus-Moon at 89.5 is a square.
  const AspectGrid grid = aspectGrid(p, &s);
  ASSERT_EQ(grid.size(), 4u);
  // Every cell on or above the diagonal stays empty, so each pair appears only once.
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = i; j < 4; ++j) EXPECT_FALSE(grid[i][j]);
  ASSERT_TRUE(grid[1][0]);
  EXPECT_EQ(grid[1][0]->aspect, "square");
  EXPECT_FALSE(grid[2][0]);
  ASSERT_TRUE(grid[3][0]);
  EXPECT_DOUBLE_EQ(grid[3][0]->orb, 0.5);
  EXPECT_EQ(grid[3][1]->aspect, "square");
}

}  // namespace
}  // namespace orbisk::chart
