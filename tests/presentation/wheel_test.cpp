#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <tuple>

#include "chart/chart.h"
#include "chart/chart_view.h"
#include "chart/houses.h"
#include "chart/positions.h"
#include "chart/zodiac.h"
#include "presentation/svg_text.h"
#include "presentation/wheel.h"
#include "svg_doc.h"

namespace orbisk::presentation {
namespace {

using namespace chart;

using testing::SvgDoc;
using testing::SvgNode;

constexpr Instant BIRTH = 642'943'800'000;  // 1990-05-17T11:30:00Z

Chart istanbulChart(std::string_view system = "placidus") { return computeChart(BIRTH, 41.01, 28.97, system); }

// Bodies at chosen longitudes under an Ascendant, with equal houses from it.
Chart chartWith(double asc, const std::vector<double>& longitudes, std::vector<std::string> keys = {}) {
  Chart c;
  c.angles.ascendant = asc;
  c.angles.mc = normalize360(asc + 270);
  for (std::size_t k = 0; k < longitudes.size(); ++k) {
    const std::string key = k < keys.size() ? keys[k] : BODIES[k % 10].key;
    c.planets.push_back(makeBodyPosition(key, BODIES[k % 10].glyph, longitudes[k]));
  }
  for (int i = 0; i < 12; ++i) c.cusps[i] = normalize360(asc + 30 * i);
  c.houseSystem = "equal";
  return c;
}

// Where the wheel puts a longitude at a radius (S = 620).
std::pair<double, double> placeOf(double longitude, double asc, double radius) {
  const double a = (180 + normalize360(longitude - asc)) * std::numbers::pi / 180;
  return {310 + radius * std::cos(a), 310 - radius * std::sin(a)};
}

double distanceFromCentre(double x, double y) { return std::hypot(x - 310, y - 310); }

// Angle of a point on the wheel measured from the Ascendant, counter-clockwise, [0, 360).
double relativeAngle(double x, double y) {
  return normalize360(std::atan2(310 - y, x - 310) * 180 / std::numbers::pi - 180);
}

double smallestGap(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  double gap = 360;
  for (std::size_t k = 0; k < v.size(); ++k) gap = std::min(gap, normalize360(v[(k + 1) % v.size()] - v[k]));
  return gap;
}

TEST(SpreadGlyphs, SpreadsCrowdedGlyphsAndLeavesOthersAlone) {
  const double m = 5.81;
  struct Case {
    const char* name;
    std::vector<double> in;
    double centre;  // the group's middle stays where it was
  };
  const Case cases[] = {
      {"two 1 degree apart", {100, 101}, 100.5},
      {"five 2 degrees apart", {50, 52, 54, 56, 58}, 54},
      {"five across 0/360", {356, 358, 0, 2, 4}, 0},
      {"input order kept", {58, 50, 54, 52, 56}, 54},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = spreadGlyphs(c.in, m);
    ASSERT_EQ(out.size(), c.in.size());
    EXPECT_NEAR(smallestGap(out), m, 1e-5);
    double mean = 0;
    for (std::size_t k = 0; k < out.size(); ++k) {
      EXPECT_GE(out[k], 0);
      EXPECT_LT(out[k], 360);
      mean += wrap180(out[k] - c.centre) / out.size();
      // Each glyph moves away from the middle on its own side: the order is kept.
      if (c.in[k] == c.centre) {
        EXPECT_NEAR(wrap180(out[k] - c.centre), 0, 1e-5);
      } else {
        EXPECT_EQ(wrap180(out[k] - c.centre) < 0, wrap180(c.in[k] - c.centre) < 0);
      }
    }
    EXPECT_NEAR(mean, 0, 1e-9);
  }
  // Five 2 degrees apart end up exactly one minimum apart.
  const auto five = spreadGlyphs({50, 52, 54, 56, 58}, m);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(five[k], 54 + (k - 2) * m, 1e-5);

  EXPECT_EQ(spreadGlyphs({10, 100, 200}, m), (std::vector<double>{10, 100, 200}));
  EXPECT_EQ(spreadGlyphs({}, m), std::vector<double>{});
  EXPECT_EQ(spreadGlyphs({400}, m), std::vector<double>{400});  // one angle: as given
}

TEST(SpreadGlyphs, TenInFiveDegreesStopAtThePassLimit) {
  std::vector<double> packed;
  for (int k = 0; k < 10; ++k) packed.push_back(358 + 0.5 * k);  // 358 ... 2.5, across 0
  const auto out = spreadGlyphs(packed, 5.81);
  const double gap = smallestGap(out);
  EXPECT_LT(gap, 5.81 - 1e-6);  // not converged: 80 passes were not enough
  EXPECT_GT(gap, 5.81 - 0.05);  // but only thousandths short
}

TEST(ChartWheel, SingleWheelStructure) {
  const Chart chart = istanbulChart();
  const std::string svg = renderChartWheel(chart);
  const SvgDoc doc(svg);
  ASSERT_TRUE(doc.ok());

  const SvgNode root = doc.one("/s:svg");
  EXPECT_EQ(root.attrs.at("viewBox"), "0 0 620 620");
  EXPECT_EQ(root.attrs.at("width"), "620");
  EXPECT_EQ(root.attrs.at("role"), "img");
  // The drawing carries its own sans font, so that the printed report sets it as the screen does.
  EXPECT_NE(root.attrs.at("font-family").find("sans-serif"), std::string::npos);
  EXPECT_EQ(root.attrs.at("aria-labelledby"), "cw-title cw-desc");
  EXPECT_EQ(doc.one("/s:svg/s:title[@id='cw-title']").text, "Natal chart wheel");
  const std::string desc = doc.one("/s:svg/s:desc[@id='cw-desc']").text;
  EXPECT_EQ(desc.rfind("Natal chart. Ascendant in ", 0), 0u) << desc;
  EXPECT_NE(desc.find(", Pluto "), std::string::npos);
  EXPECT_EQ(desc.back(), '.');

  // The layers in their order: title, description, style, background, four circles.
  const auto top = doc.all("/s:svg/*");
  ASSERT_GT(top.size(), 8u);
  const std::vector<std::string> firstNames = {"title",  "desc",   "style",  "rect",
                                               "circle", "circle", "circle", "circle"};
  for (std::size_t k = 0; k < firstNames.size(); ++k) EXPECT_EQ(top[k].name, firstNames[k]) << k;
  EXPECT_EQ(top[3].attrs.at("fill"), "#FAF8F5");
  const double radii[] = {300, 262, 222 + 14, 138};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(top[4 + k].num("r"), radii[k]);

  EXPECT_EQ(doc.all("/s:svg/s:path").size(), 12u);
  EXPECT_EQ(doc.all("/s:svg/s:line").size(), 12u);                      // the cusps
  EXPECT_EQ(doc.all("/s:svg/s:line[@stroke-width='1.6']").size(), 4u);  // angular cusps

  const auto bodies = doc.all("//s:g[@class='cw-body']");
  ASSERT_EQ(bodies.size(), 10u);
  for (std::size_t k = 0; k < 10; ++k) {
    EXPECT_EQ(bodies[k].attrs.at("data-body"), std::string("natal:") + BODIES[k].key);
    EXPECT_EQ(bodies[k].attrs.at("aria-label"), BODIES[k].key);
    EXPECT_EQ(bodies[k].attrs.at("tabindex"), "0");
    EXPECT_EQ(bodies[k].attrs.at("role"), "button");
  }
  EXPECT_TRUE(doc.all("//s:g[starts-with(@data-body,'transit:')]").empty());

  // One line per aspected pair, between natal ids, both ends on the hub circle.
  const auto pairs = aspectsWithin(chart.planets, nullptr);
  const auto asps = doc.all("//s:g[@class='cw-asps']/s:g[@class='cw-asp']");
  ASSERT_EQ(asps.size(), pairs.size());
  for (std::size_t k = 0; k < asps.size(); ++k) {
    EXPECT_EQ(asps[k].attrs.at("data-a"), "natal:" + pairs[k].a);
    EXPECT_EQ(asps[k].attrs.at("data-b"), "natal:" + pairs[k].b);
  }
  for (const auto& l : doc.all("//s:g[@class='cw-asp']/s:line[not(@class)]")) {
    EXPECT_EQ(l.attrs.at("opacity"), "0.55");
    EXPECT_NEAR(distanceFromCentre(l.num("x1"), l.num("y1")), 138, 0.01);
    EXPECT_NEAR(distanceFromCentre(l.num("x2"), l.num("y2")), 138, 0.01);
  }
  EXPECT_EQ(doc.all("//s:line[@class='cw-asp-hit'][@stroke-width='11']").size(), pairs.size());
  // Lines are not filled: the report's PDF would fill them, and a viewer then draws the dashed
  // cusps as solid hairlines.
  EXPECT_TRUE(doc.all("//s:line[not(@fill='none')]").empty());
}

TEST(ChartWheel, BiWheelDrawsOnlyCrossLines) {
  const Chart chart = istanbulChart();
  const auto later = computePlanets(BIRTH + 36 * 365 * DAY_MS);
  WheelOptions o;
  o.transits.assign(later.begin(), later.end());
  const SvgDoc doc(renderChartWheel(chart, o));
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(doc.one("//s:title").text, "Bi-wheel chart");
  EXPECT_NE(doc.one("//s:desc").text.find(". Transit: Sun "), std::string::npos);
  EXPECT_EQ(doc.all("//s:g[starts-with(@data-body,'transit:')]").size(), 10u);
  const auto asps = doc.all("//s:g[@class='cw-asp']");
  ASSERT_FALSE(asps.empty());
  for (const auto& a : asps) {
    EXPECT_EQ(a.attrs.at("data-a").rfind("transit:", 0), 0u);
    EXPECT_EQ(a.attrs.at("data-b").rfind("natal:", 0), 0u);
  }
  EXPECT_EQ(asps.size(), crossAspects(o.transits, chart.planets, nullptr).size());
  // The outer ring's inner circle is drawn twice: under the cusps and over them.
  EXPECT_EQ(doc.all("/s:svg/s:circle[@r='226']").size(), 2u);
}

TEST(ChartWheel, AscendantMarkerStaysOnTheAscendantWithWholeSignHouses) {
  const Chart chart = istanbulChart("whole-sign");
  ASSERT_EQ(chart.houseSystem, "whole-sign");
  const SvgDoc doc(renderChartWheel(chart));
  const SvgNode asc = doc.one("//s:text[.='ASC']");
  EXPECT_NEAR(asc.num("x"), 310 - 286, 0.005);  // 9 o'clock, R - 14 from the centre
  EXPECT_NEAR(asc.num("y"), 310, 0.005);
  EXPECT_EQ(asc.attrs.at("font-weight"), "700");
  // House 1 starts at 0 degrees of the Ascendant's sign, not at the marker.
  const auto firstCusp = doc.all("/s:svg/s:line").front();
  const auto [x, y] = placeOf(30 * signOf(chart.angles.ascendant), chart.angles.ascendant, 262);
  EXPECT_NEAR(firstCusp.num("x2"), x, 0.006);
  EXPECT_NEAR(firstCusp.num("y2"), y, 0.006);
}

TEST(ChartWheel, CrowdedBodiesNearTheAscendantGetLeadersAndSpace) {
  struct Case {
    const char* name;
    double asc;
    std::vector<double> longitudes;
  };
  std::vector<double> tenInFive;
  for (int k = 0; k < 10; ++k) tenInFive.push_back(normalize360(357.5 + 0.5 * k));
  const Case cases[] = {
      {"Ascendant just under 360, bodies either side of 0", 359.9, {359.5, 0.2, 0.9, 120, 240}},
      {"Ascendant just over 0", 0.05, {359.0, 359.8, 0.3, 200}},
      {"ten bodies packed into 5 degrees", 359.0, tenInFive},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Chart chart = chartWith(c.asc, c.longitudes);
    const SvgDoc doc(renderChartWheel(chart));
    ASSERT_TRUE(doc.ok());
    const auto groups = doc.all("//s:g[@class='cw-body']");
    ASSERT_EQ(groups.size(), c.longitudes.size());
    std::vector<double> glyphAngles;
    for (std::size_t k = 0; k < groups.size(); ++k) {
      const std::string id = groups[k].attrs.at("data-body");
      const auto ticks = doc.all("//s:g[@data-body='" + id + "']/s:line");
      const auto glyph = doc.one("//s:g[@data-body='" + id + "']/s:text[@font-size='18']");
      ASSERT_FALSE(ticks.empty());
      // The tick is at the true longitude, from the natal tick end (Z) 8 units inwards.
      const auto [tx, ty] = placeOf(c.longitudes[k], c.asc, 262);
      EXPECT_NEAR(ticks[0].num("x1"), tx, 0.006);
      EXPECT_NEAR(ticks[0].num("y1"), ty, 0.006);
      EXPECT_NEAR(distanceFromCentre(ticks[0].num("x2"), ticks[0].num("y2")), 254, 0.01);
      EXPECT_NEAR(distanceFromCentre(glyph.num("x"), glyph.num("y")), 222, 0.01);
      const double glyphAngle = relativeAngle(glyph.num("x"), glyph.num("y"));
      glyphAngles.push_back(glyphAngle);
      const bool moved = std::abs(wrap180(glyphAngle - normalize360(c.longitudes[k] - c.asc))) > 1.5;
      EXPECT_EQ(ticks.size(), moved ? 2u : 1u) << id;  // a leader only for a glyph moved away
    }
    EXPECT_GT(smallestGap(glyphAngles), 5.81 - 0.06);
  }
}

TEST(ChartWheel, EscapesKeysAndTitles) {
  const std::string nasty = "A&B <i> \"q\" 'x'";
  Chart chart = chartWith(10, {20, 140}, {nasty, "Moon"});
  WheelOptions o;
  o.title = "Ann & Bob <natal> \"1\"";
  o.idPrefix = "p&q";
  o.extras.push_back({"x<y>&z", "⊗", 140, true});
  const std::string svg = renderChartWheel(chart, o);
  EXPECT_NE(svg.find("data-body=\"natal:A&amp;B &lt;i&gt; &quot;q&quot; &#39;x&#39;\""), std::string::npos);
  const SvgDoc doc(svg);
  ASSERT_TRUE(doc.ok()) << "not well-formed";
  EXPECT_EQ(doc.one("//s:title").text, o.title);
  EXPECT_EQ(doc.one("/s:svg").attrs.at("aria-labelledby"), "p&q-title p&q-desc");
  const SvgNode body = doc.one("//s:g[@class='cw-body'][1]");
  EXPECT_EQ(body.attrs.at("data-body"), "natal:" + nasty);
  EXPECT_EQ(body.attrs.at("aria-label"), nasty);
  EXPECT_EQ(
      doc.one("//s:desc").text.rfind("Natal chart. Ascendant in Aries. " + nasty + " 20° Aries, Moon 20° Leo.", 0), 0u);
  const SvgNode extra = doc.one("//s:g[@class='cw-body cw-extra']");
  EXPECT_EQ(extra.attrs.at("data-body"), "extra:x<y>&z");
  EXPECT_EQ(extra.attrs.at("aria-label"), "x<y>&z");
}

// A control character in a name (accepted from a form or a backup) once made the whole
// drawing unreadable: no wheel on the card, no report, no receipt.
TEST(ChartWheel, ControlCharactersInNamesLeaveTheDrawingReadable) {
  std::string every;
  for (char c = 1; c < 0x20; ++c) every += c;
  WheelOptions o;
  o.title = "Ann" + every + "Lee";
  const std::string svg = renderChartWheel(chartWith(10, {20, 140}, {"Sun", "Moon"}), o);
  const SvgDoc doc(svg);
  ASSERT_TRUE(doc.ok()) << "not well-formed";
  // Tab and line breaks stay (an XML reader turns the carriage return into a line feed).
  EXPECT_EQ(doc.one("//s:title").text, "Ann\t\n\nLee");
}

TEST(ChartWheel, ExtrasAndRetrogradeMarks) {
  Chart chart = chartWith(0, {20, 100});
  chart.planets[1].retro = true;
  WheelOptions o;
  o.extras.push_back({"fortune", "⊗", 100.4, false});
  o.extras.push_back({"lilith", "⚸", 200, true});
  const SvgDoc doc(renderChartWheel(chart, o));
  ASSERT_TRUE(doc.ok());
  // Moon's label carries the red mark raised 2 units; the Sun's has none.
  EXPECT_EQ(doc.one("//s:g[@data-body='natal:Moon']//s:tspan").attrs.at("fill"), "#C0573E");
  EXPECT_EQ(doc.one("//s:g[@data-body='natal:Moon']//s:tspan").attrs.at("dy"), "-2");
  EXPECT_TRUE(doc.all("//s:g[@data-body='natal:Sun']//s:tspan").empty());
  EXPECT_EQ(doc.one("//s:g[@data-body='natal:Sun']/s:text[@font-size='8']").text, "20°");

  const auto extras = doc.all("//s:g[@class='cw-body cw-extra']");
  ASSERT_EQ(extras.size(), 2u);
  EXPECT_EQ(doc.one("//s:g[@data-body='extra:lilith']/s:text[@font-size='7']").text, "20°℞");
  EXPECT_NEAR(distanceFromCentre(doc.one("//s:g[@data-body='extra:fortune']/s:circle").num("cx"),
                                 doc.one("//s:g[@data-body='extra:fortune']/s:circle").num("cy")),
              192, 0.01);
  // Fortune is conjunct the Moon: one dashed line at the extras' opacity.
  const auto lines = doc.all("//s:g[@class='cw-asp'][@data-a='extra:fortune']");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].attrs.at("data-b"), "natal:Moon");
  const SvgNode visible = doc.one("//s:g[@data-a='extra:fortune']/s:line[not(@class)]");
  EXPECT_EQ(visible.attrs.at("stroke-dasharray"), "3 3");
  EXPECT_EQ(visible.attrs.at("opacity"), "0.45");
}

