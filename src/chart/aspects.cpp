/*
 * Matches pairs of ecliptic longitudes against the ASPECT_DEFS table, using per-aspect on/off
 * flags and orbs from user settings stored as JSON. Settings start from defaultOrbSettings,
 * orbSettingsFromJson lays stored text over them, the editor calls change single entries, and
 * orbSettingsToJson writes them back. matchAspect is the one matching step. crossAspects,
 * aspectsWithin and aspectGrid each loop over pairs, call it, and recompute the orb from
 * angularSeparation.
 */
#include "chart/aspects.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "chart/zodiac.h"

namespace orbisk::chart {

OrbSettings defaultOrbSettings() {
  OrbSettings s;
  // Each entry is enabled exactly when the table marks the aspect as major.
  for (const auto& def : ASPECT_DEFS) s[def.key] = OrbEntry{def.orb, def.major};
  return s;
}

OrbSettings orbSettingsFromJson(std::string_view text) {
  OrbSettings settings = defaultOrbSettings();
  // With exceptions off and no callback, bad text gives a discarded value instead of throwing.
  const auto stored = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (stored.is_discarded() || !stored.is_object()) return settings;
  // Keys that are not in the table are kept too; they round-trip through orbSettingsToJson, but
  // matchAspect only looks up table keys, so they never affect matching.
  for (const auto& [key, value] : stored.items()) {
    // Once erased, matchAspect finds no entry for the key and uses the table orb with the aspect
    // on, even for a minor aspect.
    if (value.is_null()) {
      settings.erase(key);
      continue;
    }
    // A value that is not an object, such as a bare true, yields a disabled entry with no orb; an
    // "enabled" that is not boolean reads as false.
    OrbEntry entry;
    if (value.is_object()) {
      if (const auto orb = value.find("orb"); orb != value.end() && orb->is_number()) entry.orb = orb->get<double>();
      if (const auto on = value.find("enabled"); on != value.end()) entry.enabled = on->is_boolean() && on->get<bool>();
    }
    settings[key] = entry;
  }
  return settings;
}

std::string orbSettingsToJson(const OrbSettings& settings) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, entry] : settings) {
    nlohmann::json e = nlohmann::json::object();
    // An orb is written only when set, so an entry without one reads back as using the default.
    if (entry.orb) e["orb"] = *entry.orb;
    e["enabled"] = entry.enabled;
    out[key] = e;
  }
  return out.dump();
}

void setAspectEnabled(OrbSettings& settings, std::string_view key, bool enabled) {
  // operator[] creates a disabled entry with no orb when the key is absent, then sets the flag.
  settings[std::string(key)].enabled = enabled;
}

void setAspectOrb(OrbSettings& settings, std::string_view key, double orb) {
  // std::clamp passes NaN through unchanged, so it is replaced first. Infinity clamps to 15.
  if (std::isnan(orb)) orb = 0;
  settings[std::string(key)].orb = std::clamp(orb, 0.0, 15.0);
}

double angularSeparation(double a, double b) {
  // With a = 350 and b = 10, the difference 340 lies past 180, so the result is 360 - 340 = 20.
  const double d = std::fabs(normalize360(a - b));
  return d <= 180 ? d : 360 - d;
}

const AspectDef* matchAspect(double lonA, double lonB, const OrbSettings* settings) {
  const double sep = angularSeparation(lonA, lonB);
  for (const auto& def : ASPECT_DEFS) {
    double allowed = def.orb;
    if (settings != nullptr) {
      if (const auto it = settings->find(std::string_view(def.key)); it != settings->end()) {
        // A disabled row is skipped and later rows may still match. With sextile set to orb 15, a
        // separation of 72 gives |72 - 60| = 12 ≤ 15, so sextile wins and quintile is never
        // checked.
        if (!it->second.enabled) continue;
        if (it->second.orb) allowed = *it->second.orb;
      }
    }
    if (std::fabs(sep - def.deg) <= allowed) return &def;
  }
  return nullptr;
}

namespace {
AspectHit makeHit(const BodyPosition& x, const BodyPosition& y, const AspectDef& def) {
  return AspectHit{x.key,
                   y.key,
                   x.glyph,
                   y.glyph,
                   def.key,
                   def.symbol,
                   std::fabs(angularSeparation(x.longitude, y.longitude) - def.deg),
                   def.color};
}
}  // namespace

std::vector<AspectHit> crossAspects(const std::vector<BodyPosition>& listA, const std::vector<BodyPosition>& listB,
                                    const OrbSettings* settings) {
  std::vector<AspectHit> hits;
  for (const auto& x : listA) {
    for (const auto& y : listB) {
      if (const AspectDef* def = matchAspect(x.longitude, y.longitude, settings)) hits.push_back(makeHit(x, y, *def));
    }
  }
  // Equal orbs keep the loop order: A's bodies first, then B's.
  std::stable_sort(hits.begin(), hits.end(), [](const AspectHit& l, const AspectHit& r) { return l.orb < r.orb; });
  return hits;
}

std::vector<AspectHit> aspectsWithin(const std::vector<BodyPosition>& planets, const OrbSettings* settings) {
  std::vector<AspectHit> hits;
  for (std::size_t i = 0; i < planets.size(); ++i) {
    // Starting at i + 1 visits each unordered pair once, with the earlier body as a.
    for (std::size_t j = i + 1; j < planets.size(); ++j) {
      if (const AspectDef* def = matchAspect(planets[i].longitude, planets[j].longitude, settings)) {
        hits.push_back(makeHit(planets[i], planets[j], *def));
      }
    }
  }
  return hits;
}

AspectGrid aspectGrid(const std::vector<BodyPosition>& planets, const OrbSettings* settings) {
  // The diagonal and upper triangle stay empty, because the loop below only fills j < i.
  AspectGrid grid(planets.size(), std::vector<std::optional<GridCell>>(planets.size()));
  for (std::size_t i = 0; i < planets.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (const AspectDef* def = matchAspect(planets[i].longitude, planets[j].longitude, settings)) {
        grid[i][j] = GridCell{def->key, def->symbol, def->color,
                              std::fabs(angularSeparation(planets[i].longitude, planets[j].longitude) - def->deg)};
      }
    }
  }
  return grid;
}

}  // namespace orbisk::chart
