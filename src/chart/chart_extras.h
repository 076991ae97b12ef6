// The extra points a user may plot on the wheel: Fortune, the nodes, Lilith, and the
// minor bodies available at the chart's instant.
#pragma once

#include <string>
#include <vector>

#include "chart/chart.h"

namespace orbisk::chart {

struct ChartExtra {
  std::string key, glyph;
  double longitude = 0;
  bool retro = false;
};

// Empty for a chart without a valid birthUtc; the four points need a Sun and a Moon.
// (Views that are synastries or framed charts show no extras: their callers skip this.)
std::vector<ChartExtra> chartExtras(const Chart& chart);

}  // namespace orbisk::chart
