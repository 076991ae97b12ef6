// The aspect table, the user's orb settings and the aspects between longitudes.
// The settings panel's orb editor uses ASPECT_DEFS, defaultOrbSettings and the editor
// operations below.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/bodies.h"

namespace orbisk::chart {

struct AspectDef {
  const char* key;
  double deg;  // exact angle
  double orb;  // default orb
  const char* color;
  bool major;
  const char* symbol;
  const char* label;  // English; the UI shows the string table's aspConjunction ... aspQuincunx
};

// Table order is also the tie-break order of matching.
inline constexpr std::array<AspectDef, 10> ASPECT_DEFS = {{
    {"conjunction", 0, 8, "#C99A75", true, "☌", "Conjunction"},
    {"sextile", 60, 5, "#4A5C50", true, "⚹", "Sextile"},
    {"square", 90, 6, "#C0573E", true, "□", "Square"},
    {"trine", 120, 7, "#4A5C50", true, "△", "Trine"},
    {"opposition", 180, 8, "#C0573E", true, "☍", "Opposition"},
    {"semisextile", 30, 2, "#4A5C50", false, "⚺", "Semisextile"},
    {"semisquare", 45, 2, "#C0573E", false, "∠", "Semisquare"},
    {"quintile", 72, 2, "#C99A75", false, "Q", "Quintile"},
    {"sesquiquadrate", 135, 2, "#C0573E", false, "⚼", "Sesquiquadrate"},
    {"quincunx", 150, 3, "#5C6460", false, "⚻", "Quincunx"},
}};

// One user entry. An entry whose `enabled` is missing or false is disabled; without `orb`
// the table's default orb applies.
struct OrbEntry {
  std::optional<double> orb;
  bool enabled = false;
};
using OrbSettings = std::map<std::string, OrbEntry, std::less<>>;

// Every key with its default orb; the five major aspects on, the five minor ones off.
OrbSettings defaultOrbSettings();

// The stored preference text laid over the defaults entry by entry (a stored entry replaces
// the default one as a whole; a null entry is removed, which makes that aspect enabled with
// its default orb). Text that does not parse gives the defaults.
OrbSettings orbSettingsFromJson(std::string_view text);
std::string orbSettingsToJson(const OrbSettings& settings);

// Orb editor: merge {enabled} / {orb clamped to [0, 15], not-a-number as 0} into an entry.
void setAspectEnabled(OrbSettings& settings, std::string_view key, bool enabled);
void setAspectOrb(OrbSettings& settings, std::string_view key, double orb);

// Separation in [0, 180].
double angularSeparation(double a, double b);

// The first row of ASPECT_DEFS within its allowed orb (inclusive). Without settings
// (nullptr) every row is enabled with its default orb, minor aspects included.
const AspectDef* matchAspect(double lonA, double lonB, const OrbSettings* settings);

struct AspectHit {
  std::string a, b;
  std::string aGlyph, bGlyph;
  std::string aspect;
  std::string symbol;
  double orb = 0;  // |separation - exact angle|
  std::string color;
};

// Every pair (x of A, y of B) that forms an aspect, sorted by orb (stable).
std::vector<AspectHit> crossAspects(const std::vector<BodyPosition>& listA, const std::vector<BodyPosition>& listB,
                                    const OrbSettings* settings);
// Pairs i < j within one list in list order, unsorted (wheel lines, prompt lists).
std::vector<AspectHit> aspectsWithin(const std::vector<BodyPosition>& planets, const OrbSettings* settings);

struct GridCell {
  std::string aspect;
  std::string symbol;
  std::string color;
  double orb = 0;
};
// n x n; only cells with column < row can be filled.
using AspectGrid = std::vector<std::vector<std::optional<GridCell>>>;
AspectGrid aspectGrid(const std::vector<BodyPosition>& planets, const OrbSettings* settings);

}  // namespace orbisk::chart
