/*
 * Assembles the chart page's side panels as an ordered JSON array. Each panel has a kind, a title
 * and text lines from panel_lines, plus structured fields the page draws from. chartPanels takes
 * two flags from the view, synastry when cross-aspects are given and framed when a frame is set,
 * and uses them with the parsed birth instant to decide which panels apply. Points, declinations,
 * releasing, stars and asteroids need a single unframed chart with a readable birth time. Panels
 * are pushed in a fixed order, and panelKinds reads that order back.
 */
#include "presentation/chart_panels.h"

#include <cmath>

#include "chart/chart_extras.h"
#include "chart/declinations.h"
#include "chart/fixed_stars.h"
#include "chart/minor_bodies.h"
#include "chart/points.h"
#include "chart/releasing.h"
#include "chart/zodiac.h"
#include "presentation/panel_lines.h"

namespace orbisk::presentation {

using namespace chart;

namespace {

using Json = nlohmann::ordered_json;

// patternLines indexes this by a pattern's element, which must fall in 0..3.
constexpr const char* ELEMENT_NAMES[4] = {"Fire", "Earth", "Air", "Water"};

// Linear search for the first body with the key, or nullptr; the pointer stays valid only while
// the vector is unchanged.
const BodyPosition* findBody(const std::vector<BodyPosition>& planets, std::string_view key) {
  for (const BodyPosition& p : planets)
    if (p.key == key) return &p;
  return nullptr;
}

// A body missing from the list falls back to its key, so a ruler or apex that is not among the
// planets still shows a label.
std::string glyphOf(const std::vector<BodyPosition>& planets, const std::string& key) {
  const BodyPosition* p = findBody(planets, key);
  return p != nullptr ? p->glyph : key;
}

// Floors rather than rounds, e.g. 29.97 gives 29, so a degree never shows as the next sign's 30.
int flooredDegree(double degInSign) { return static_cast<int>(std::floor(degInSign)); }

// Every panel starts with kind, title and lines in this order, and ordered_json keeps that order
// as more fields are added.
Json panel(const char* kind, const std::string& title, const std::vector<std::string>& lines) {
  return Json{{"kind", kind}, {"title", title}, {"lines", lines}};
}

Json profectionPanel(const ChartView& view) {
  // Called only when view.profection is set. The lord's fields become null when the time lord is
  // not among the chart's planets.
  const Profection& p = *view.profection;
  Json out = panel("profection", "Profection Year", {});
  out["age"] = p.age;
  out["house"] = p.house;
  out["signGlyph"] = SIGN_GLYPHS[static_cast<std::size_t>(p.sign)];
  out["timeLord"] = p.timeLord;
  const BodyPosition* lord = findBody(view.chart.planets, p.timeLord);
  out["lordGlyph"] = lord != nullptr ? Json(lord->glyph) : Json(nullptr);
  out["lordHouse"] = lord != nullptr ? Json(houseOf(lord->longitude, view.chart.cusps)) : Json(nullptr);
  out["lordSignGlyph"] = lord != nullptr ? Json(SIGN_GLYPHS[static_cast<std::size_t>(lord->sign)]) : Json(nullptr);
  return out;
}

Json releasingPeriodJson(const ReleasingPeriod& p, const std::vector<BodyPosition>& planets) {
  return Json{{"signGlyph", SIGN_GLYPHS[static_cast<std::size_t>(p.sign)]},
              {"ruler", p.ruler},
              {"rulerGlyph", glyphOf(planets, p.ruler)},
              {"startMs", p.startMs},
              {"endMs", p.endMs},
              {"peak", p.peak},
              {"lb", p.lb}};
}

Json aspectGridPanel(const std::vector<BodyPosition>& planets, const AspectGrid& grid) {
  Json out = panel("aspectGrid", "Aspect Grid", aspectGridLines(planets, grid));
  Json heads = Json::array(), rows = Json::array();
  for (const BodyPosition& p : planets) heads.push_back(Json{{"key", p.key}, {"glyph", p.glyph}});
  // Row 0 is skipped because the first planet has nothing before it, and only the lower triangle j
  // < i is sent, one cell per pair, e.g. 3 planets give [cell(1,0)] and [cell(2,0), cell(2,1)].
  for (std::size_t i = 1; i < grid.size(); ++i) {
    Json row = Json::array();
    for (std::size_t j = 0; j < i; ++j) {
      const auto& cell = grid[i][j];
      // Pairs without an aspect cell become null, so each position in a row still lines up with
      // the heads.
      row.push_back(cell ? Json{{"aspect", cell->aspect},
                                {"symbol", cell->symbol},
                                {"color", cell->color},
                                {"orb", oneDecimal(cell->orb)}}
                         : Json(nullptr));
    }
    rows.push_back(row);
  }
  out["bodies"] = heads;
  out["rows"] = rows;  // row k is planet k + 1, its cells the planets before it
  return out;
}

}  // namespace

// Takes the text after the last middle dot and trims its spaces, e.g. "Client · Solar Return"
// gives "Solar Return"; with no dot, or nothing after it, the result is "Transit Chart".
std::string outerChartKind(std::string_view title) {
  // rfind searches the UTF-8 bytes of "·", so the skip after it uses that string's byte length,
  // not one.
  const std::size_t dot = title.rfind("·");
  if (dot == std::string_view::npos) return "Transit Chart";
  std::string_view kind = title.substr(dot + std::string_view("·").size());
  while (!kind.empty() && kind.front() == ' ') kind.remove_prefix(1);
  while (!kind.empty() && kind.back() == ' ') kind.remove_suffix(1);
  return kind.empty() ? "Transit Chart" : std::string(kind);
}

// In each hit a is the natal body and b the outer one, as the line reads them.
std::vector<std::string> biwheelLines(const std::vector<AspectHit>& natalToOuter) {
  std::vector<std::string> lines;
  for (const AspectHit& h : natalToOuter)
    lines.push_back("outer " + h.b + " " + h.aspect + " natal " + h.a + " (orb " + oneDecimal(h.orb) + "°)");
  return lines;
}

std::vector<std::string> synastryLines(const std::vector<AspectHit>& aspects, const std::string& nameA,
                                       const std::string& nameB) {
  std::vector<std::string> lines;
  for (const AspectHit& h : aspects)
    lines.push_back(nameA + "'s " + h.a + " " + h.aspect + " " + nameB + "'s " + h.b + " (orb " + oneDecimal(h.orb) +
                    "°)");
  return lines;
}

std::vector<std::string> patternLines(const std::vector<ChartPattern>& patterns) {
  std::vector<std::string> lines;
  for (const ChartPattern& p : patterns) {
    std::string line = p.kind + ": ";
    // Bodies are joined by commas. The details, in the order apex, element and sign, are added in
    // parentheses only when there is at least one.
    for (std::size_t i = 0; i < p.bodies.size(); ++i) line += (i > 0 ? ", " : "") + p.bodies[i];
    std::vector<std::string> details;
    if (p.apex) details.push_back("apex " + *p.apex);
    if (p.element) details.emplace_back(ELEMENT_NAMES[*p.element]);
    if (p.sign) details.emplace_back(SIGN_NAMES[static_cast<std::size_t>(*p.sign)]);
    if (!details.empty()) {
      line += " (";
      for (std::size_t i = 0; i < details.size(); ++i) line += (i > 0 ? ", " : "") + details[i];
      line += ")";
    }
    lines.push_back(line);
  }
  return lines;
}

// Walks the pairs with i before j and reads grid[j][i], the same lower-triangle cell the grid
// panel sends, so each aspect is listed once with the earlier planet first; planets must have at
// least grid.size() entries.
std::vector<std::string> aspectGridLines(const std::vector<BodyPosition>& planets, const AspectGrid& grid) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < grid.size(); ++i)
    for (std::size_t j = i + 1; j < grid.size(); ++j)
      if (const auto& cell = grid[j][i])
        lines.push_back(planets[i].key + " " + cell->aspect + " " + planets[j].key + " (orb " + oneDecimal(cell->orb) +
                        "°)");
  return lines;
}

