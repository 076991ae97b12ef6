// The house system as the user reads it: its label, and the note a chart carries when the
// system asked for has no houses at the chart's place and whole-sign houses are shown.
#pragma once

#include <string>
#include <string_view>

#include "chart/chart.h"

namespace orbisk::presentation {

// The UI string key of a house system's label ("houseSystemPlacidus" for "placidus" and
// for any id it does not know).
const char* houseSystemLabelKey(const std::string& houseSystemId);

// "Regiomontanus: no houses at this latitude, whole-sign houses are shown" in the UI
// language; empty when the chart has the system asked for.
std::string houseFallbackNote(const chart::Chart& chart, std::string_view language);

}  // namespace orbisk::presentation
