// The chart dialog's view titles and subtitles in the UI language.
#pragma once

#include <string>

#include "chart/chart_view.h"

namespace orbisk::presentation {

// Birth date (day, long month, year in the UI locale, as a UTC date), " · ", the stored
// time, " · ", the place.
std::string birthSummary(const chart::ChartClient& client, const std::string& language);

// Sets the view's title ("<name> · <kind>") and subtitle from its kind and detail; `other`
// is the second person of a synastry or a composite.
void titleView(chart::ChartView& view, const chart::ChartClient& client, const chart::ChartClient* other,
               const std::string& language);

// What a refusal for a birth place without coordinates says: the action that resolves them.
std::string missingCoordinatesText(const std::string& language);

}  // namespace orbisk::presentation
