// Money arithmetic shared by the revenue figures: rounding to cents, the revenue one
// session brings, and the dashboard's annual revenue text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace orbisk::store {

using Json = nlohmann::json;

// Adds the double epsilon, rounds to the nearest cent with halves going up; a value
// that is not finite gives 0.
double roundToCents(double x);

// 0 for a session drawn from a package (the package's price counts instead), else its
// fee as a number (0 when missing or not a number).
double sessionRevenue(const Json& session);

// The amount with the digit grouping of `localeTag` (ICU tag, e.g. "en-US", "de-DE").
std::string formatGrouped(double amount, const std::string& localeTag);

// The locale whose digit grouping money figures use: LC_ALL, LC_NUMERIC or LANG, with
// "en-US" for the C/POSIX locale.
std::string systemNumberLocale();

// Sums per currency symbol, in the order the currencies first appeared, and their text:
// symbol + grouped sum, joined with " + "; with none, `formCurrency` followed by "0".
class CurrencySums {
 public:
  void add(const std::string& currency, double amount);  // an empty symbol counts as "$"
  std::string text(const std::string& formCurrency, const std::string& localeTag) const;

 private:
  std::vector<std::pair<std::string, double>> sums_;
};

// Per-currency revenue of `currentYear`: session fees (sessions in the given order) and
// package prices, each currency as symbol + grouped sum, joined with " + " in the order
// the currencies first appeared. With none: `formCurrency` followed by "0".
std::string annualRevenueText(const Json& sessions, const Json& packages, int currentYear,
                              const std::string& formCurrency, const std::string& localeTag);

}  // namespace orbisk::store