Json chartPanels(const ChartView& view, const OrbSettings& orbs, Instant now) {
  const Chart& chart = view.chart;
  const std::vector<BodyPosition>& planets = chart.planets;
  // With aspects present the view counts as synastry, which leaves out the whole-chart, sect,
  // balance, shape, midpoint, pattern, grid and birth-based panels.
  const bool synastry = view.aspects.has_value();
  const bool framed = view.frame.has_value();
  // An unparsable birthUtc leaves birth empty, which turns off every panel that reads the birth
  // instant.
  const std::optional<Instant> birth = parseIsoUtc(chart.birthUtc);
  const BodyPosition* sun = findBody(planets, "Sun");
  const BodyPosition* moon = findBody(planets, "Moon");
  const bool natalData = !synastry && !framed && birth.has_value();  // panels that read the birth instant
  Json out = Json::array();

  if (view.harmonic) {
    Json h = panel("harmonic", "Harmonic", {});
    h["n"] = view.harmonic->n;
    out.push_back(h);
  }
  if (!synastry) out.push_back(panel("synthesis", "Whole Chart", {}));
  if (view.transits && !synastry) {
    // Cross-aspects use the given orb settings, and the biwheel panel appears only when at least
    // one hit is found.
    const auto hits = crossAspects(planets, *view.transits, &orbs);
    if (!hits.empty()) out.push_back(panel("biwheel", outerChartKind(view.title), biwheelLines(hits)));
  }
  if (view.profection) out.push_back(profectionPanel(view));
  if (!synastry && !framed && sun != nullptr) {
    // Sect needs the Sun; without it in the list the panel is left out.
    const Sect sect = chartSect(sun->longitude, chart.angles.ascendant, chart.angles.mc);
    Json p = panel("sect", "Sect", sectLines(sect));
    p["diurnal"] = sect.diurnal;
    p["sectLight"] = sect.sectLight;
    p["glyph"] = glyphOf(planets, sect.sectLight);
    out.push_back(p);
  }
  if (!synastry) {
    const Balance b = elementBalance(planets);
    Json p = panel("balance", "Balance", balanceLines(b));
    p["elements"] = b.elements;
    p["modalities"] = b.modalities;
    p["polarities"] = b.polarities;
    p["total"] = planets.size();
    out.push_back(p);

    const ChartShape shape = chartShape(planets);
    Json s = panel("shape", "Chart Shape", shapeLines(shape));
    s["shape"] = shape.kind;
    s["handleGlyph"] = shape.handle ? Json(glyphOf(planets, *shape.handle)) : Json(nullptr);
    out.push_back(s);
  }
  // The extras are computed once and shared by the points list and pointLines; without natal data
  // the list is empty.
  const std::vector<ChartExtra> extras = natalData ? chartExtras(chart) : std::vector<ChartExtra>{};
  if (natalData && sun != nullptr && moon != nullptr) {
    Json items = Json::array();
    for (const ChartExtra& x : extras) {
      // Only these four points get structured entries, while pointLines still receives every
      // extra.
      if (x.key != "fortune" && x.key != "northNode" && x.key != "southNode" && x.key != "lilith") continue;
      // The degree within the sign is fmod of the longitude by 30, floored, e.g. 75.4° gives 15.
      const double lon = normalize360(x.longitude);
      items.push_back(Json{{"key", x.key},
                           {"glyph", x.glyph},
                           {"signGlyph", SIGN_GLYPHS[static_cast<std::size_t>(signOf(lon))]},
                           {"degree", flooredDegree(std::fmod(lon, 30.0))},
                           {"house", houseOf(lon, chart.cusps)}});
    }
    Json p = panel("points", "Points", pointLines(extras, chart.cusps));
    p["points"] = items;
    out.push_back(p);
  }
  if (natalData) {
    // Declinations come from the birth instant alone, not from the chart's longitudes.
    const auto decs = bodyDeclinations(*birth);
    const auto aspects = declinationAspects(decs);
    Json bodies = Json::array(), pairs = Json::array();
    for (const Declination& d : decs)
      bodies.push_back(
          Json{{"key", d.key}, {"glyph", d.glyph}, {"text", formatDeclination(d.dec)}, {"outOfBounds", d.outOfBounds}});
    for (const DeclinationAspect& a : aspects)
      pairs.push_back(Json{{"aGlyph", a.aGlyph}, {"bGlyph", a.bGlyph}, {"kind", a.kind}, {"orb", oneDecimal(a.orb)}});
    Json p = panel("declination", "Declination", declinationLines(decs, aspects));
    p["bodies"] = bodies;
    p["aspects"] = pairs;
    out.push_back(p);
  }
  // Releasing is left out for relocated charts and needs both lights, since zodiacalReleasing
  // takes the ascendant, Sun, Moon and sect.
  if (natalData && !view.relocated && sun != nullptr && moon != nullptr) {
    const bool diurnal = chartSect(sun->longitude, chart.angles.ascendant, chart.angles.mc).diurnal;
    // No result means no panel. A missing current level-2 period makes l2 null.
    if (const auto zr =
            zodiacalReleasing(chart.angles.ascendant, sun->longitude, moon->longitude, diurnal, *birth, now)) {
      Json p = panel("zr", "Zodiacal Releasing", releasingLines(*zr));
      p["spiritSignGlyph"] = SIGN_GLYPHS[static_cast<std::size_t>(zr->spiritSign)];
      p["fortuneSignGlyph"] = SIGN_GLYPHS[static_cast<std::size_t>(zr->fortuneSign)];
      p["l1"] = releasingPeriodJson(zr->currentL1, planets);
      p["l2"] = zr->currentL2 ? releasingPeriodJson(*zr->currentL2, planets) : Json(nullptr);
      out.push_back(p);
    }
  }
  if (natalData) {
    // The panel is added even when no star is in conjunction, with empty rows.
    const auto stars = starConjunctions(chart, fixedStarPositions(*birth));
    Json rows = Json::array();
    for (const StarConjunction& c : stars)
      rows.push_back(Json{{"glyph", c.bodyGlyph}, {"star", c.star}, {"orb", oneDecimal(c.orb)}});
    Json p = panel("fixedStars", "Fixed Stars", fixedStarLines(stars));
    p["stars"] = rows;
    out.push_back(p);

    const auto minor = minorBodyPositions(*birth);
    // Unlike the star panel, the asteroid panel is dropped when no minor body position is
    // returned.
    if (!minor.empty()) {
      Json bodies = Json::array();
      for (const MinorBodyPosition& m : minor)
        bodies.push_back(Json{{"key", m.key},
                              {"glyph", m.glyph},
                              {"signGlyph", SIGN_GLYPHS[static_cast<std::size_t>(m.sign)]},
                              {"degree", flooredDegree(m.degInSign)},
                              {"retro", m.retro}});
      Json a = panel("asteroids", "Asteroids & Chiron", asteroidLines(minor));
      a["bodies"] = bodies;
      out.push_back(a);
    }
  }
  // At least two planets are needed to form a pair.
  if (!synastry && !framed && planets.size() >= 2) {
    const auto midpoints = planetMidpoints(planets);
    Json rows = Json::array();
    for (const Midpoint& m : midpoints)
      rows.push_back(Json{{"aGlyph", m.aGlyph},
                          {"bGlyph", m.bGlyph},
                          {"signGlyph", SIGN_GLYPHS[static_cast<std::size_t>(m.sign)]},
                          {"degree", flooredDegree(m.degInSign)}});
    Json p = panel("midpoints", "Midpoints", midpointLines(midpoints));
    p["midpoints"] = rows;
    out.push_back(p);
  }
  if (synastry) {
    // Missing names become empty text, so the title and lines still build.
    const std::string a = view.nameA.value_or(""), b = view.nameB.value_or("");
    Json rows = Json::array();
    for (const AspectHit& h : *view.aspects)
      rows.push_back(Json{{"a", h.a},
                          {"b", h.b},
                          {"aspect", h.aspect},
                          {"symbol", h.symbol},
                          {"color", h.color},
                          {"orb", oneDecimal(h.orb)}});
    Json p = panel("synastry", "Synastry aspects: " + a + " × " + b, synastryLines(*view.aspects, a, b));
    p["nameA"] = a;
    p["nameB"] = b;
    p["aspects"] = rows;
    out.push_back(p);
  }
  // Dignities also apply to synastry views. Only planets whose sign gives them a dignity get a
  // row, and the panel is dropped when none do.
  if (!framed) {
    Json rows = Json::array();
    for (const BodyPosition& p : planets)
      if (const auto dignity = essentialDignity(p.key, p.sign))
        rows.push_back(Json{{"key", p.key},
                            {"glyph", p.glyph},
                            {"signGlyph", SIGN_GLYPHS[static_cast<std::size_t>(p.sign)]},
                            {"degree", flooredDegree(p.degInSign)},
                            {"dignity", *dignity}});
    if (!rows.empty()) {
      Json p = panel("dignities", "Essential Dignities", dignityLines(planets));
      p["planets"] = rows;
      out.push_back(p);
    }
  }
  if (!synastry) {
    const auto patterns = findPatterns(planets, orbs);
    if (!patterns.empty()) {
      Json rows = Json::array();
      for (const ChartPattern& pat : patterns) {
        Json glyphs = Json::array(), ids = Json::array();
        for (const std::string& key : pat.bodies) {
          glyphs.push_back(glyphOf(planets, key));
          // Each id carries the "natal:" prefix, since patterns are found among this chart's own
          // planets.
          ids.push_back("natal:" + key);
        }
        rows.push_back(
            Json{{"kind", pat.kind},
                 {"glyphs", glyphs},
                 {"ids", ids},
                 {"element", pat.element ? Json(*pat.element) : Json(nullptr)},
                 {"signGlyph", pat.sign ? Json(SIGN_GLYPHS[static_cast<std::size_t>(*pat.sign)]) : Json(nullptr)},
                 {"apexGlyph", pat.apex ? Json(glyphOf(planets, *pat.apex)) : Json(nullptr)}});
      }
      Json p = panel("patterns", "Chart Patterns", patternLines(patterns));
      p["patterns"] = rows;
      out.push_back(p);
    }
    const AspectGrid grid = aspectGrid(planets, &orbs);
    Json g = aspectGridPanel(planets, grid);
    // The grid panel is pushed only when aspectGridLines found at least one aspect.
    if (!g["lines"].empty()) out.push_back(g);
  }
  return out;
}

// Returns the kinds in the order chartPanels pushed the panels, one per panel.
std::vector<std::string> panelKinds(const Json& panels) {
  std::vector<std::string> kinds;
  for (const Json& p : panels) kinds.push_back(p["kind"].get<std::string>());
  return kinds;
}

}  // namespace orbisk::presentation
