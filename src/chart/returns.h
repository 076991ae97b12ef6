// Instants of the timing techniques: solar and lunar returns, the secondary progression,
// solar-arc directions and the transit chart's moment; and the exact crossing the returns
// are measured against.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "chart/bodies.h"
#include "chart/instant.h"

namespace orbisk::chart {

// The Sun's return to its natal longitude in `year`, starting from the birthday's month,
// day, hour and minute (29 February rolls to 1 March in a common year).
Instant solarReturnInstant(Instant birth, double natalSun, int year);
// The next return of the Moon to its natal longitude: never more than a second before now.
Instant lunarReturnInstant(double natalMoon, Instant now);
// The first whole millisecond in (lo, hi] at which the body's longitude has passed
// `target`, by halving whole milliseconds: the exact crossing as the astronomy layer sees
// it. The longitude must cross `target` once, forwards or backwards, between lo and hi.
Instant exactCrossing(astro::Body body, double target, Instant lo, Instant hi);
// One day after birth for each tropical year lived.
Instant progressedInstant(Instant birth, Instant at);
// The natal planets advanced by the progressed Sun's arc.
std::vector<BodyPosition> solarArcPositions(const std::vector<BodyPosition>& natal, Instant birth, Instant now);
// The transit chart's moment: 12:00 UTC of a date text (YYYY-MM-DD...), or now without one.
std::optional<Instant> transitInstant(const std::optional<std::string>& date, Instant now);

}  // namespace orbisk::chart
