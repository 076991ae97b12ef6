// Derived points and traditional analyses of a chart: sign rulers and essential
// dignities, sect, the Part of Fortune, the mean lunar nodes and Black Moon Lilith, the
// element/modality/polarity balance, the Jones chart shape and planetary midpoints.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chart/bodies.h"
#include "chart/instant.h"

namespace orbisk::chart {

// Traditional ruler of each sign, Aries .. Pisces.
inline constexpr std::array<const char*, 12> SIGN_RULERS = {"Mars",  "Venus", "Mercury", "Moon",   "Sun",    "Mercury",
                                                            "Venus", "Mars",  "Jupiter", "Saturn", "Saturn", "Jupiter"};

struct Dignities {
  const char* body;
  std::vector<int> domiciles;
  std::optional<int> exaltation;  // Uranus, Neptune and Pluto have none
};
const std::vector<Dignities>& dignityTable();

// "domicile", "exaltation", "detriment", "fall", or none (also for keys not in the table).
std::optional<std::string> essentialDignity(std::string_view bodyKey, int sign);

struct Sect {
  bool diurnal = false;
  std::string sectLight;  // "Sun" or "Moon"
};
// Diurnal when the Sun is on the same side of the horizon axis as the MC.
Sect chartSect(double sun, double ascendant, double mc);
double partOfFortune(double ascendant, double sun, double moon, bool diurnal);

double meanNorthNode(Instant t);
double meanLilith(Instant t);  // the mean lunar apogee

struct PointInfo {
  const char* key;
  const char* glyph;
  const char* name;  // English, as in prompts and the wheel's extras
};
inline constexpr std::array<PointInfo, 4> POINTS = {{
    {"fortune", "⊗", "Part of Fortune"},
    {"northNode", "☊", "North Node"},
    {"southNode", "☋", "South Node"},
    {"lilith", "⚸", "Black Moon Lilith"},
}};

struct Balance {
  std::array<int, 4> elements{};    // Fire, Earth, Air, Water
  std::array<int, 3> modalities{};  // Cardinal, Fixed, Mutable
  std::array<int, 2> polarities{};  // Positive, Negative
};
Balance elementBalance(std::span<const BodyPosition> planets);

struct ChartShape {
  std::string kind;                   // bundle, bowl, bucket, locomotive, seesaw, splash, splay
  std::optional<std::string> handle;  // bucket only: the body between the two largest gaps
};
ChartShape chartShape(std::span<const BodyPosition> planets);
// "Bundle", "Bowl", ... for a shape kind.
std::string shapeLabel(std::string_view kind);

// The midpoint on the shorter arc.
double midpointLongitude(double a, double b);

struct Midpoint {
  std::string aKey, bKey, aGlyph, bGlyph;
  double longitude = 0;
  int sign = 0;
  double degInSign = 0;
};
// Every pair i < j, sorted by longitude.
std::vector<Midpoint> planetMidpoints(std::span<const BodyPosition> planets);

}  // namespace orbisk::chart
