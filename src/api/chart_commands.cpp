// Commands of the chart engine: every chart action of the Charts menu as one call that
// returns the finished view, and the monthly sign forecast chart.
#include <chrono>

#include "api/chart_requests.h"
#include "base/clock.h"
#include "api/commands.h"
#include "api/prepared_files.h"
#include "chart/chart_json.h"
#include "chart/chart_view.h"
#include "chart/derived_charts.h"
#include "chart/time_map.h"
#include "presentation/wheel.h"
#include "i18n/strings.h"
#include "presentation/house_notes.h"
#include "presentation/time_map_svg.h"
#include "reports/chart_report.h"

namespace orbisk::api {

namespace {

std::string prefText(const Json& prefs, const char* key, const std::string& fallback) {
  const auto it = prefs.find(key);
  return it != prefs.end() && it->is_string() && !it->get<std::string>().empty() ? it->get<std::string>() : fallback;
}

// The report of a view exactly as the chart dialog shows it, in the UI language.
reports::ChartReportInput reportInputOf(const chart::ChartView& view, const chart::ChartContext& ctx,
                                        const Json& prefs) {
  const std::string& lang = ctx.language;
  reports::ChartReportInput input;
  input.chart = view.chart;
  input.transits = view.transits;
  input.aspects = view.aspects;
  input.title = view.title;
  input.subtitle = view.subtitle;
  input.nameA = view.nameA;
  input.nameB = view.nameB;
  input.angles = presentation::viewHasAngles(view);
  input.houseSystemValue = i18n::text(lang, presentation::houseSystemLabelKey(view.chart.houseSystem));
  std::string astrologer = prefText(prefs, "orbisk-astrologer-name", "");
  const auto first = astrologer.find_first_not_of(" \t\r\n");
  const auto last = astrologer.find_last_not_of(" \t\r\n");
  if (first != std::string::npos) input.astrologerName = astrologer.substr(first, last - first + 1);
  input.labels.positions = i18n::text(lang, "pdfPositions");
  input.labels.aspects = i18n::text(lang, "synastryAspects");
  input.labels.houseSystem = i18n::text(lang, "houseSystemLabel");
  input.labels.generatedBy = i18n::text(lang, "pdfGeneratedBy");
  return input;
}

}  // namespace

void registerChartCommands(CommandTable& table, Services& services) {
  std::shared_ptr<Services::State> state = services.state;

  // {kind, clientId, otherClientId?, date?, n?, place?: {latitude, longitude, label}, now?}
  table.add("chartView", [state](const Json& args) {
    return chartErrorsAsApiErrors(
        [&] { return Json(chart::toJson(chartViewFrom(*state, args, chartContextFrom(*state, args)))); });
  });

  // The arguments of chartView, and {size?, idPrefix?, title?, extras?: [key]} → {title, svg, chart, transits}.
  table.add("chartWheel", [state](const Json& args) {
    return chartErrorsAsApiErrors([&] {
      const chart::ChartContext ctx = chartContextFrom(*state, args);
      return chartWheelOf(chartViewFrom(*state, args, ctx), ctx, args);
    });
  });

  // {clientId, years: 1 | 3 | 5, now?} → the scan from now over the years, with its plot as `svg`.
  table.add("timeMap", [state](const Json& args) {
    return chartErrorsAsApiErrors([&] {
      const int years = static_cast<int>(requireNumber(args, "years"));
      if (years != 1 && years != 3 && years != 5) throw ApiError("bad_request", "years must be 1, 3 or 5");
      const chart::ChartContext ctx = chartContextFrom(*state, args);
      const chart::ChartClient client = loadChartClient(*state, requireString(args, "clientId"));
      requireBirthMoment(client, ctx);
      const chart::ChartView natal = inUiLanguage(ctx, [&] { return chart::natalView(client, ctx); });
      const chart::Instant end = ctx.now + static_cast<chart::Instant>(years * 365.25 * chart::DAY_MS);
      const chart::TimeMap map = chart::scanTimeMap(natal.chart, ctx.now, end, chart::timeMapStepDays(years));
      Json out = presentation::timeMapJson(map);
      out["svg"] = presentation::renderTimeMap(map, ctx.language);
      return out;
    });
  });

  // The arguments of chartView → {fileId, fileName}: the view's one-page PDF report, kept
  // in the core for the page to save (api/prepared_files.h).
  table.add("exportChartReport", [state](const Json& args) {
    return chartErrorsAsApiErrors([&] {
      const chart::ChartContext ctx = chartContextFrom(*state, args);
      const chart::ChartView view = chartViewFrom(*state, args, ctx);
      const reports::ChartReportInput input = reportInputOf(view, ctx, state->preferences->loadForPage());
      try {
        const reports::ChartReport report =
            reports::renderChartReport(input, chart::isoUtc(base::nowMs()).substr(0, 10));
        const std::string id = prepareFile(report.pdf, report.fileName, "application/pdf");
        return Json{{"fileId", id}, {"fileName", report.fileName}};
      } catch (const std::runtime_error& e) {
        throw ApiError("failed", e.what());
      }
    });
  });

  // {sign 0..11, month 1..12, year}
  table.add("signForecastChart", [](const Json& args) {
    try {
      return Json(chart::toJson(chart::signForecastChart(static_cast<int>(requireNumber(args, "sign")),
                                                         static_cast<int>(requireNumber(args, "month")),
                                                         static_cast<int>(requireNumber(args, "year")))));
    } catch (const chart::ChartError& e) {
      throw ApiError("bad_request", e.what());
    }
  });
}

}  // namespace orbisk::api
