#include "chart/chart_json.h"

#include "chart/zodiac.h"

namespace orbisk::chart {

using json = nlohmann::ordered_json;

json toJson(const BodyPosition& p) {
  json j = json::object();
  j["key"] = p.key;
  j["glyph"] = p.glyph;
  j["longitude"] = p.longitude;
  j["sign"] = p.sign;
  j["signGlyph"] = SIGN_GLYPHS[static_cast<std::size_t>(p.sign)];
  j["signName"] = SIGN_NAMES[static_cast<std::size_t>(p.sign)];
  j["degInSign"] = p.degInSign;
  j["retro"] = p.retro;
  return j;
}

json toJson(const Angles& a) {
  // The signs' names come along for the page, which shows them but does not compute them.
  return json{{"ascendant", a.ascendant},
              {"mc", a.mc},
              {"ramc", a.ramc},
              {"obliquity", a.obliquity},
              {"ascendantSignName", SIGN_NAMES[static_cast<std::size_t>(signOf(a.ascendant))]},
              {"mcSignName", SIGN_NAMES[static_cast<std::size_t>(signOf(a.mc))]}};
}

std::string houseNote(const Chart& c) {
  if (c.houseFallback.empty()) return "";
  std::string name = c.houseFallback;
  for (const auto& s : HOUSE_SYSTEMS)
    if (c.houseFallback == s.id) name = std::string(s.label).substr(0, std::string(s.label).find(" ("));
  return name + " houses cannot be drawn at this latitude: whole-sign houses are used";
}

json toJson(const Chart& c) {
  json planets = json::array();
  for (const auto& p : c.planets) planets.push_back(toJson(p));
  json j = json::object();
  j["birthUtc"] = c.birthUtc;
  j["latitude"] = c.latitude;
  j["longitude"] = c.longitude;
  j["angles"] = toJson(c.angles);
  j["planets"] = planets;
  j["houseSystem"] = c.houseSystem;
  if (!c.houseFallback.empty()) {
    j["houseFallback"] = c.houseFallback;
    j["houseNote"] = houseNote(c);
  }
  j["cusps"] = c.cusps;
  return j;
}

json toJson(const AspectHit& h) {
  return json{{"a", h.a},           {"b", h.b},           {"aGlyph", h.aGlyph}, {"bGlyph", h.bGlyph},
              {"aspect", h.aspect}, {"symbol", h.symbol}, {"orb", h.orb},       {"color", h.color}};
}

json toJson(const ChartPattern& p) {
  json j = json::object();
  j["kind"] = p.kind;
  j["bodies"] = p.bodies;
  if (p.apex) j["apex"] = *p.apex;
  if (p.element) j["element"] = *p.element;
  if (p.sign) j["sign"] = *p.sign;
  return j;
}

}  // namespace orbisk::chart
