// Declinations of the ten bodies, out-of-bounds bodies, and parallels/contraparallels.
#pragma once

#include <string>
#include <vector>

#include "chart/instant.h"

namespace orbisk::chart {

struct Declination {
  std::string key, glyph;
  double dec = 0;  // degrees
  bool outOfBounds = false;
};

struct DeclinationAspect {
  std::string a, b, aGlyph, bGlyph;
  std::string kind;  // "parallel" or "contraparallel"
  double orb = 0;
};

// Always from the astronomy layer (the tables carry no latitudes precise enough), in
// BODIES order; out of bounds beyond the true obliquity of the date.
std::vector<Declination> bodyDeclinations(Instant t);
// Pairs within `orb` of the same (parallel) or the mirrored (contraparallel) declination,
// closest first.
std::vector<DeclinationAspect> declinationAspects(const std::vector<Declination>& decs, double orb = 1);
// "+23°26'", "−0°30'" (U+2212 for the minus).
std::string formatDeclination(double dec);

}  // namespace orbisk::chart
