// The data lines of the chart-analysis panels: what each panel hands to its Interpret
// action (and what the page shows as the panel's plain text).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "chart/bodies.h"
#include "chart/chart_extras.h"
#include "chart/declinations.h"
#include "chart/fixed_stars.h"
#include "chart/houses.h"
#include "chart/minor_bodies.h"
#include "chart/points.h"
#include "chart/releasing.h"

namespace orbisk::presentation {

std::vector<std::string> sectLines(const chart::Sect& sect);
std::vector<std::string> balanceLines(const chart::Balance& balance);
std::vector<std::string> shapeLines(const chart::ChartShape& shape);
// The four points among `extras` (minor bodies are skipped), with their houses.
std::vector<std::string> pointLines(const std::vector<chart::ChartExtra>& extras, const chart::Cusps& cusps);
std::vector<std::string> declinationLines(const std::vector<chart::Declination>& decs,
                                          const std::vector<chart::DeclinationAspect>& aspects);
std::vector<std::string> fixedStarLines(const std::vector<chart::StarConjunction>& conjunctions);
std::vector<std::string> asteroidLines(const std::vector<chart::MinorBodyPosition>& bodies);
std::vector<std::string> midpointLines(const std::vector<chart::Midpoint>& midpoints);
// Planets without a dignity give no line.
std::vector<std::string> dignityLines(std::span<const chart::BodyPosition> planets);
// The data lines of the releasing panel's Interpret action.
std::vector<std::string> releasingLines(const chart::ZodiacalReleasing& zr);

// "0.3" — orbs are shown with one decimal.
std::string oneDecimal(double x);

}  // namespace orbisk::presentation
