// The transit time-map's plot: sign bands, year lines, the natal points, one line per
// outer planet and a dot for each exact conjunction.
#pragma once

#include <string>

#include "chart/time_map.h"

namespace orbisk::presentation {

// The plot as SVG text (860 x 480); dates in the tooltips are in the given UI language.
std::string renderTimeMap(const chart::TimeMap& map, const std::string& language);

}  // namespace orbisk::presentation
