// JSON forms of the chart records, with the records' field names.
#pragma once

#include <nlohmann/json.hpp>

#include "chart/aspects.h"
#include "chart/chart.h"
#include "chart/patterns.h"

namespace orbisk::chart {

nlohmann::ordered_json toJson(const BodyPosition& p);
nlohmann::ordered_json toJson(const Angles& a);
nlohmann::ordered_json toJson(const Chart& c);
nlohmann::ordered_json toJson(const AspectHit& h);
nlohmann::ordered_json toJson(const ChartPattern& p);

}  // namespace orbisk::chart
