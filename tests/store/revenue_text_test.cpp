// Rounding to cents and the dashboard's annual revenue text (pure functions).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "store/revenue_text.h"

namespace orbisk::store {
namespace {

// roundToCents adds a small epsilon before rounding halves up, towards +infinity. 1.005 × 100 is
// 100.49999999999999, which rounds to 101 only after the nudge. -0.125 gives -12.5 cents and
// rounds up to -12, and -1.005 lands on -100 cents. Values already on a cent, like -2.5, stay
// unchanged.
TEST(RoundToCents, HalvesGoUpAfterTheEpsilonNudge) {
  struct Case {
    double in, out;
  };
  const std::vector<Case> cases = {
      {1.005, 1.01},    // 100.49999999999999 without the nudge
      {2.675, 2.68},    // likewise
      {-0.125, -0.12},  // towards +infinity, not away from zero
      {-1.005, -1.0},  {0.0049999, 0.0}, {1234.5678, 1234.57}, {-2.5, -2.5},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(roundToCents(c.in), c.out) << c.in;
  // Non-finite input gives 0 rather than spreading NaN or infinity into the sums.
  EXPECT_EQ(roundToCents(std::nan("")), 0);
  EXPECT_EQ(roundToCents(std::numeric_limits<double>::infinity()), 0);
}

// A session with a non-null package_id adds 0. A fee held as numeric text is read as a number, and
// unreadable, null or missing fees add 0.
TEST(SessionRevenue, PackageSessionsAndUnreadableFeesBringNothing) {
  const std::vector<std::pair<const char*, double>> cases = {
      {R"({"fee":150,"package_id":null})", 150},
      {R"({"fee":150,"package_id":"8a1c6a4e-0000-4000-8000-000000000000"})", 0},
      {R"({"fee":"95"})", 95},
      {R"({"fee":"ninety"})", 0},
      {R"({"fee":null})", 0},
      {R"({})", 0},
  };
  for (const auto& [row, want] : cases) EXPECT_EQ(sessionRevenue(Json::parse(row)), want) << row;
}

// package_id defaults to JSON null, which marks a session that is not drawn from a package.
Json session(const char* date, Json fee, Json currency, Json packageId = nullptr) {
  return {{"session_date", date}, {"fee", fee}, {"currency", currency}, {"package_id", packageId}};
}
Json package(const char* date, Json price, Json currency) {
  return {{"purchased_at", date}, {"price", price}, {"currency", currency}};
}

// Sessions, then packages, of the given year are summed per currency, in the order each currency
// first appears, and joined with " + ". Worked case: € 1200 + 34 = 1234, shown as "€1,234" in
// en-US; $300 + $100 = "$400"; and a package gives "£500". With nothing counted, the form's
// currency and 0 are shown.
TEST(AnnualRevenueText, SumsTheCurrentYearPerCurrencyInOrderOfAppearance) {
  struct Case {
    const char* what;
    Json sessions, packages;
    std::string formCurrency, locale, want;
  };
  const std::vector<Case> cases = {
      {"nothing at all: the form's currency and 0", Json::array(), Json::array(), "$", "en-US", "$0"},
      {"nothing, another form currency", Json::array(), Json::array(), "€", "en-US", "€0"},
      {"only other years", {session("2025-12-31", 100, "$")}, {package("2027-01-01", 300, "$")}, "$", "en-US", "$0"},
      {"sessions then packages, grouped digits",
       {session("2026-11-02", 1200, "€"), session("2026-03-04", 300, "$"), session("2026-01-05", 34, "€")},
       {package("2026-02-02", 500, "£"), package("2026-06-01", 100, "$")},
       "$",
       "en-US",
       "€1,234 + $400 + £500"},
      {"package-drawn sessions and zero fees add no currency",
       {session("2026-05-05", 120, "¥", "8a1c6a4e-0000-4000-8000-000000000000"), session("2026-05-06", 0, "₺")},
       Json::array(),
       "$",
       "en-US",
       "$0"},
      {"a free package still adds its currency",
       Json::array(),
       {package("2026-04-04", 0, "CHF")},
       "$",
       "en-US",
       "CHF0"},
      {"missing currency counts as $",
       {session("2026-07-07", 80, nullptr), session("2026-07-08", 20, "")},
       Json::array(),
       "€",
       "en-US",
       "$100"},
      {"fee stored as text", {session("2026-07-07", "1500", "$")}, Json::array(), "$", "en-US", "$1,500"},
      {"German grouping", {session("2026-07-07", 1234567, "€")}, Json::array(), "$", "de-DE", "€1.234.567"},
  };
  // The year is passed in explicitly, so the expected texts do not depend on today's date.
  for (const auto& c : cases)
    EXPECT_EQ(annualRevenueText(c.sessions, c.packages, 2026, c.formCurrency, c.locale), c.want) << c.what;
}

}  // namespace
}  // namespace orbisk::store
