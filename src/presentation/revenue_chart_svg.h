// The revenue chart of a year: one group of bars per month, one bar and one dashed trend
// line per currency, over a grid of five values.
#pragma once

#include <string>
#include <vector>

namespace orbisk::presentation {

struct RevenueChartTick {
  double value = 0;  // where the grid line is drawn
  std::string text;  // the value as shown, in the UI's digit grouping
};

struct RevenueChartMonth {
  std::string label;
  std::vector<double> amounts;  // one per currency, in the chart's currency order
};

struct RevenueChart {
  double top = 1;                         // the amount at the plot's top
  std::vector<RevenueChartTick> ticks;    // bottom to top
  std::vector<RevenueChartMonth> months;  // January .. December
  std::size_t currencies = 0;
};

// The chart (view box 720 x 300). Each month's bars are a group with `data-month`, and an
// invisible hit area per month carries the same attribute, so the page can dim the other
// months and show its tooltip.
std::string revenueChartSvg(const RevenueChart& chart);

// The colour of the k-th currency (the page's legend uses the same).
const char* revenueColour(std::size_t k);

}  // namespace orbisk::presentation
