// The chart dialog's panels: which ones each kind of view shows, in their fixed order, and
// the data lines the new panels hand to their Interpret actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "chart/chart_view.h"
#include "chart/timezone.h"
#include "presentation/chart_panels.h"
#include "presentation/view_titles.h"

namespace orbisk::presentation {
namespace {

using namespace chart;

// The fixed display order of panel kinds; the test checks that each view's panels climb strictly
// through this list.
const std::vector<std::string> ORDER = {"harmonic",   "synthesis", "biwheel",   "profection",  "sect",
                                        "balance",    "shape",     "points",    "declination", "zr",
                                        "fixedStars", "asteroids", "midpoints", "synastry",    "dignities",
                                        "patterns",   "aspectGrid"};

// Only the name and birth data vary between clients; the place, zone and coordinates are always
// Istanbul's.
ChartClient client(const char* name, const char* date, const char* time) {
  ChartClient c;
  c.name = name;
  c.birthDate = date;
  c.birthTime = time;
  c.birthPlace = "Istanbul";
  c.timezone = "Europe/Istanbul";
  c.latitude = 41.01;
  c.longitude = 28.97;
  return c;
}

ChartContext context() {
  ChartContext ctx;
  // Noon on 2026-06-01 from localToUtc with an empty zone argument, used as "now" by every view
  // and by chartPanels.
  ctx.now = *localToUtc("2026-06-01", "12:00", "");
  ctx.localYear = 2026;
  return ctx;
}

// Builds the view's panels with the default orb settings at the context time and keeps only their
// kind names, in display order.
std::vector<std::string> kindsOf(const ChartView& view) {
  return panelKinds(chartPanels(view, defaultOrbSettings(), context().now));
}

// Each case lists kinds that must appear and kinds that must not; kinds in neither set are left
// unchecked.
TEST(ChartPanels, EachViewKindShowsItsPanelsInOrder) {
  const ChartClient ada = client("Ada", "1990-05-17", "11:30");
  const ChartClient bo = client("Bo", "1985-11-02", "23:10");
  const ChartContext ctx = context();
  const std::set<std::string> natalOnly = {"sect",       "points",    "declination", "zr",
                                           "fixedStars", "asteroids", "midpoints"};
  struct Case {
    const char* name;
    ChartView view;
    std::set<std::string> shown;
    std::set<std::string> hidden;
  };
  const Case cases[] = {
      {"natal",
       natalView(ada, ctx),
       {"synthesis", "profection", "sect", "balance", "shape", "points", "declination", "zr", "fixedStars", "asteroids",
        "midpoints", "dignities", "aspectGrid"},
       {"harmonic", "biwheel", "synastry"}},
      {"transit",
       transitView(ada, ctx),
       {"synthesis", "biwheel", "profection", "sect", "zr"},
       {"synastry", "harmonic"}},
      {"solar return", solarReturnView(ada, ctx), {"synthesis", "sect", "points"}, {"profection", "biwheel"}},
      {"synastry",
       synastryView(ada, bo, ctx),
       {"synastry"},
       {"synthesis", "biwheel", "profection", "sect", "balance", "shape", "points", "declination", "zr", "fixedStars",
        "asteroids", "midpoints", "patterns", "aspectGrid"}},
      {"composite",
       compositeView(ada, bo, ctx),
       {"synthesis", "sect", "balance", "shape", "midpoints", "aspectGrid"},
       {"profection", "points", "declination", "zr", "fixedStars", "asteroids", "synastry"}},
      {"draconic",
       draconicView(ada, ctx),
       {"synthesis", "balance", "shape", "aspectGrid"},
       {"sect", "points", "declination", "zr", "fixedStars", "asteroids", "midpoints", "dignities", "harmonic"}},
      {"heliocentric",
       heliocentricView(ada, ctx),
       {"synthesis", "balance", "shape"},
       {"sect", "points", "declination", "zr", "fixedStars", "asteroids", "midpoints", "dignities"}},
      {"harmonic",
       harmonicView(ada, ctx),
       {"harmonic", "synthesis", "balance", "shape"},
       {"sect", "points", "declination", "zr", "fixedStars", "asteroids", "midpoints", "dignities"}},
      {"relocation",
       relocationView(ada, ctx, 51.5, -0.12, "London"),
       {"synthesis", "sect", "balance", "shape", "points", "declination", "fixedStars", "asteroids", "midpoints"},
       {"profection", "zr"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> kinds = kindsOf(c.view);
    for (const auto& k : c.shown)
      EXPECT_NE(std::find(kinds.begin(), kinds.end(), k), kinds.end()) << c.name << " lacks " << k;
    for (const auto& k : c.hidden)
      EXPECT_EQ(std::find(kinds.begin(), kinds.end(), k), kinds.end()) << c.name << " shows " << k;
    // Display order: each kind after the one before it in the fixed order.
    std::ptrdiff_t last = -1;
    for (const auto& k : kinds) {
      const auto at = std::find(ORDER.begin(), ORDER.end(), k) - ORDER.begin();
      EXPECT_GT(at, last) << c.name << ": " << k << " out of order";
      last = at;
    }
  }
}

// The check runs only if a balance panel is present, which the order test shows the heliocentric
// view has.
TEST(ChartPanels, HeliocentricCountsNineBodies) {
  const auto panels = chartPanels(heliocentricView(client("Ada", "1990-05-17", "11:30"), context()),
                                  defaultOrbSettings(), context().now);
  for (const auto& p : panels) {
    if (p["kind"] == "balance") {
      EXPECT_EQ(p["total"], 9);
    }
  }
}

TEST(ChartPanels, TheTransitOuterRingPanelIsTitledByTheOuterKind) {
  const ChartClient ada = client("Ada", "1990-05-17", "11:30");
  ChartView transit = transitView(ada, context());
  // Titles the view in English with no second client; the biwheel panel's title is the text after
  // "Ada ·".
  titleView(transit, ada, nullptr, "en");
  const auto panels = chartPanels(transit, defaultOrbSettings(), context().now);
  for (const auto& p : panels) {
    if (p["kind"] != "biwheel") continue;
    EXPECT_EQ(p["title"], "Transit Chart (2026-06-01)");  // the title after "Ada ·"
    ASSERT_FALSE(p["lines"].empty());
    // The first data line names the outer ring.
    EXPECT_EQ(p["lines"][0].get<std::string>().rfind("outer ", 0), 0u);
  }
}

TEST(ChartPanels, OuterKindIsTheTitlesLastPart) {
  const std::pair<const char*, const char*> cases[] = {
      {"Ada · Transit Chart", "Transit Chart"},
      {"Ada · Solar Arc", "Solar Arc"},
      {"Ada · a · Progressed ", "Progressed"},
      {"No separator", "Transit Chart"},
      {"Ada ·", "Transit Chart"},
  };
  // The kind is the trimmed text after the last "·"; with no separator, or nothing after it, the
  // result falls back to "Transit Chart". For example, "Ada · a · Progressed " gives "Progressed".
  for (const auto& [title, kind] : cases) EXPECT_EQ(outerChartKind(title), kind) << title;
}

TEST(ChartPanels, DataLinesOfTheDialogsOwnPanels) {
  AspectHit trine{"Sun", "Moon", "☉", "☽", "trine", "△", 1.25, "#4A5C50"};
  AspectHit square{"Mars", "Venus", "♂", "♀", "square", "□", 0.04, "#C0573E"};
  // The second body is the outer one and the first the natal one; an orb of 1.25 is a tie and
  // rounds up to 1.3.
  EXPECT_EQ(biwheelLines({trine}), std::vector<std::string>{"outer Moon trine natal Sun (orb 1.3°)"});
  EXPECT_EQ(
      synastryLines({trine, square}, "Ada", "Bo"),
      (std::vector<std::string>{"Ada's Sun trine Bo's Moon (orb 1.3°)", "Ada's Mars square Bo's Venus (orb 0.0°)"}));

  // The expected lines show each optional filled field adding its own parenthesis: an apex planet,
  // a 1 shown as Earth, a 10 shown as Aquarius.
  std::vector<ChartPattern> patterns(3);
  patterns[0] = {"t-square", {"Sun", "Moon", "Mars"}, "Mars", std::nullopt, std::nullopt};
  patterns[1] = {"grand-trine", {"Sun", "Jupiter", "Neptune"}, std::nullopt, 1, std::nullopt};
  patterns[2] = {"stellium", {"Mercury", "Venus", "Mars"}, std::nullopt, std::nullopt, 10};
  EXPECT_EQ(patternLines(patterns), (std::vector<std::string>{"t-square: Sun, Moon, Mars (apex Mars)",
                                                              "grand-trine: Sun, Jupiter, Neptune (Earth)",
                                                              "stellium: Mercury, Venus, Mars (Aquarius)"}));

  const std::vector<BodyPosition> planets = {makeBodyPosition("Sun", "☉", 10), makeBodyPosition("Moon", "☽", 130.5),
                                             makeBodyPosition("Mars", "♂", 280)};
  // Sun at 10° to Moon at 130.5° is 120.5°, a trine with orb 0.5; Sun to Mars at 280° is 270°,
  // taken as 90°, a square with orb 0.0; Moon to Mars is 149.5°, a quincunx with orb 0.5.
  EXPECT_EQ(aspectGridLines(planets, aspectGrid(planets, nullptr)),
            (std::vector<std::string>{"Sun trine Moon (orb 0.5°)", "Sun square Mars (orb 0.0°)",
                                      "Moon quincunx Mars (orb 0.5°)"}));
}

}  // namespace
}  // namespace orbisk::presentation
