// Aspect configurations (chart patterns) within one chart.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/aspects.h"
#include "chart/bodies.h"

namespace orbisk::chart {

struct ChartPattern {
  std::string kind;
  std::vector<std::string> bodies;
  std::optional<std::string> apex;  // t-square, thors-hammer, kite, yod
  std::optional<int> element;       // 0 Fire, 1 Earth, 2 Air, 3 Water; grand-trine and kite
  std::optional<int> sign;          // stellium
};

struct PatternKind {
  const char* kind;
  const char* label;
};
// Listing order of the kinds.
inline constexpr std::array<PatternKind, 10> PATTERN_ORDER = {{
    {"grand-cross", "Grand Cross"},
    {"grand-quintile", "Grand Quintile"},
    {"t-square", "T-Square"},
    {"thors-hammer", "Thor's Hammer"},
    {"grand-trine", "Grand Trine"},
    {"kite", "Kite"},
    {"mystic-rectangle", "Mystic Rectangle"},
    {"cradle", "Cradle"},
    {"yod", "Yod"},
    {"stellium", "Stellium"},
}};

std::vector<ChartPattern> findPatterns(const std::vector<BodyPosition>& planets,
                                       const OrbSettings& settings = defaultOrbSettings());

}  // namespace orbisk::chart
