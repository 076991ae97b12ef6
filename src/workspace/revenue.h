// The practice's money figures from the in-memory practice: the year's revenue per
// currency, the monthly series and its chart, and the practice health against the
// monthly target. Amounts are never converted between currencies.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "workspace/practice.h"

namespace orbisk::workspace {

// The year's revenue per currency symbol (sessions not drawn from a package, then package
// prices), in the order the currencies first appear: sessions newest first, then packages.
// A package adds its currency even when its price is 0.
std::vector<std::pair<std::string, double>> yearRevenueByCurrency(const PracticeData& practice, int year);

struct MonthRevenue {
  std::string label;            // the first three letters of the month's name
  std::vector<double> amounts;  // one per currency of the series, in its order
  double total = 0;
};
struct RevenueSeries {
  std::vector<std::string> currencies;
  std::vector<MonthRevenue> data;  // January .. December
};
RevenueSeries monthlyRevenueSeries(const PracticeData& practice, int year, const std::string& language);
nlohmann::json toJson(const RevenueSeries& series);

// The chart of the series (view box 720 x 300): bars per currency, dashed trend lines,
// grid values in the digit grouping of `localeTag`. Each month's bars are a group with
// `data-month`, and an invisible hit area per month carries the same attribute, so the
// page can dim the other months and show its tooltip. Empty text when no month has revenue.
std::string revenueChartSvg(const RevenueSeries& series, const std::string& localeTag);

// The chart's scale top for the largest amount: 1234 → 2000, 999 → 1000.
double chartTop(double largest);

// The colour of the k-th currency of a series.
const char* currencyColour(std::size_t k);

struct PracticeHealth {
  std::string currency;
  double target = 0, monthRevenue = 0, pct = 0, remaining = 0, avgSessionValue = 0;
  long long sessionsToGoal = 0;
  int dormantCount = 0;
  double dormantAtRisk = 0;
  std::vector<std::string> dormantNames;  // name order
};
// Against `targetAmount` in `targetCurrency` ("" counts as "$") for the UTC month of
// `nowMs`; active clients whose latest session (appointments included) lies more than
// `dormantDays` days before `nowMs` are dormant.
PracticeHealth practiceHealth(const PracticeData& practice, long long targetAmount, const std::string& targetCurrency,
                              std::int64_t nowMs, int dormantDays = 120);
nlohmann::json toJson(const PracticeHealth& health, const std::string& localeTag);

}  // namespace orbisk::workspace
