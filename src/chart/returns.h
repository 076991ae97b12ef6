// Instants of the timing techniques: solar and lunar returns, the secondary progression,
// solar-arc directions and the transit chart's moment.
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
// One day after birth for each tropical year lived.
Instant progressedInstant(Instant birth, Instant at);
// The natal planets advanced by the progressed Sun's arc.
std::vector<BodyPosition> solarArcPositions(const std::vector<BodyPosition>& natal, Instant birth, Instant now);
// The transit chart's moment: 12:00 UTC of a date text (YYYY-MM-DD...), or now without one.
std::optional<Instant> transitInstant(const std::optional<std::string>& date, Instant now);

}  // namespace orbisk::chart
