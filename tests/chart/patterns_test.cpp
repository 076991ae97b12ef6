#include <gtest/gtest.h>

#include "chart/patterns.h"

namespace orbisk::chart {
namespace {

// Planets P0, P1, ... at the given longitudes.
std::vector<BodyPosition> at(std::initializer_list<double> lons) {
  std::vector<BodyPosition> out;
  for (double lon : lons) out.push_back(makeBodyPosition("P" + std::to_string(out.size()), "", lon));
  return out;
}

std::vector<std::string> kinds(const std::vector<ChartPattern>& found) {
  std::vector<std::string> out;
  for (const auto& p : found) out.push_back(p.kind);
  return out;
}

using Keys = std::vector<std::string>;

TEST(Patterns, Stelliums) {
  const auto found = findPatterns(at({100, 10, 105, 12, 250, 15, 110, 320}));
  ASSERT_EQ(kinds(found), (Keys{"stellium", "stellium"}));
  EXPECT_EQ(found[0].sign, 3);  // Cancer, first member P0
  EXPECT_EQ(found[0].bodies, (Keys{"P0", "P2", "P6"}));
  EXPECT_EQ(found[1].sign, 0);
  EXPECT_EQ(found[1].bodies, (Keys{"P1", "P3", "P5"}));
  EXPECT_TRUE(findPatterns(at({10, 12, 40, 42})).empty());  // pairs are no stellium
}

TEST(Patterns, GrandCrossHidesItsOwnTSquares) {
  const auto found = findPatterns(at({5, 95, 185, 275}));
  ASSERT_EQ(kinds(found), (Keys{"grand-cross"}));
  EXPECT_EQ(found[0].bodies, (Keys{"P0", "P1", "P2", "P3"}));
  // A fifth body square to two opposed members (and, with a tight opposition orb, in no
  // second cross) adds T-squares.
  OrbSettings tight = defaultOrbSettings();
  setAspectOrb(tight, "opposition", 1);
  const auto more = findPatterns(at({5, 95, 185, 275, 100}), tight);
  ASSERT_EQ(kinds(more), (Keys{"grand-cross", "t-square"}));
  EXPECT_EQ(more[1].bodies, (Keys{"P0", "P2", "P4"}));
  EXPECT_EQ(more[1].apex, "P4");
}

TEST(Patterns, GrandTrineKiteAndElement) {
  const auto fire = findPatterns(at({5, 125, 245}));
  ASSERT_EQ(kinds(fire), (Keys{"grand-trine"}));
  EXPECT_EQ(fire[0].element, 0);
  const auto mixed = findPatterns(at({5, 119, 245}));  // Aries, Cancer, Sagittarius
  ASSERT_EQ(kinds(mixed), (Keys{"grand-trine"}));
  EXPECT_FALSE(mixed[0].element);
  // An apex opposite one member and sextile to the others makes it a kite, once per trine.
  const auto kite = findPatterns(at({5, 125, 245, 185, 305}));
  int kites = 0;
  for (const auto& p : kite) {
    EXPECT_NE(p.kind, "grand-trine");
    if (p.kind == "kite") {
      ++kites;
      EXPECT_EQ(p.apex, "P3");
      EXPECT_EQ(p.bodies, (Keys{"P0", "P1", "P2", "P3"}));
      EXPECT_EQ(p.element, 0);
    }
  }
  EXPECT_EQ(kites, 1);
}

TEST(Patterns, YodIgnoresTheQuincunxSetting) {
  const auto yod = findPatterns(at({0, 60, 210.5}));
  ASSERT_EQ(kinds(yod), (Keys{"yod"}));
  EXPECT_EQ(yod[0].apex, "P2");
  EXPECT_EQ(yod[0].bodies, (Keys{"P0", "P1", "P2"}));
  EXPECT_EQ(kinds(findPatterns(at({0, 60, 213}))), (Keys{"yod"}));  // exactly 3 off: still a yod
  EXPECT_TRUE(findPatterns(at({0, 60, 213.5})).empty());
}

TEST(Patterns, MinorAspectPatternsNeedTheirAspectsEnabled) {
  EXPECT_TRUE(findPatterns(at({0, 90, 225})).empty());
  EXPECT_TRUE(findPatterns(at({0, 72, 144, 216, 288})).empty());
  OrbSettings minor = defaultOrbSettings();
  setAspectEnabled(minor, "sesquiquadrate", true);
  setAspectEnabled(minor, "quintile", true);
  const auto hammer = findPatterns(at({0, 90, 225}), minor);
  ASSERT_EQ(kinds(hammer), (Keys{"thors-hammer"}));
  EXPECT_EQ(hammer[0].apex, "P2");
  const auto quintile = findPatterns(at({216, 0, 144, 288, 72}), minor);
  ASSERT_EQ(kinds(quintile), (Keys{"grand-quintile"}));
  EXPECT_EQ(quintile[0].bodies, (Keys{"P0", "P1", "P2", "P3", "P4"}));
}

TEST(Patterns, RectangleCradleAndOrder) {
  const auto rect = findPatterns(at({0, 60, 180, 240}));
  ASSERT_EQ(kinds(rect), (Keys{"mystic-rectangle"}));
  EXPECT_EQ(rect[0].bodies, (Keys{"P0", "P1", "P2", "P3"}));
  const auto cradle = findPatterns(at({0, 180, 60, 120}));
  ASSERT_EQ(kinds(cradle), (Keys{"cradle"}));
  EXPECT_EQ(cradle[0].bodies, (Keys{"P0", "P2", "P3", "P1"}));
  // Kites, yods and a stellium, listed in rank order.
  const auto mixed = findPatterns(at({1, 3, 5, 121, 241, 61, 211.5}));
  const Keys k = kinds(mixed);
  ASSERT_FALSE(k.empty());
  EXPECT_EQ(k.front(), "kite");
  EXPECT_EQ(k.back(), "stellium");
  EXPECT_TRUE(std::is_sorted(mixed.begin(), mixed.end(), [](const ChartPattern& a, const ChartPattern& b) {
    auto rank = [](const std::string& kind) {
      for (std::size_t r = 0; r < PATTERN_ORDER.size(); ++r)
        if (kind == PATTERN_ORDER[r].kind) return r;
      return PATTERN_ORDER.size();
    };
    return rank(a.kind) < rank(b.kind);
  }));
}

}  // namespace
}  // namespace orbisk::chart
