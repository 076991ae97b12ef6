// What every chart command reads from its arguments: the context of the request (now, the
// UI language, the house system and orbs the user chose) and the view it names.
#pragma once

#include "api/api_error.h"
#include "api/commands.h"
#include "chart/chart_error.h"
#include "chart/chart_view.h"

namespace orbisk::api {

// `now` from the arguments (tests, a view reopened for a date) or the clock; the rest from
// the preferences.
chart::ChartContext chartContextFrom(Services::State& state, const Json& args);
// The stored client (bad_request for a text that is no id, not_found for an unknown one).
chart::ChartClient loadChartClient(Services::State& state, const std::string& id);
// Refuses (missing_fields, saying why) a client whose chart would be wrong: a birth place
// with coordinates but no time zone, where the birth time would be read as UTC. (The
// stored birth time is never empty.) A place without coordinates is left to the chart,
// which asks for them to be resolved.
void requireBirthMoment(const chart::ChartClient& client, const chart::ChartContext& ctx);
// A chart action run for the page: a client without coordinates is refused in the UI
// language, with the text of the action that resolves them.
[[noreturn]] void refuseInUiLanguage(const chart::MissingCoordinates& refusal, const chart::ChartContext& ctx);
template <typename F>
auto inUiLanguage(const chart::ChartContext& ctx, F&& action) {
  try {
    return action();
  } catch (const chart::MissingCoordinates& e) {
    refuseInUiLanguage(e, ctx);
  }
}

// {kind, clientId, otherClientId?, date?, n?, place?: {latitude, longitude, label}, now?}:
// the view with its title and subtitle in the UI language.
chart::ChartView chartViewFrom(Services::State& state, const Json& args, const chart::ChartContext& ctx);

// The view's wheel as the dialog and the card draw it: the view's title and outer ring,
// the user's orbs, and the extras whose keys are toggled; {size?, idPrefix?, title?,
// extras?: [key]} → {title, svg, chart, transits}.
Json chartWheelOf(const chart::ChartView& view, const chart::ChartContext& ctx, const Json& args);

// The chart engine's refusals as the page's errors: a client without coordinates answers
// missing_coordinates (the page offers to resolve them), any other failed.
template <typename F>
Json chartErrorsAsApiErrors(F&& body) {
  try {
    return body();
  } catch (const chart::MissingCoordinates& e) {
    throw ApiError("missing_coordinates", e.what());
  } catch (const chart::ChartError& e) {
    throw ApiError("failed", e.what());
  }
}

}  // namespace orbisk::api
