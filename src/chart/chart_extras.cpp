#include "chart/chart_extras.h"

#include "chart/minor_bodies.h"
#include "chart/points.h"
#include "chart/zodiac.h"

namespace orbisk::chart {

namespace {
const BodyPosition* find(const Chart& chart, const char* key) {
  for (const BodyPosition& p : chart.planets)
    if (p.key == key) return &p;
  return nullptr;
}
}  // namespace

std::vector<ChartExtra> chartExtras(const Chart& chart) {
  std::vector<ChartExtra> out;
  const auto birth = parseIsoUtc(chart.birthUtc);
  if (!birth) return out;
  const BodyPosition* sun = find(chart, "Sun");
  const BodyPosition* moon = find(chart, "Moon");
  if (sun != nullptr && moon != nullptr) {
    const bool diurnal = chartSect(sun->longitude, chart.angles.ascendant, chart.angles.mc).diurnal;
    const double node = meanNorthNode(*birth);
    const double lons[4] = {partOfFortune(chart.angles.ascendant, sun->longitude, moon->longitude, diurnal), node,
                            normalize360(node + 180), meanLilith(*birth)};
    for (std::size_t i = 0; i < POINTS.size(); ++i) out.push_back({POINTS[i].key, POINTS[i].glyph, lons[i], false});
  }
  for (const MinorBodyPosition& m : minorBodyPositions(*birth)) out.push_back({m.key, m.glyph, m.lon, m.retro});
  return out;
}

std::vector<ChartExtra> chartExtras(const ChartView& view) {
  if (view.aspects || view.frame) return {};
  return chartExtras(view.chart);
}

}  // namespace orbisk::chart
