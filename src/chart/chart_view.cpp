#include "chart/chart_view.h"

#include "chart/chart_json.h"
#include "chart/derived_charts.h"
#include "chart/positions.h"
#include "chart/returns.h"
#include "chart/timezone.h"

namespace orbisk::chart {

namespace {

std::string textOf(const nlohmann::json& row, const char* key) {
  const auto it = row.find(key);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<double> numberOf(const nlohmann::json& row, const char* key) {
  const auto it = row.find(key);
  if (it == row.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

Chart natalChart(const ChartClient& c, const ChartContext& ctx) {
  if (!c.latitude || !c.longitude) throw MissingCoordinates("The birth place has no coordinates");
  return computeChart(birthInstant(c), *c.latitude, *c.longitude, ctx.houseSystem);
}

Profection profectionNow(const Chart& natal, const ChartClient& c, const ChartContext& ctx) {
  const auto p = profectionAt(natal.angles.ascendant, c.birth(), ctx.now);
  if (!p) throw ChartError("Invalid date");
  return *p;
}

double longitudeOf(const Chart& chart, const char* key) {
  for (const BodyPosition& p : chart.planets)
    if (p.key == key) return p.longitude;
  return 0;
}

std::vector<BodyPosition> planetsAt(Instant t) {
  const auto planets = computePlanets(t);
  return {planets.begin(), planets.end()};
}

}  // namespace

ChartClient chartClientFromRow(const nlohmann::json& row) {
  ChartClient c;
  c.name = textOf(row, "name");
  c.birthDate = textOf(row, "birth_date");
  c.birthTime = textOf(row, "birth_time");
  c.birthPlace = textOf(row, "birth_place");
  c.timezone = textOf(row, "timezone");
  c.utcOffsetSeconds = birthTimeOfRow(row).offsetSeconds;
  c.latitude = numberOf(row, "latitude");
  c.longitude = numberOf(row, "longitude");
  return c;
}

Instant birthInstant(const ChartClient& client) {
  const auto t = birthUtc(client.birth());
  if (!t) throw ChartError("Invalid date");
  return *t;
}

ChartView natalView(const ChartClient& client, const ChartContext& ctx) {
  ChartView v;
  v.chart = natalChart(client, ctx);
  v.kind = "natal";
  v.profection = profectionNow(v.chart, client, ctx);
  return v;
}

ChartView transitView(const ChartClient& client, const ChartContext& ctx, const std::optional<std::string>& date) {
  const auto t = transitInstant(date, ctx.now);
  if (!t) throw ChartError("Invalid date");
  ChartView v;
  v.chart = natalChart(client, ctx);
  v.transits = planetsAt(*t);
  v.kind = "transit";
  v.detail = dateText(*t);
  v.profection = profectionNow(v.chart, client, ctx);
  return v;
}

ChartView solarReturnView(const ChartClient& client, const ChartContext& ctx) {
  const Chart natal = natalChart(client, ctx);
  const Instant t = solarReturnInstant(birthInstant(client), longitudeOf(natal, "Sun"), ctx.localYear);
  ChartView v;
  v.chart = computeChart(t, *client.latitude, *client.longitude, ctx.houseSystem);
  v.kind = "solarReturn";
  v.detail = std::to_string(ctx.localYear);
  return v;
}

ChartView lunarReturnView(const ChartClient& client, const ChartContext& ctx) {
  const Chart natal = natalChart(client, ctx);
  const Instant t = lunarReturnInstant(longitudeOf(natal, "Moon"), ctx.now);
  ChartView v;
  v.chart = computeChart(t, *client.latitude, *client.longitude, ctx.houseSystem);
  v.kind = "lunarReturn";
  v.detail = dateText(t);
  return v;
}

ChartView progressedView(const ChartClient& client, const ChartContext& ctx) {
  ChartView v;
  v.chart = natalChart(client, ctx);
  v.transits = planetsAt(progressedInstant(birthInstant(client), ctx.now));
  v.kind = "progressed";
  v.detail = std::to_string(ctx.localYear);
  v.profection = profectionNow(v.chart, client, ctx);
  return v;
}

ChartView solarArcView(const ChartClient& client, const ChartContext& ctx) {
  ChartView v;
  v.chart = natalChart(client, ctx);
  v.transits = solarArcPositions(v.chart.planets, birthInstant(client), ctx.now);
  v.kind = "solarArc";
  v.detail = std::to_string(ctx.localYear);
  v.profection = profectionNow(v.chart, client, ctx);
  return v;
}

ChartView synastryView(const ChartClient& a, const ChartClient& b, const ChartContext& ctx) {
  ChartView v;
  v.chart = natalChart(a, ctx);
  natalChart(b, ctx);  // both need coordinates
  v.transits = planetsAt(birthInstant(b));
  v.aspects = crossAspects(v.chart.planets, *v.transits, &ctx.orbs);
  v.kind = "synastry";
  v.nameA = a.name;
  v.nameB = b.name;
  return v;
}

ChartView compositeView(const ChartClient& a, const ChartClient& b, const ChartContext& ctx) {
  ChartView v;
  v.chart = compositeChart(natalChart(a, ctx), natalChart(b, ctx));
  v.kind = "composite";
  return v;
}

ChartView draconicView(const ChartClient& client, const ChartContext& ctx) {
  ChartView v;
  v.chart = draconicChart(natalChart(client, ctx));
  v.kind = "draconic";
  v.frame = "draconic";
  return v;
}

ChartView heliocentricView(const ChartClient& client, const ChartContext&) {
  ChartView v;
  v.chart = heliocentricChart(birthInstant(client));
  v.kind = "heliocentric";
  v.frame = "heliocentric";
  return v;
}

ChartView harmonicView(const ChartClient& client, const ChartContext& ctx, double n) {
  ChartView v;
  const Chart natal = natalChart(client, ctx);
  const int h = harmonicNumber(n);
  v.chart = harmonicChart(natal, h);
  v.kind = "harmonic";
  v.frame = "harmonic";
  v.harmonic = HarmonicFrame{natal, h};
  return v;
}

ChartView withHarmonic(const ChartView& view, double n) {
  if (!view.harmonic) throw ChartError("Not a harmonic chart");
  ChartView v = view;
  const int h = harmonicNumber(n);
  v.chart = harmonicChart(view.harmonic->base, h);
  v.harmonic->n = h;
  const std::size_t at = v.title.rfind("(H");
  if (at != std::string::npos) v.title = v.title.substr(0, at) + "(H" + std::to_string(h) + ")";
  return v;
}

ChartView relocationView(const ChartClient& client, const ChartContext& ctx, double latitude, double longitude,
                         const std::string& placeLabel) {
  ChartView v;
  v.chart = computeChart(birthInstant(client), latitude, longitude, ctx.houseSystem);
  v.kind = "relocation";
  v.detail = placeLabel;
  v.relocated = true;
  return v;
}

nlohmann::ordered_json toJson(const ChartView& view) {
  nlohmann::ordered_json j;
  j["chart"] = toJson(view.chart);
  j["title"] = view.title;
  if (view.subtitle) j["subtitle"] = *view.subtitle;
  if (view.transits) {
    j["transits"] = nlohmann::ordered_json::array();
    for (const auto& p : *view.transits) j["transits"].push_back(toJson(p));
  }
  if (view.aspects) {
    j["aspects"] = nlohmann::ordered_json::array();
    for (const auto& h : *view.aspects) j["aspects"].push_back(toJson(h));
  }
  if (view.nameA) j["nameA"] = *view.nameA;
  if (view.nameB) j["nameB"] = *view.nameB;
  if (view.profection)
    j["profection"] = {{"age", view.profection->age},
                       {"house", view.profection->house},
                       {"sign", view.profection->sign},
                       {"timeLord", view.profection->timeLord}};
  if (view.frame) j["frame"] = *view.frame;
  if (view.harmonic) j["harmonic"] = {{"base", toJson(view.harmonic->base)}, {"n", view.harmonic->n}};
  if (view.relocated) j["relocated"] = true;
  return j;
}

}  // namespace orbisk::chart
