// The chart views as the dialog shows them: what each action carries, with its title and
// subtitle in the UI language.
#include <gtest/gtest.h>

#include "chart/chart_view.h"
#include "chart/timezone.h"
#include "presentation/view_titles.h"

namespace orbisk::presentation {
namespace {

using namespace chart;

// The converted instant is taken without a check, so callers must pass only dates and times that
// convert.
Instant at(const char* date, const char* time) { return *localToUtc(date, time, ""); }

// Titles the view in English, as the dialog would; the second client is given only for two-person
// views. The view is returned, so callers keep the titled copy.
ChartView shown(ChartView view, const ChartClient& client, const ChartClient* other = nullptr) {
  titleView(view, client, other, "en");
  return view;
}

// Every birth field and both coordinates are set; later tests copy this client and clear or change
// one field at a time.
ChartClient ada() {
  ChartClient c;
  c.name = "Ada";
  c.birthDate = "1985-05-17";
  c.birthTime = "14:20:00";
  c.birthPlace = "Paris";
  c.timezone = "Europe/Paris";
  c.latitude = 48.8566;
  c.longitude = 2.3522;
  return c;
}

TEST(ChartViews, TitlesSubtitlesAndWhatEachViewCarries) {
  ChartContext ctx;
  ctx.now = at("2026-03-01", "10:00");
  ctx.localYear = 2026;
  const ChartClient a = ada();
  EXPECT_EQ(birthSummary(a, "en"), "May 17, 1985 · 14:20:00 · Paris");

  const ChartView natal = shown(natalView(a, ctx), a);
  EXPECT_EQ(natal.title, "Ada · Natal");
  EXPECT_EQ(natal.subtitle, "May 17, 1985 · 14:20:00 · Paris");
  ASSERT_TRUE(natal.profection);
  // On 2026-03-01 Ada, born 1985-05-17, is 40: her 41st birthday is still ahead.
  EXPECT_EQ(natal.profection->age, 40);
  EXPECT_FALSE(natal.transits);

  const ChartView transit = shown(transitView(a, ctx, std::string("2026-05-17")), a);
  EXPECT_EQ(transit.title, "Ada · Transit Chart (2026-05-17)");
  EXPECT_EQ(transit.transits->size(), 10u);
  // With no date given, the transit title takes its date from ctx.now.
  EXPECT_EQ(shown(transitView(a, ctx), a).title, "Ada · Transit Chart (2026-03-01)");

  const ChartView solar = shown(solarReturnView(a, ctx), a);
  EXPECT_EQ(solar.title, "Ada · Solar Return 2026");
  EXPECT_FALSE(solar.profection);
  // The return is cast for the birth coordinates.
  EXPECT_EQ(solar.chart.latitude, 48.8566);
  const ChartView lunar = shown(lunarReturnView(a, ctx), a);
  // Only the prefix is fixed: the return falls in some month of 2026 before October.
  EXPECT_EQ(lunar.title.rfind("Ada · Lunar Return (2026-0", 0), 0u) << lunar.title;
  EXPECT_EQ(shown(progressedView(a, ctx), a).title, "Ada · Progressed (2026)");
  EXPECT_EQ(shown(solarArcView(a, ctx), a).title, "Ada · Solar Arc (2026)");

  ChartClient b = ada();
  b.name = "Bo";
  b.birthDate = "1990-11-02";
  // Passing &b gives the subtitle both clients, each named before its birth summary.
  const ChartView syn = shown(synastryView(a, b, ctx), a, &b);
  EXPECT_EQ(syn.title, "Ada ✦ Bo · Synastry");
  EXPECT_TRUE(syn.aspects);
  EXPECT_EQ(syn.nameB, "Bo");
  EXPECT_EQ(syn.subtitle, "Ada: May 17, 1985 · 14:20:00 · Paris  ✦  Bo: November 2, 1990 · 14:20:00 · Paris");
  EXPECT_EQ(shown(compositeView(a, b, ctx), a, &b).title, "Ada & Bo · Composite");

  EXPECT_EQ(draconicView(a, ctx).frame, "draconic");
  const ChartView helio = shown(heliocentricView(a, ctx), a);
  EXPECT_EQ(helio.frame, "heliocentric");
  EXPECT_EQ(helio.title, "Ada · Heliocentric");

  const ChartView h5 = shown(harmonicView(a, ctx), a);
  EXPECT_EQ(h5.title, "Ada · Harmonic (H5)");
  EXPECT_EQ(h5.harmonic->n, 5);
  // A harmonic above 32 is held at 32, as 40 shows.
  const ChartView h32 = withHarmonic(h5, 40);
  EXPECT_EQ(h32.title, "Ada · Harmonic (H32)");
  EXPECT_EQ(h32.harmonic->n, 32);
  // Harmonic 1 brings the chart back to the base longitudes kept in the view.
  EXPECT_EQ(withHarmonic(h32, 1).chart.planets[0].longitude, h5.harmonic->base.planets[0].longitude);

  const ChartView moved = shown(relocationView(a, ctx, 40.7128, -74.006, "New York"), a);
  EXPECT_EQ(moved.title, "Ada · Relocation (New York)");
  EXPECT_EQ(moved.subtitle, "May 17, 1985 · 14:20:00 · Paris → New York");
  EXPECT_TRUE(moved.relocated);
  // Relocation moves only the place; the planets keep their natal longitudes.
  EXPECT_EQ(moved.chart.planets[0].longitude, natal.chart.planets[0].longitude);
}

// Clearing one coordinate of either client stops the natal and synastry views, but not the
// heliocentric one.
TEST(ChartViews, MissingCoordinatesStopTheActionExceptHeliocentric) {
  ChartContext ctx;
  ctx.now = at("2026-03-01", "10:00");
  ctx.localYear = 2026;
  ChartClient a = ada();
  a.latitude.reset();
  // try/catch rather than EXPECT_THROW, so the text shown to the page is checked only on the
  // throwing path.
  try {
    natalView(a, ctx);
    FAIL();
  } catch (const MissingCoordinates&) {
    EXPECT_EQ(missingCoordinatesText("en"), "Resolve Client Locations");  // what the page is told
  }
  EXPECT_THROW(synastryView(ada(), a, ctx), MissingCoordinates);
  EXPECT_NO_THROW(heliocentricView(a, ctx));
  // The JSON form carries the same title as the titled view.
  EXPECT_EQ(toJson(shown(natalView(ada(), ctx), ada()))["title"], "Ada · Natal");
}

}  // namespace
}  // namespace orbisk::presentation
