/*
 * Renders a thirty-day transit time map for one body and two natal points, then reads it back
 * through SvgDoc. It checks the frame, the bands, the year label, the line broken at the wrap, the
 * hit marker with its tooltip, and an escaped natal label.
 */
#include <gtest/gtest.h>

#include "chart/time_map.h"
#include "presentation/time_map_svg.h"
#include "svg_doc.h"

namespace orbisk::presentation {
namespace {

using namespace chart;

TEST(TimeMapDrawing, PlotHasBandsBrokenLinesAndHitTooltips) {
  TimeMap map;
  map.start = 1'767'225'600'000 - 10 * DAY_MS;  // ten days before 2026-01-01
  map.end = map.start + 30 * DAY_MS;
  map.times = {map.start, map.start + 10 * DAY_MS, map.start + 20 * DAY_MS, map.end};
  // Mars runs from 359 to 1 over the four samples and passes 0 between the second and third.
  map.series = {{"Mars", "♂", {359, 359.5, 0.5, 1}}};
  map.natalPoints = {{"Sun", "☉", 0.2}, {"A&B", "<x>", 90}};
  map.hits = findTimeMapHits(map.times, map.series, map.natalPoints);
  const testing::SvgDoc doc(renderTimeMap(map, "en"));
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(doc.one("/s:svg").attrs.at("viewBox"), "0 0 860 480");
  EXPECT_EQ(doc.one("/s:svg").attrs.at("aria-label"), "Transit time-map");
  EXPECT_EQ(doc.all("/s:svg/s:rect").size(), 13u);  // twelve bands and the frame
  const auto year = doc.one("/s:svg/s:text[.='2026']");
  // The year starts ten of the thirty days in, so its label stands a third of the way along.
  EXPECT_NEAR(year.num("x"), 34 + 766.0 / 3, 0.01);
  // The wrap from Pisces to Aries splits the line in two.
  EXPECT_EQ(doc.all("//s:polyline[@data-body='Mars']").size(), 2u);
  const auto hit = doc.one("//s:circle[@class='tm-hit']");
  EXPECT_EQ(hit.attrs.at("fill"), "#B5654D");
  EXPECT_EQ(doc.one("//s:circle/s:title").text, "♂\xEF\xB8\x8E ☌ ☉\xEF\xB8\x8E · Jan 2026");
  EXPECT_EQ(doc.all("/s:svg/s:text[.='<x>\xEF\xB8\x8E']").size(), 1u);
}

}  // namespace
}  // namespace orbisk::presentation
