// The transit time-map's plot: sign bands, year lines, the natal points, one line per
// outer planet and a dot for each exact conjunction.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "chart/time_map.h"

namespace orbisk::presentation {

// The line and dot colour of an outer planet of the time-map (the page's legend matches).
const char* timeMapColour(std::string_view key);

// The scan as the page reads it: its samples, each series with its colour, the natal points
// and the hits.
nlohmann::ordered_json timeMapJson(const chart::TimeMap& map);

// The plot as SVG text (860 x 480); dates in the tooltips are in the given UI language.
std::string renderTimeMap(const chart::TimeMap& map, const std::string& language);

}  // namespace orbisk::presentation
