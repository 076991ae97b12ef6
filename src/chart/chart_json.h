// JSON forms of the chart records, with the records' field names.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "chart/aspects.h"
#include "chart/chart.h"
#include "chart/patterns.h"

namespace orbisk::chart {

nlohmann::ordered_json toJson(const BodyPosition& p);
nlohmann::ordered_json toJson(const Angles& a);
// A chart whose houses fell back to whole-sign carries `houseFallback` (the system asked
// for) and `houseNote` (saying so in English, for the command line).
nlohmann::ordered_json toJson(const Chart& c);
std::string houseNote(const Chart& c);  // empty without a fallback
nlohmann::ordered_json toJson(const AspectHit& h);
nlohmann::ordered_json toJson(const ChartPattern& p);

}  // namespace orbisk::chart
