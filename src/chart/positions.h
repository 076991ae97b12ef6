// Body positions at an instant: the tables inside 1900-2100, the astronomy layer elsewhere.
#pragma once

#include <array>

#include "chart/astro.h"
#include "chart/bodies.h"
#include "chart/instant.h"

namespace orbisk::chart {

// Apparent geocentric tropical longitude from the astronomy layer, [0, 360). Shared by
// the chart engine and the transit scanner.
double tropicalLongitude(astro::Body body, Instant t);

// The ten BODIES in order.
std::array<BodyPosition, 10> computePlanets(Instant t);

}  // namespace orbisk::chart
