// Zodiacal releasing from the Lot of Spirit: chapters (level 1) and sub-periods (level 2).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "chart/instant.h"

namespace orbisk::chart {

// Years of each sign's period, Aries .. Pisces.
inline constexpr std::array<int, 12> RELEASING_YEARS = {15, 8, 20, 25, 19, 20, 8, 15, 12, 27, 30, 12};

struct ReleasingPeriod {
  int level = 1;
  int sign = 0;
  std::string ruler;
  Instant startMs = 0;
  Instant endMs = 0;
  bool lb = false;    // loosing of the bond: the first period after a full round of the zodiac
  bool peak = false;  // angular to the Lot of Fortune
};

// Periods from `startSign` between start and end, each RELEASING_YEARS x `unitDays` long
// (at most 4,000); after a full round the release jumps to the sign opposite the anchor.
std::vector<ReleasingPeriod> releasingPeriods(int level, int startSign, Instant start, Instant end, int unitDays,
                                              int fortuneSign);

struct ZodiacalReleasing {
  int spiritSign = 0;
  int fortuneSign = 0;
  bool diurnal = false;
  std::vector<ReleasingPeriod> l1;
  ReleasingPeriod currentL1;
  std::vector<ReleasingPeriod> l2;
  std::optional<ReleasingPeriod> currentL2;
};

// None when no level-1 period holds `now` (before birth, or beyond `years`).
std::optional<ZodiacalReleasing> zodiacalReleasing(double ascendant, double sun, double moon, bool diurnal,
                                                   Instant birth, Instant now, int years = 120);

}  // namespace orbisk::chart