// Where a text of the wheel stands, as an angle from the Ascendant and a distance from the centre.
std::pair<double, double> polarOf(const SvgNode& n, const char* x = "x", const char* y = "y") {
  return {relativeAngle(n.num(x), n.num(y)), distanceFromCentre(n.num(x), n.num(y))};
}

TEST(ChartWheel, AngleLabelsKeepClearOfTheSignGlyphs) {
  // Ascendants in the middle of a sign, beside it, at a sign's edge; the MC of chartWith is
  // the Ascendant + 270, at the same place within its sign.
  struct Case {
    double asc;
    bool onTheAngle;  // nothing to clear: both labels stay on their angles
  };
  for (const auto& [asc, onTheAngle] : std::vector<Case>{
           {15, false}, {14.2, false}, {17.5, false}, {45, false}, {3, true}, {29.9, true}, {344.9, false}}) {
    SCOPED_TRACE(asc);
    const Chart chart = chartWith(asc, {200});
    const SvgDoc doc(renderChartWheel(chart));
    ASSERT_TRUE(doc.ok());
    const auto signs = doc.all("/s:svg/s:text[@font-size='20']");
    ASSERT_EQ(signs.size(), 12u);
    const auto dots = doc.all("/s:svg/s:circle[@r='2.5']");
    ASSERT_EQ(dots.size(), 2u);
    int k = 0;
    // Boxes about as large as the texts: "ASC" 20 × 10 and "MC" 16 × 10, a sign glyph 20 × 20.
    for (const auto& [label, angle, halfWidth] :
         {std::tuple{"ASC", chart.angles.ascendant, 10.0}, std::tuple{"MC", chart.angles.mc, 8.0}}) {
      const SvgNode text = doc.one(std::string("//s:text[.='") + label + "']");
      for (const auto& sign : signs) {
        const bool apart = std::abs(text.num("x") - sign.num("x")) >= halfWidth + 10 ||
                           std::abs(text.num("y") - sign.num("y")) >= 5 + 10;
        EXPECT_TRUE(apart) << label << " on the glyph " << sign.text;
      }
      // The dot marks the angle itself, the label stands near it.
      const double rel = normalize360(angle - asc);
      EXPECT_NEAR(wrap180(polarOf(dots[k++], "cx", "cy").first - rel), 0, 0.01) << label;
      const double off = std::abs(wrap180(polarOf(text).first - rel));
      EXPECT_LE(off, 12.01) << label;
      if (onTheAngle) {
        EXPECT_LT(off, 0.01) << label;
      }
    }
  }
}

