/*
 * Turns a chart command's JSON arguments into the context and view the chart engine works with,
 * and back into the wheel the page draws. chartContextFrom reads the clock and the saved
 * preferences. chartViewFrom loads and checks the client or clients, computes the named kind of
 * view in the UI language and gives it a title. chartWheelOf renders a view with options taken
 * from the context and the arguments. Callers build the context first and pass the same context to
 * the other two.
 */
#include "api/chart_requests.h"
#include "base/civil_date.h"
#include "base/clock.h"

#include <chrono>
#include <ctime>
#include <optional>

#include "chart/chart_extras.h"
#include "chart/chart_json.h"
#include "i18n/strings.h"
#include "presentation/view_titles.h"
#include "presentation/wheel.h"

namespace orbisk::api {

namespace {

int localYearOf(chart::Instant t) {
  // Instants are milliseconds since the epoch. The year is taken in the process's local time zone,
  // so near New Year it can differ from the UTC year.
  const std::time_t s = static_cast<std::time_t>(t / 1000);
  std::tm tm{};
  localtime_r(&s, &tm);
  return tm.tm_year + 1900;
}

std::string prefOr(const Json& prefs, const char* key, const std::string& fallback) {
  const auto it = prefs.find(key);
  // A missing key, a non-string value and an empty string all give the fallback.
  return it != prefs.end() && it->is_string() && !it->get<std::string>().empty() ? it->get<std::string>() : fallback;
}

}  // namespace

chart::ChartClient loadChartClient(Services::State& state, const std::string& id) {
  // The id text is checked before any sync or database work.
  if (!store::isRowIdText(id)) throw ApiError("bad_request", "not a client id");
  state.syncPractice();
  const std::optional<store::Client> client = state.practice->findClient(id);
  if (!client) throw ApiError("not_found", "No such client");
  return chart::chartClientFromRow(client->toJson());
}

chart::ChartContext chartContextFrom(Services::State& state, const Json& args) {
  chart::ChartContext ctx;
  // A given `now` is taken as milliseconds; fractions are dropped by the cast.
  ctx.now = args.contains("now") ? static_cast<chart::Instant>(requireNumber(args, "now")) : base::nowMs();
  ctx.localYear = localYearOf(ctx.now);
  const Json prefs = state.preferences->loadForPage();
  ctx.language = prefOr(prefs, "orbisk-lang", "en");
  ctx.houseSystem = prefOr(prefs, "orbisk-house-system", "placidus");
  const auto orbs = prefs.find("orbisk-aspect-orbs");
  // The orb preference may be saved as a JSON text or as an object; an object is dumped so that
  // both reach the same parser. A missing or null value keeps the context's default orbs.
  if (orbs != prefs.end() && !orbs->is_null())
    ctx.orbs = chart::orbSettingsFromJson(orbs->is_string() ? orbs->get<std::string>() : orbs->dump());
  return ctx;
}

void requireBirthMoment(const chart::ChartClient& client, const chart::ChartContext& ctx) {
  // The check applies only when both coordinates are set and the zone is empty; a place missing
  // either coordinate passes.
  if (client.latitude && client.longitude && client.timezone.empty())
    throw ApiError("missing_fields",
                   i18n::substitute(i18n::text(ctx.language, "chartNeedsTimezone"), {{"name", client.name}}));
}

namespace {

// `other` is an out-parameter: it is filled only for synastry and composite, so the caller can
// name the second person in the title.
chart::ChartView computedView(Services::State& state, const Json& args, const chart::ChartContext& ctx,
                              const std::string& kind, const chart::ChartClient& client,
                              std::optional<chart::ChartClient>& other) {
  if (kind == "natal") return chart::natalView(client, ctx);
  if (kind == "transit") {
    std::optional<std::string> date;
    // A null date counts as absent, and the transit view then uses its own default day.
    if (args.contains("date") && !args["date"].is_null()) date = requireString(args, "date");
    if (date && !base::CivilDate::parse(*date))
      throw ApiError("bad_request", "argument 'date' must be a calendar day YYYY-MM-DD");
    return chart::transitView(client, ctx, date);
  }
  if (kind == "solarReturn") return chart::solarReturnView(client, ctx);
  if (kind == "lunarReturn") return chart::lunarReturnView(client, ctx);
  if (kind == "progressed") return chart::progressedView(client, ctx);
  if (kind == "solarArc") return chart::solarArcView(client, ctx);
  if (kind == "draconic") return chart::draconicView(client, ctx);
  if (kind == "heliocentric") return chart::heliocentricView(client, ctx);
  // Harmonic defaults to 5; the number is passed on without a check here.
  if (kind == "harmonic") return chart::harmonicView(client, ctx, args.contains("n") ? requireNumber(args, "n") : 5);
  if (kind == "synastry" || kind == "composite") {
    other = loadChartClient(state, requireString(args, "otherClientId"));
    // The second person is checked the same way as the first, so either one missing a time zone
    // refuses the chart.
    requireBirthMoment(*other, ctx);
    return kind == "synastry" ? chart::synastryView(client, *other, ctx) : chart::compositeView(client, *other, ctx);
  }
  if (kind == "relocation") {
    const Json& place = requireObject(args, "place");
    return chart::relocationView(client, ctx, requireNumber(place, "latitude"), requireNumber(place, "longitude"),
                                 requireString(place, "label"));
  }
  throw ApiError("bad_request", "unknown chart kind '" + kind + "'");
}

}  // namespace

chart::ChartView chartViewFrom(Services::State& state, const Json& args, const chart::ChartContext& ctx) {
  const std::string kind = requireString(args, "kind");
  const chart::ChartClient client = loadChartClient(state, requireString(args, "clientId"));
  requireBirthMoment(client, ctx);
  std::optional<chart::ChartClient> other;
  // Running the computation through inUiLanguage means a client without coordinates is refused in
  // the page's language.
  chart::ChartView view = inUiLanguage(ctx, [&] { return computedView(state, args, ctx, kind, client, other); });
  presentation::titleView(view, client, other ? &*other : nullptr, ctx.language);
  return view;
}

void refuseInUiLanguage(const chart::MissingCoordinates&, const chart::ChartContext& ctx) {
  // The original message is dropped and replaced by the localized text; the exception type stays
  // the same.
  throw chart::MissingCoordinates(presentation::missingCoordinatesText(ctx.language));
}

Json chartWheelOf(const chart::ChartView& view, const chart::ChartContext& ctx, const Json& args) {
  presentation::WheelOptions o;
  // A `title` in the arguments replaces the view's own title on the wheel, but the answer's
  // "title" field still gives the view's title.
  o.title = args.contains("title") ? requireString(args, "title") : view.title;
  if (view.transits) o.transits = *view.transits;
  o.aspectSettings = ctx.orbs;
  o.angles = presentation::viewHasAngles(view);
  if (args.contains("idPrefix")) o.idPrefix = requireString(args, "idPrefix");
  if (args.contains("size")) {
    o.size = requireNumber(args, "size");
    // The negated range test also refuses NaN, which fails both comparisons.
    if (!(o.size >= 100 && o.size <= 4000)) throw ApiError("bad_request", "size must be from 100 to 4000");
  }
  // Extras come in chartExtras order, not in the order of the requested keys. Unknown keys and
  // non-string items are ignored, and a key listed twice adds that extra twice.
  if (args.contains("extras") && args["extras"].is_array()) {
    for (const auto& x : chart::chartExtras(view)) {
      for (const auto& key : args["extras"]) {
        if (key.is_string() && key.get<std::string>() == x.key) o.extras.push_back(x);
      }
    }
  }
  // transits stays null when the view has no outer ring, so the page can tell "none" from an empty
  // list.
  Json transits = nullptr;
  if (view.transits) {
    transits = Json::array();
    for (const auto& b : *view.transits) transits.push_back(Json(chart::toJson(b)));
  }
  // The chart and the outer ring come along for the view's table for screen readers.
  return Json{{"title", view.title},
              {"svg", presentation::renderChartWheel(view.chart, o)},
              {"chart", chart::toJson(view.chart)},
              {"hasAngles", o.angles},
              {"transits", transits}};
}

}  // namespace orbisk::api
