// The extra points a user may plot on the wheel: Fortune, the nodes, Lilith, and the
// minor bodies available at the chart's instant.
#pragma once

#include <string>
#include <vector>

#include "chart/chart.h"
#include "chart/chart_view.h"

namespace orbisk::chart {

struct ChartExtra {
  std::string key, glyph;
  double longitude = 0;
  bool retro = false;
};

// Empty for a chart without a valid birthUtc; the four points need a Sun and a Moon.
std::vector<ChartExtra> chartExtras(const Chart& chart);
// The extras of the chart a view shows: none for a synastry or a framed chart (draconic,
// heliocentric, harmonic), whose points would not belong to the wheel drawn.
std::vector<ChartExtra> chartExtras(const ChartView& view);

}  // namespace orbisk::chart