// The stretches of a cusp line (measured from its inner end) its dash pattern leaves bare.
std::vector<std::pair<double, double>> bareStretches(const SvgNode& line) {
  std::vector<std::pair<double, double>> bare;
  if (!line.has("stroke-dasharray")) return bare;
  std::istringstream in(line.attrs.at("stroke-dasharray"));
  double at = 0, dash = 0, gap = 0;
  while (in >> dash >> gap) {
    bare.emplace_back(at + dash, at + dash + gap);
    at += dash + gap;
  }
  return bare;
}

TEST(ChartWheel, AngularCuspLinesStopShortOfWhatSitsOnThem) {
  struct Case {
    const char* name;
    double asc;
    std::vector<double> natal, outer;
  };
  const Case cases[] = {
      {"a planet on the Ascendant", 100, {100.4, 250}, {}},
      {"planets either side of the MC, pushed apart", 100, {9, 10.5, 11.5, 250}, {}},
      {"an outer body on the Descendant", 100, {140, 250}, {280.2, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Chart chart = chartWith(c.asc, c.natal);
    WheelOptions o;
    for (double lon : c.outer) o.transits.push_back(makeBodyPosition("Mars", "♂", lon));
    const SvgDoc doc(renderChartWheel(chart, o));
    ASSERT_TRUE(doc.ok());
    const auto angular = doc.all("/s:svg/s:line[@stroke-width='1.6']");
    ASSERT_EQ(angular.size(), 4u);
    const auto texts = doc.all("//s:g[contains(@class,'cw-body')]/s:text");
    int crossings = 0;
    for (const auto& line : angular) {
      const auto [lineAngle, inner] = polarOf(line, "x1", "y1");
      EXPECT_NEAR(inner, 138, 0.01);
      const auto bare = bareStretches(line);
      for (const auto& t : texts) {
        const auto [angle, radius] = polarOf(t);
        const double d = (angle - lineAngle) * std::numbers::pi / 180;
        if (std::cos(d) <= 0 || std::abs(radius * std::sin(d)) > 4) continue;
        const double along = radius * std::cos(d) - inner;
        if (along < 0 || along > 262 - 138) continue;
        ++crossings;
        const bool inGap = std::any_of(bare.begin(), bare.end(),
                                       [&](auto s) { return along - 4 >= s.first && along + 4 <= s.second; });
        EXPECT_TRUE(inGap) << "\"" << t.text << "\" at " << along << " on the line at " << lineAngle;
      }
    }
    EXPECT_GT(crossings, 0);
  }
  // Nothing on the lines: each is drawn whole.
  const SvgDoc clear(renderChartWheel(chartWith(100, {140, 250})));
  for (const auto& line : clear.all("/s:svg/s:line[@stroke-width='1.6']")) EXPECT_FALSE(line.has("stroke-dasharray"));
}

TEST(ChartWheel, AHeliocentricViewShowsNoAngles) {
  const ChartClient ada{"Ada", "1990-05-17", "14:30", "Istanbul", "Europe/Istanbul", 41.01, 28.97, std::nullopt};
  const ChartContext ctx{BIRTH + 1000 * DAY_MS, 1993};
  EXPECT_TRUE(viewHasAngles(natalView(ada, ctx)));
  EXPECT_TRUE(viewHasAngles(draconicView(ada, ctx)));
  const ChartView helio = heliocentricView(ada, ctx);
  ASSERT_FALSE(viewHasAngles(helio));

  WheelOptions o;
  o.angles = viewHasAngles(helio);
  const SvgDoc doc(renderChartWheel(helio.chart, o));
  ASSERT_TRUE(doc.ok());
  EXPECT_TRUE(doc.all("//s:text[.='ASC' or .='MC']").empty());
  EXPECT_TRUE(doc.all("/s:svg/s:circle[@r='2.5']").empty());
  EXPECT_TRUE(doc.all("/s:svg/s:line[@stroke-width='1.6']").empty());  // no angular house stressed
  EXPECT_EQ(doc.all("/s:svg/s:line").size(), 12u);
  EXPECT_EQ(doc.one("//s:desc").text.find("Ascendant"), std::string::npos);
  EXPECT_EQ(doc.all("//s:g[@class='cw-body']").size(), 9u);
}

TEST(SvgText, NumbersRoundHalvesUpward) {
  const std::pair<double, const char*> cases[] = {{310, "310"},      {12.5, "12.5"}, {1.005001, "1.01"},
                                                  {-3.255, "-3.25"}, {-0.001, "0"},  {0.125, "0.13"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(svgNumber(v), text) << v;
}

}  // namespace
}  // namespace orbisk::presentation
