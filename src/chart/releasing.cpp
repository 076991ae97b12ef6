/*
 * Builds zodiacal-releasing periods by walking forward through the signs from a start sign; each
 * period lasts its RELEASING_YEARS entry times a unit of days. zodiacalReleasing lays out level 1
 * from the Spirit sign with 360-day units, finds the period that holds now, and splits that period
 * into level-2 periods with 30-day units.
 */
#include "chart/releasing.h"

#include <algorithm>

#include "chart/points.h"
#include "chart/zodiac.h"

namespace orbisk::chart {

namespace {
constexpr std::size_t MAX_PERIODS = 4000;

// Periods are half-open, [start, end).
std::optional<ReleasingPeriod> holding(const std::vector<ReleasingPeriod>& periods, Instant now) {
  for (const ReleasingPeriod& p : periods)
    if (p.startMs <= now && now < p.endMs) return p;
  return std::nullopt;
}
}  // namespace

std::vector<ReleasingPeriod> releasingPeriods(int level, int startSign, Instant start, Instant end, int unitDays,
                                              int fortuneSign) {
  std::vector<ReleasingPeriod> out;
  Instant cursor = start;
  int sign = startSign, anchor = startSign;
  bool lb = false;
  // The loop stops when less than a second remains or MAX_PERIODS is reached. The last period is
  // clipped to end.
  while (cursor < end - 1000 && out.size() < MAX_PERIODS) {
    const Instant next =
        cursor + static_cast<Instant>(RELEASING_YEARS[static_cast<std::size_t>(sign)]) * unitDays * DAY_MS;
    // Adding 12 keeps the result in 0..11 when sign is less than fortuneSign. For sign 2 and
    // Fortune 5 the result is 9, which is angular and therefore a peak.
    const int fromFortune = ((sign - fortuneSign) % 12 + 12) % 12;
    out.push_back({level, sign, SIGN_RULERS[static_cast<std::size_t>(sign)], cursor, std::min(next, end), lb,
                   fromFortune % 3 == 0});
    lb = false;
    cursor = next;
    int following = (sign + 1) % 12;
    // Reaching the anchor again means the walk has gone fully round the zodiac. It then jumps to
    // the opposite sign, that sign becomes the new anchor, and the next period is marked lb.
    if (following == anchor) {  // a full round: the loosing of the bond
      following = (anchor + 6) % 12;
      anchor = following;
      lb = true;
    }
    sign = following;
  }
  return out;
}

std::optional<ZodiacalReleasing> zodiacalReleasing(double ascendant, double sun, double moon, bool diurnal,
                                                   Instant birth, Instant now, int years) {
  ZodiacalReleasing z;
  z.diurnal = diurnal;
  // Spirit uses the Fortune formula with its two branches swapped.
  z.spiritSign = signOf(diurnal ? normalize360(ascendant + sun - moon) : normalize360(ascendant + moon - sun));
  z.fortuneSign = signOf(partOfFortune(ascendant, sun, moon, diurnal));
  // A year here is 365.25 days; the default 120 years covers about 43,830 days.
  const Instant span = static_cast<Instant>(years * 365.25 * static_cast<double>(DAY_MS));
  z.l1 = releasingPeriods(1, z.spiritSign, birth, birth + span, 360, z.fortuneSign);
  const auto current = holding(z.l1, now);
  if (!current) return std::nullopt;
  z.currentL1 = *current;
  z.l2 = releasingPeriods(2, current->sign, current->startMs, current->endMs, 30, z.fortuneSign);
  z.currentL2 = holding(z.l2, now);
  return z;
}

}  // namespace orbisk::chart
