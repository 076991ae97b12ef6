// Body positions at an instant: the tables inside 1900-2100 except their first and last
// day, the astronomy layer elsewhere.
#pragma once

#include <array>

#include "chart/astro.h"
#include "chart/bodies.h"
#include "chart/instant.h"

namespace orbisk::chart {

// Apparent geocentric tropical longitude from the astronomy layer, [0, 360). Shared by
// the chart engine and the transit scanner.
double tropicalLongitude(astro::Body body, Instant t);

// How the retrograde flag (the sign of the library's net motion from t - 12 h to t + 12 h)
// is obtained. The tables follow the library to within a few arcseconds, so wherever they
// show a net daily motion beyond RETRO_TABLE_MARGIN_DEG the library's sign is certain and
// its two evaluations are skipped; nearer a station, and in the first and last day of the
// tables, the library decides. Both give the
// same flags (the accuracy harness checks the tables' error against the margin).
enum class RetroProbe { SkipWhenTablesDecide, AlwaysLibrary };
inline constexpr double RETRO_TABLE_MARGIN_DEG = 0.01;

// The ten BODIES in order.
std::array<BodyPosition, 10> computePlanets(Instant t, RetroProbe probe = RetroProbe::SkipWhenTablesDecide);

}  // namespace orbisk::chart
