// Commands of the chart engine: every chart action of the Charts menu as one call that
// returns the finished view, and the monthly sign forecast chart.
#include <chrono>
#include <ctime>
#include <regex>

#include "api/commands.h"
#include "api/prepared_files.h"
#include "chart/chart_json.h"
#include "chart/chart_view.h"
#include "chart/chart_extras.h"
#include "chart/derived_charts.h"
#include "chart/time_map.h"
#include "chart/wheel.h"
#include "i18n/strings.h"
#include "reports/chart_report.h"

namespace orbisk::api {

namespace {

chart::Instant nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int localYearOf(chart::Instant t) {
  const std::time_t s = static_cast<std::time_t>(t / 1000);
  std::tm tm{};
  localtime_r(&s, &tm);
  return tm.tm_year + 1900;
}

std::string prefText(const Json& prefs, const char* key, const std::string& fallback) {
  const auto it = prefs.find(key);
  return it != prefs.end() && it->is_string() && !it->get<std::string>().empty() ? it->get<std::string>() : fallback;
}

chart::ChartContext contextFrom(Services::State& state, const Json& args) {
  chart::ChartContext ctx;
  // "now" may be pinned by the caller (tests, a view reopened for a date); else the clock.
  ctx.now = args.contains("now") ? static_cast<chart::Instant>(requireNumber(args, "now")) : nowMs();
  ctx.localYear = localYearOf(ctx.now);
  const Json prefs = state.preferences->loadForPage();
  ctx.language = prefText(prefs, "orbisk-lang", "en");
  ctx.houseSystem = prefText(prefs, "orbisk-house-system", "placidus");
  const auto orbs = prefs.find("orbisk-aspect-orbs");
  if (orbs != prefs.end() && !orbs->is_null())
    ctx.orbs = chart::orbSettingsFromJson(orbs->is_string() ? orbs->get<std::string>() : orbs->dump());
  return ctx;
}

chart::ChartClient loadClient(Services::State& state, const std::string& id) {
  static const std::regex uuid("[0-9a-fA-F]{8}(-[0-9a-fA-F]{4}){3}-[0-9a-fA-F]{12}");
  if (!std::regex_match(id, uuid)) throw ApiError("bad_request", "not a client id");
  state.database->waitUntilOpened();
  const Json rows = state.database->query("SELECT * FROM clients WHERE id = $1", {id});
  if (rows.empty()) throw ApiError("not_found", "No such client");
  return chart::chartClientFromRow(rows[0]);
}

chart::ChartView buildView(Services::State& state, const Json& args) {
  const std::string kind = requireString(args, "kind");
  const chart::ChartContext ctx = contextFrom(state, args);
  const chart::ChartClient client = loadClient(state, requireString(args, "clientId"));
  if (kind == "natal") return chart::natalView(client, ctx);
  if (kind == "transit") {
    std::optional<std::string> date;
    if (args.contains("date") && !args["date"].is_null()) date = requireString(args, "date");
    return chart::transitView(client, ctx, date);
  }
  if (kind == "solarReturn") return chart::solarReturnView(client, ctx);
  if (kind == "lunarReturn") return chart::lunarReturnView(client, ctx);
  if (kind == "progressed") return chart::progressedView(client, ctx);
  if (kind == "solarArc") return chart::solarArcView(client, ctx);
  if (kind == "draconic") return chart::draconicView(client, ctx);
  if (kind == "heliocentric") return chart::heliocentricView(client, ctx);
  if (kind == "harmonic") return chart::harmonicView(client, ctx, args.contains("n") ? requireNumber(args, "n") : 5);
  if (kind == "synastry" || kind == "composite") {
    const chart::ChartClient other = loadClient(state, requireString(args, "otherClientId"));
    return kind == "synastry" ? chart::synastryView(client, other, ctx) : chart::compositeView(client, other, ctx);
  }
  if (kind == "relocation") {
    const Json& place = requireObject(args, "place");
    return chart::relocationView(client, ctx, requireNumber(place, "latitude"), requireNumber(place, "longitude"),
                                 requireString(place, "label"));
  }
  throw ApiError("bad_request", "unknown chart kind '" + kind + "'");
}

// The wheel of a view as the chart dialog and the client card draw it: the view's title
// and outer ring, the user's orbs, and the extras whose keys the user toggled.
Json wheelOf(const chart::ChartView& view, const chart::ChartContext& ctx, const Json& args) {
  chart::WheelOptions o;
  o.title = args.contains("title") ? requireString(args, "title") : view.title;
  if (view.transits) o.transits = *view.transits;
  o.aspectSettings = ctx.orbs;
  if (args.contains("idPrefix")) o.idPrefix = requireString(args, "idPrefix");
  if (args.contains("size")) {
    o.size = requireNumber(args, "size");
    if (!(o.size >= 100 && o.size <= 4000)) throw ApiError("bad_request", "size must be from 100 to 4000");
  }
  if (args.contains("extras") && args["extras"].is_array()) {
    for (const auto& x : chart::chartExtras(view)) {
      for (const auto& key : args["extras"]) {
        if (key.is_string() && key.get<std::string>() == x.key) o.extras.push_back(x);
      }
    }
  }
  Json transits = nullptr;
  if (view.transits) {
    transits = Json::array();
    for (const auto& b : *view.transits) transits.push_back(Json(chart::toJson(b)));
  }
  // The chart and the outer ring come along for the view's table for screen readers.
  return Json{{"title", view.title},
              {"svg", chart::renderChartWheel(view.chart, o)},
              {"chart", chart::toJson(view.chart)},
              {"transits", transits}};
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
  input.houseSystemValue = i18n::text(lang, reports::houseSystemLabelKey(view.chart.houseSystem));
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

}  // namespace

void registerChartCommands(CommandTable& table, Services& services) {
  std::shared_ptr<Services::State> state = services.state;

  // {kind, clientId, otherClientId?, date?, n?, place?: {latitude, longitude, label}, now?}
  table.add("chartView", [state](const Json& args) {
    return chartErrorsAsApiErrors([&] { return Json(chart::toJson(buildView(*state, args))); });
  });

  // The arguments of chartView, and {size?, idPrefix?, title?, extras?: [key]} → {title, svg, chart, transits}.
  table.add("chartWheel", [state](const Json& args) {
    return chartErrorsAsApiErrors([&] { return wheelOf(buildView(*state, args), contextFrom(*state, args), args); });
  });

  // {clientId, years: 1 | 3 | 5, now?} → the scan from now over the years, with its plot as `svg`.
  table.add("timeMap", [state](const Json& args) {
    return chartErrorsAsApiErrors([&] {
      const int years = static_cast<int>(requireNumber(args, "years"));
      if (years != 1 && years != 3 && years != 5) throw ApiError("bad_request", "years must be 1, 3 or 5");
      const chart::ChartContext ctx = contextFrom(*state, args);
      const chart::ChartView natal = chart::natalView(loadClient(*state, requireString(args, "clientId")), ctx);
      const chart::Instant end = ctx.now + static_cast<chart::Instant>(years * 365.25 * chart::DAY_MS);
      const chart::TimeMap map = chart::scanTimeMap(natal.chart, ctx.now, end, chart::timeMapStepDays(years));
      Json out = chart::toJson(map);
      out["svg"] = chart::renderTimeMap(map, ctx.language);
      return out;
    });
  });

  // The arguments of chartView → {fileId, fileName}: the view's one-page PDF report, kept
  // in the core for the page to save (api/prepared_files.h).
  table.add("exportChartReport", [state](const Json& args) {
    return chartErrorsAsApiErrors([&] {
      const chart::ChartContext ctx = contextFrom(*state, args);
      const chart::ChartView view = buildView(*state, args);
      const reports::ChartReportInput input = reportInputOf(view, ctx, state->preferences->loadForPage());
      try {
        const reports::ChartReport report = reports::renderChartReport(input, chart::isoUtc(nowMs()).substr(0, 10));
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
