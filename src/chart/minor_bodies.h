// Chiron and four asteroids, from the embedded minor-body tables only: outside the
// tables' years (1900-2100) a body is simply missing.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "chart/instant.h"

namespace orbisk::chart {

struct MinorBodyInfo {
  const char* key;
  const char* glyph;
};
inline constexpr std::array<MinorBodyInfo, 5> MINOR_BODIES = {{
    {"Chiron", "⚷"},
    {"Ceres", "⚳"},
    {"Pallas", "⚴"},
    {"Juno", "⚵"},
    {"Vesta", "⚶"},
}};

struct MinorBodyPosition {
  std::string key, glyph;
  double lon = 0;
  int sign = 0;
  double degInSign = 0;
  bool retro = false;
};

std::vector<MinorBodyPosition> minorBodyPositions(Instant t);

}  // namespace orbisk::chart
