// Package figures and the draw-down choice, from package rows and used counts alone.
#include <gtest/gtest.h>

#include "workspace/next_window.h"
#include "workspace/packages.h"

namespace orbisk::workspace {
namespace {

Json package(const std::string& id, const std::string& purchased, Json total) {
  return {{"id", id}, {"purchased_at", purchased}, {"total_sessions", total}};
}

TEST(BaseTenInteger, ReadsTheLeadingWholeNumber) {
  const std::pair<const char*, std::optional<long long>> cases[] = {
      {"120", 120},
      {"12.9", 12},
      {" 7 sessions", 7},
      {"-3", -3},
      {"+4", 4},
      {"0", 0},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {".5", std::nullopt},
      {"- 3", std::nullopt},
      {"99999999999", std::nullopt},  // beyond the database's integer column
      // The column's ends; it holds one more below zero than above.
      {"2147483647", 2147483647},
      {"-2147483648", -2147483648LL},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parseBaseTenInteger(text), expected) << text;

  // Too large for the column is told apart from "not a number" (which reads as 0).
  for (const char* text : {"99999999999", " -99999999999", "3000000000.5", "-2147483649"})
    EXPECT_TRUE(integerOutOfRange(text)) << text;
  for (const char* text : {"", "abc", "120", "- 99999999999", "x99999999999", "-2147483648"})
    EXPECT_FALSE(integerOutOfRange(text)) << text;
}

TEST(PackageFigures, RemainingCompleteAndBar) {
  struct Case {
    Json total;
    long long used;
    long long remaining;
    bool complete;
    double percent;
  };
  const Case cases[] = {
      {3, 2, 1, false, 200.0 / 3}, {3, 3, 0, true, 100},
      {5, 7, 0, true, 100},  // more linked than sold (restored data): never below 0, bar full
      {0, 0, 0, true, 0},          {"4", 1, 3, false, 25},  // totals may arrive as text
      {nullptr, 0, 0, true, 0},
  };
  for (const auto& c : cases) {
    ClientPackages p;
    p.packages.push_back(package("p", "2026-01-01", c.total));
    p.usedCounts["p"] = c.used;
    const Json card = packageCards(p)[0];
    EXPECT_EQ(packageRemaining(p.packages[0], c.used), c.remaining) << c.total;
    EXPECT_EQ(card["remaining"], c.remaining) << c.total;
    EXPECT_EQ(card["used"], c.used);
    EXPECT_EQ(card["complete"], c.complete) << c.total;
    EXPECT_DOUBLE_EQ(card["progressPercent"].get<double>(), c.percent) << c.total;
  }
}

TEST(PackageDrawDown, EarliestPurchaseWithSessionsLeft) {
  ClientPackages p;
  p.packages = {package("march", "2026-03-01", 2), package("feb", "2026-02-01", 1)};
  EXPECT_EQ(packageToDrawFrom(p), "feb");  // purchase date wins over list order
  p.usedCounts["feb"] = 1;
  EXPECT_EQ(packageToDrawFrom(p), "march");
  p.usedCounts["march"] = 2;
  EXPECT_EQ(packageToDrawFrom(p), std::nullopt);

  ClientPackages tie;
  tie.packages = {package("first", "2026-02-01", 1), package("second", "2026-02-01", 1)};
  EXPECT_EQ(packageToDrawFrom(tie), "first");  // same day: the one loaded first
}

TEST(NextIdealWindow, NearestComingDateOfThisClient) {
  const std::int64_t now = *daysSinceEpoch("2026-03-10") * 86'400'000 + 3'600'000;  // 10 March, 01:00 UTC
  const Json alerts = {
      {{"client_id", "c1"}, {"target_date", "2026-03-10"}},  // began before now: past
      {{"client_id", "c1"}, {"target_date", "2026-05-02"}}, {{"client_id", "c1"}, {"target_date", "2026-03-11"}},
      {{"client_id", "c2"}, {"target_date", "2026-03-10"}}, {{"client_id", "c1"}, {"target_date", "not a date"}},
  };
  EXPECT_EQ(nextIdealWindow(alerts, "c1", now), "2026-03-11");
  EXPECT_EQ(nextIdealWindow(alerts, "c2", now), std::nullopt);
  EXPECT_EQ(nextIdealWindow(alerts, "c1", *daysSinceEpoch("2026-03-10") * 86'400'000), "2026-03-10");
  EXPECT_EQ(nextIdealWindow(Json::array(), "c1", now), std::nullopt);
}

}  // namespace
}  // namespace orbisk::workspace
