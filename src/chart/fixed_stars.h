// Thirty bright fixed stars at a chart's date, and their conjunctions with the chart's
// bodies and angles.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "chart/instant.h"

namespace orbisk::chart {

struct FixedStar {
  const char* name;
  double ra;   // J2000, degrees
  double dec;  // J2000, degrees
  double mag;
};
extern const std::array<FixedStar, 30> FIXED_STARS;

struct StarPosition {
  std::string name;
  double lon = 0;
  int sign = 0;
  double degInSign = 0;
  double mag = 0;
};

struct StarConjunction {
  std::string body;  // planet key, "ASC" or "MC"
  std::string bodyGlyph;
  std::string star;
  double orb = 0;
};

// The astronomy layer has eight star slots: the stars go through them in batches of
// 8, 8, 8 and 6, each batch defined and evaluated before the next redefines the slots.
std::vector<StarPosition> fixedStarPositions(Instant t);
// Each planet, then the Ascendant and the MC, against each star; orb <= `orb`, closest first.
std::vector<StarConjunction> starConjunctions(const Chart& chart, const std::vector<StarPosition>& stars,
                                              double orb = 1);

}  // namespace orbisk::chart
