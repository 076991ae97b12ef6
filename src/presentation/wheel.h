// The chart wheel as a self-contained SVG document: the same text is shown on screen and
// placed into the chart report.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "chart/aspects.h"
#include "chart/chart.h"
#include "chart/chart_extras.h"
#include "chart/chart_view.h"

namespace orbisk::presentation {

struct WheelOptions {
  double size = 620;
  std::vector<chart::BodyPosition> transits;         // the outer ring; empty draws a single wheel
  std::string idPrefix = "cw";                       // keeps element ids unique when several wheels share a page
  std::optional<chart::OrbSettings> aspectSettings;  // none: every aspect with its default orb
  std::vector<chart::ChartExtra> extras;
  std::string title;  // empty: "Bi-wheel chart" or "Natal chart wheel"
  // False for a chart seen from no place on Earth (heliocentric): its angles are zeros that
  // must not show as an Ascendant and a Midheaven, and no house is angular.
  bool angles = true;
};

// Whether a view's chart has angles to show: every view but the heliocentric one.
bool viewHasAngles(const chart::ChartView& view);

// Pushes angles (degrees) apart until neighbours are at least minSeparation apart, across
// 0/360 too; at most 80 passes. The result is in the input order, each in [0, 360).
std::vector<double> spreadGlyphs(const std::vector<double>& angles, double minSeparation);

std::string renderChartWheel(const chart::Chart& chart, const WheelOptions& options = {});

}  // namespace orbisk::presentation
