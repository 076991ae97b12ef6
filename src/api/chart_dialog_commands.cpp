/*
 * Builds everything the chart dialog shows and the model prompts behind its Interpret actions,
 * always from a view recomputed by chartContextFrom and chartViewFrom rather than from data the
 * page sends. chartPrompt makes the context first and the view second, then sends the request kind
 * to one of four prompt builders. Those builders share small helpers that read names from the
 * title, look up bodies, turn a longitude into sign facts and resolve "<ring>:<key>" ids.
 * registerChartDialogCommands adds three commands whose lambdas hold the shared state pointer, so
 * the state lives as long as the table does.
 */
#include "api/chart_dialog_commands.h"

#include <cmath>
#include <optional>

#include "ai/chart_prompts.h"
#include "api/chart_requests.h"
#include "chart/chart_extras.h"
#include "chart/chart_json.h"
#include "chart/derived_charts.h"
#include "chart/houses.h"
#include "chart/points.h"
#include "chart/zodiac.h"
#include "i18n/strings.h"
#include "presentation/chart_panels.h"
#include "presentation/house_notes.h"

namespace orbisk::api {

namespace {

// Only the space character is trimmed, not tabs or newlines; a text made only of spaces gives "".
std::string trimmedText(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

// Client: the first person of a synastry, else the title before its first "·"; kind: the
// title after its last "·".
ai::ChartNames namesOf(const chart::ChartView& view) {
  // The separator is a multi-byte UTF-8 text, so the skip after the last one uses its byte size
  // and not 1. For "Ada · Natal" the client is "Ada" and the kind is "Natal". With no separator,
  // `first` is npos, so the whole trimmed title becomes the client and the kind stays "".
  const std::string_view title = view.title;
  const std::size_t first = title.find("·"), last = title.rfind("·");
  ai::ChartNames names;
  names.client = view.nameA ? *view.nameA : trimmedText(title.substr(0, first));
  names.chartKind =
      last == std::string_view::npos ? "" : trimmedText(title.substr(last + std::string_view("·").size()));
  return names;
}

// Gives a pointer into `list`, which is only valid while that vector lives and is not changed;
// nullptr when no entry has the key.
const chart::BodyPosition* findIn(const std::vector<chart::BodyPosition>& list, std::string_view key) {
  for (const auto& p : list)
    if (p.key == key) return &p;
  return nullptr;
}

// The longitude is wrapped into [0, 360) before the sign and the degree are taken, so 405 becomes
// 45 and degInSign is 15. House, dignity and name are left for the caller to fill in.
ai::ElementFacts factsAt(double longitude, bool retro) {
  ai::ElementFacts f;
  const double lon = chart::normalize360(longitude);
  f.sign = chart::SIGN_NAMES[static_cast<std::size_t>(chart::signOf(lon))];
  f.degInSign = std::fmod(lon, 30.0);
  f.retrograde = retro;
  return f;
}

// Keeps the raw longitude next to the facts, because the aspect path must measure the angle
// between two elements.
struct FocusedElement {
  ai::ElementFacts facts;
  double longitude = 0;
};

// "<ring>:<key>" as the wheel names its elements: natal, transit (the outer ring) or extra.
FocusedElement elementOf(const chart::ChartView& view, const std::string& id) {
  // The id is split at its first colon, so a key may itself contain colons. An id with an unknown
  // ring, a known ring without the key, or "transit" on a view with no outer ring all reach the
  // throw at the end.
  const std::size_t colon = id.find(':');
  if (colon == std::string::npos) throw ApiError("bad_request", "not an element id");
  const std::string ring = id.substr(0, colon), key = id.substr(colon + 1);
  // Framed views (draconic, heliocentric, harmonic) skip house and dignity for natal bodies, but
  // extras are still placed in the chart's cusps.
  const bool framed = view.frame.has_value();
  if (ring == "extra") {
    for (const chart::ChartExtra& x : chart::chartExtras(view)) {
      if (x.key != key) continue;
      FocusedElement e{factsAt(x.longitude, x.retro), x.longitude};
      e.facts.name = key;
      // The display name from POINTS replaces the raw key when one matches; otherwise the key
      // stays the name.
      for (const chart::PointInfo& p : chart::POINTS)
        if (key == p.key) e.facts.name = p.name;
      e.facts.house = chart::houseOf(chart::normalize360(x.longitude), view.chart.cusps);
      return e;
    }
  } else if (ring == "transit" && view.transits) {
    if (const chart::BodyPosition* p = findIn(*view.transits, key)) {
      FocusedElement e{factsAt(p->longitude, p->retro), p->longitude};
      e.facts.name = key;
      // A synastry's outer ring is the partner's birth chart, not the sky of a later day.
      if (view.kind == "synastry" && view.nameB)
        e.facts.owner = *view.nameB;
      else
        e.facts.transiting = true;
      return e;
    }
  } else if (ring == "natal") {
    if (const chart::BodyPosition* p = findIn(view.chart.planets, key)) {
      FocusedElement e{factsAt(p->longitude, p->retro), p->longitude};
      e.facts.name = key;
      if (view.kind == "synastry" && view.nameA) e.facts.owner = *view.nameA;
      if (!framed) {
        e.facts.house = chart::houseOf(p->longitude, view.chart.cusps);
        e.facts.dignity = chart::essentialDignity(p->key, p->sign).value_or("");
      }
      return e;
    }
  }
  throw ApiError("bad_request", "no element '" + id + "' in this chart");
}

ai::ModelRequest elementPrompt(const chart::ChartView& view, const chart::ChartContext& ctx, const Json& args,
                               const std::string& language) {
  // A body needs `id`, an aspect line needs `a` and `b`, and any other type is refused.
  const Json& focus = requireObject(args, "focus");
  const std::string type = requireString(focus, "type");
  if (type == "body")
    return ai::placementPrompt(namesOf(view), elementOf(view, requireString(focus, "id")).facts, language);
  if (type != "asp") throw ApiError("bad_request", "focus must be a body or an aspect line");
  const FocusedElement a = elementOf(view, requireString(focus, "a")), b = elementOf(view, requireString(focus, "b"));
  // When no aspect falls within the user's orbs, def is null, so the prompt gets an empty aspect
  // key and orb 0. Otherwise the orb is how far the separation is from exact: at 95° from a 90°
  // aspect the orb is 5.
  const chart::AspectDef* def = chart::matchAspect(a.longitude, b.longitude, &ctx.orbs);
  const double orb = def ? std::fabs(chart::angularSeparation(a.longitude, b.longitude) - def->deg) : 0;
  return ai::aspectPrompt(namesOf(view), a.facts, b.facts, def ? def->key : "", orb, language);
}

// The checks run in order, so a composite title wins over relocation and relocation wins over a
// frame. A composite is recognised only by the localized button text in the title, which makes
// this depend on ctx.language matching the language the title was written in.
ai::ChartFrame frameOf(const chart::ChartView& view, const chart::ChartContext& ctx) {
  if (view.title.find(i18n::text(ctx.language, "compositeBtn")) != std::string::npos) return ai::ChartFrame::Composite;
  if (view.relocated) return ai::ChartFrame::Relocated;
  if (view.frame == "draconic") return ai::ChartFrame::Draconic;
  if (view.frame == "heliocentric") return ai::ChartFrame::Heliocentric;
  if (view.frame == "harmonic") return ai::ChartFrame::Harmonic;
  return ai::ChartFrame::None;
}

ai::ModelRequest synthesisPromptOf(const chart::ChartView& view, const chart::ChartContext& ctx,
                                   const std::string& language) {
  // A view with aspects is taken as a synastry and refused.
  if (view.aspects) throw ApiError("bad_request", "a synastry has no whole-chart synthesis");
  const chart::Chart& c = view.chart;
  const bool framed = view.frame.has_value();
  ai::SynthesisInput in;
  in.names = namesOf(view);
  // Angles, houses, dignities, sect and profection are added only for unframed views. A framed
  // chart's houses and angles are not the birth ones.
  if (!framed) in.angles = std::make_pair(factsAt(c.angles.ascendant, false), factsAt(c.angles.mc, false));
  for (const chart::BodyPosition& p : c.planets) {
    ai::ElementFacts f = factsAt(p.longitude, p.retro);
    f.name = p.key;
    if (!framed) {
      f.house = chart::houseOf(p.longitude, c.cusps);
      f.dignity = chart::essentialDignity(p.key, p.sign).value_or("");
    }
    in.placements.push_back(f);
  }
  // Aspects are found among the natal planets only, with the user's orbs.
  for (const chart::AspectHit& h : chart::aspectsWithin(c.planets, &ctx.orbs))
    in.aspects.push_back({h.a, h.aspect, h.b, h.orb});
  const chart::BodyPosition* sun = findIn(c.planets, "Sun");
  // Sect needs the Sun's longitude; with no Sun the field is left unset.
  if (!framed && sun != nullptr) {
    const chart::Sect sect = chart::chartSect(sun->longitude, c.angles.ascendant, c.angles.mc);
    in.sect = std::string(sect.diurnal ? "Diurnal (day chart)" : "Nocturnal (night chart)") + ", sect light " +
              sect.sectLight;
  }
  // Indices follow the labels: elements 0..3 as Fire, Earth, Air, Water, and modalities 0..2 as
  // Cardinal, Fixed, Mutable.
  const chart::Balance b = chart::elementBalance(c.planets);
  const auto n = [](int v) { return std::to_string(v); };
  in.balance = "Fire " + n(b.elements[0]) + " / Earth " + n(b.elements[1]) + " / Air " + n(b.elements[2]) +
               " / Water " + n(b.elements[3]) + " — Cardinal " + n(b.modalities[0]) + " / Fixed " + n(b.modalities[1]) +
               " / Mutable " + n(b.modalities[2]);
  const chart::ChartShape shape = chart::chartShape(c.planets);
  // An empty kind means no shape was found, and the shape is then left out. The handle is added
  // only when the shape has one.
  if (!shape.kind.empty())
    in.shape = chart::shapeLabel(shape.kind) + (shape.handle ? " (handle " + *shape.handle + ")" : "");
  if (!framed && view.profection) {
    const chart::Profection& p = *view.profection;
    in.profection = "Age " + n(p.age) + ", profected house " + n(p.house) + " in " +
                    chart::SIGN_NAMES[static_cast<std::size_t>(p.sign)] + ", Lord of the Year " + p.timeLord;
    // The lord's natal house and sign are added only when the lord is among the planets.
    if (const chart::BodyPosition* lord = findIn(c.planets, p.timeLord))
      in.profection += " (natal house " + n(chart::houseOf(lord->longitude, c.cusps)) + ", " +
                       chart::SIGN_NAMES[static_cast<std::size_t>(lord->sign)] + ")";
  }
  const ai::ChartFrame frame = frameOf(view, ctx);
  // The harmonic number goes to the framing text only for harmonic views; other views pass 0.
  in.framing = ai::framingText(frame, view.harmonic ? view.harmonic->n : 0);
  return ai::synthesisPrompt(in, language);
}

ai::ModelRequest profectionPromptOf(const chart::ChartView& view, const std::string& language) {
  // Unlike the synthesis, this does not check the frame; it only needs a profection on the view.
  if (!view.profection) throw ApiError("bad_request", "this chart has no profection");
  const chart::Profection& p = *view.profection;
  ai::ProfectionInput in;
  in.client = namesOf(view).client;
  in.age = p.age;
  in.house = p.house;
  in.sign = chart::SIGN_NAMES[static_cast<std::size_t>(p.sign)];
  in.lord = p.timeLord;
  if (const chart::BodyPosition* lord = findIn(view.chart.planets, p.timeLord)) {
    in.lordSign = chart::SIGN_NAMES[static_cast<std::size_t>(lord->sign)];
    in.lordHouse = chart::houseOf(lord->longitude, view.chart.cusps);
  }
  return ai::profectionPrompt(in, language);
}

ai::ModelRequest panelPromptOf(const chart::ChartView& view, const chart::ChartContext& ctx, const Json& args,
                               const std::string& language) {
  const std::string kind = requireString(args, "panelKind");
  // The panels are built the same way chartDialog builds them, so only panels the page could show
  // can be interpreted, and the first one of the kind wins. A matching panel with no lines ends
  // the search and gets the same refusal as a missing panel.
  for (const auto& panel : presentation::chartPanels(view, ctx.orbs, ctx.now)) {
    if (panel["kind"] != kind) continue;
    const std::vector<std::string> lines = panel["lines"].get<std::vector<std::string>>();
    if (lines.empty()) break;
    const std::string title = panel["title"].get<std::string>();
    // Synastry guidance names both people, with "" when a name is missing. Biwheel guidance gets
    // the panel's title. Every other kind gets the kind alone.
    const std::string guidance = kind == "synastry"
                                     ? ai::panelGuidance(kind, view.nameA.value_or(""), view.nameB.value_or(""))
                                 : kind == "biwheel" ? ai::panelGuidance(kind, title)
                                                     : ai::panelGuidance(kind);
    return ai::panelPrompt(namesOf(view), title, lines, guidance, language);
  }
  throw ApiError("bad_request", "this chart shows no '" + kind + "' panel to interpret");
}

}  // namespace

ai::ModelRequest chartPrompt(Services::State& state, const std::string& kind, const Json& args,
                             const std::string& language) {
  const Json& viewArgs = requireObject(args, "view");
  // The context comes first because building the view needs its language, house system and orbs.
  const chart::ChartContext ctx = chartContextFrom(state, viewArgs);
  const chart::ChartView view = [&] {
    try {
      // Chart-engine failures while building the view answer "failed". The kind is checked only
      // after the view is built, so an unknown kind still costs a full chart computation.
      return chartViewFrom(state, viewArgs, ctx);
    } catch (const chart::ChartError& e) {
      throw ApiError("failed", e.what());
    }
  }();
  if (kind == "chartElement") return elementPrompt(view, ctx, args, language);
  if (kind == "chartSynthesis") return synthesisPromptOf(view, ctx, language);
  if (kind == "chartProfection") return profectionPromptOf(view, language);
  if (kind == "chartPanel") return panelPromptOf(view, ctx, args, language);
  throw ApiError("bad_request", "not a chart prompt kind");
}

void registerChartDialogCommands(CommandTable& table, Services& services) {
  // Each lambda captures the shared_ptr by value, so the state outlives `services` for as long as
  // the table keeps the commands.
  std::shared_ptr<Services::State> state = services.state;

  // The arguments of chartView and of chartWheel → {view, wheel, panels, extras: [{key,
  // glyph, longitude, retro, signGlyph, degInSign}]}: everything the dialog draws, in one answer.
  table.add("chartDialog", [state](const Json& args) {
    return chartErrorsAsApiErrors([&] {
      const chart::ChartContext ctx = chartContextFrom(*state, args);
      const chart::ChartView view = chartViewFrom(*state, args, ctx);
      Json extras = Json::array();
      for (const chart::ChartExtra& x : chart::chartExtras(view)) {
        // Sign glyph and degree are worked out from the wrapped longitude, while "longitude" is
        // sent as the engine gave it.
        const double lon = chart::normalize360(x.longitude);
        extras.push_back(Json{{"key", x.key},
                              {"glyph", x.glyph},
                              {"longitude", x.longitude},
                              {"retro", x.retro},
                              {"signGlyph", chart::SIGN_GLYPHS[static_cast<std::size_t>(chart::signOf(lon))]},
                              {"degInSign", std::fmod(lon, 30.0)}});
      }
      return Json{{"view", Json(chart::toJson(view))},
                  {"wheel", chartWheelOf(view, ctx, args)},
                  {"panels", Json(presentation::chartPanels(view, ctx.orbs, ctx.now))},
                  {"houseNote", presentation::houseFallbackNote(view.chart, ctx.language)},
                  {"extras", extras}};
    });
  });

  // {clientId} → {clients: [{id, name, birth_date}]}: every other client, in the sidebar's
  // order, for the second-person picker of a synastry or composite.
  table.add("secondPersonChoices", [state](const Json& args) {
    const std::string first = requireString(args, "clientId");
    // Syncs before reading so a client added elsewhere shows up in the list.
    state->syncPractice();
    return state->practice->read([&](const workspace::PracticeData& practice) {
      Json clients = Json::array();
      for (const auto& c : practice.clients)
        if (c.id != first)
          clients.push_back(Json{{"id", c.id}, {"name", c.name}, {"birth_date", c.row.value("birth_date", Json())}});
      return Json{{"clients", clients}};
    });
  });

  // {sign 0..11, month 1..12, year, title, size?, idPrefix?} → {wheel: {svg, chart},
  // patterns: the "Chart Patterns" panel or null}: the dashboard's monthly sign forecast.
  table.add("signForecastDialog", [state](const Json& args) {
    // The view is built by hand with only its chart and title set, so the panels and the wheel see
    // no transits, profection or frame.
    chart::ChartView view;
    try {
      view.chart = chart::signForecastChart(static_cast<int>(requireNumber(args, "sign")),
                                            static_cast<int>(requireNumber(args, "month")),
                                            static_cast<int>(requireNumber(args, "year")));
    } catch (const chart::ChartError& e) {
      // Here a bad sign, month or year from the engine is the caller's fault, so it answers
      // bad_request and not failed.
      throw ApiError("bad_request", e.what());
    }
    view.title = requireString(args, "title");
    const chart::ChartContext ctx = chartContextFrom(*state, args);
    Json patterns = nullptr;
    // The loop does not stop at the first match, so if several panels had this kind the last one
    // would win. patterns stays null when there is none.
    for (const auto& panel : presentation::chartPanels(view, ctx.orbs, ctx.now))
      if (panel["kind"] == "patterns") patterns = Json(panel);
    Json wheel = chartWheelOf(view, ctx, args);
    // The wheel's transits field is removed from the answer; this view never has an outer ring.
    wheel.erase("transits");
    return Json{{"wheel", wheel}, {"patterns", patterns}};
  });
}

}  // namespace orbisk::api
