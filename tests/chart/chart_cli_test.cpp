#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "chart/command_run.h"

#include "chart/chart_cli.h"

namespace orbisk::chart {
namespace {

using testing_support::CommandRun;
CommandRun run(const std::vector<std::string>& args) { return testing_support::runCapturing(runChartCommand, args); }

TEST(ChartCommand, PrintsTheChartRecord) {
  const CommandRun r = run({"--date", "1990-05-17", "--time", "14:30", "--tz", "Europe/Istanbul", "--lat", "41.01",
                            "--lon", "28.97", "--system", "koch", "--aspects"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto j = nlohmann::ordered_json::parse(r.out);
  EXPECT_EQ(j["birthUtc"], "1990-05-17T11:30:00.000Z");
  EXPECT_EQ(j["houseSystem"], "koch");
  EXPECT_EQ(j["cusps"].size(), 12u);
  EXPECT_EQ(j["planets"].size(), 10u);
  EXPECT_EQ(j["planets"][0]["key"], "Sun");
  std::vector<std::string> order;
  for (const auto& [key, value] : j.items()) order.push_back(key);
  EXPECT_EQ(order, (std::vector<std::string>{"birthUtc", "latitude", "longitude", "angles", "planets", "houseSystem",
                                             "cusps", "aspects", "patterns"}));
}

TEST(ChartCommand, BadInputIsReportedNotCrashed) {
  const std::vector<std::vector<std::string>> bad = {
      {"--date", "not-a-date", "--lat", "1", "--lon", "2"},
      {"--date", "1990-02-29", "--lat", "1", "--lon", "2"},
      {"--date", "1990-13-01", "--lat", "1", "--lon", "2"},
      {"--date", "1990-01-01", "--time", "24:00", "--lat", "1", "--lon", "2"},
      {"--date", "1990-01-01", "--time", "noon", "--lat", "1", "--lon", "2"},
      {"--date", "2000-01-01", "--lat", "nan", "--lon", "2"},
      {"--date", "2000-01-01", "--lat", "91", "--lon", "2"},
      {"--date", "2000-01-01", "--lat", "1"},
      {"--date", "2000-01-01", "--lat", "1", "--lon", "2", "--system", "campanus"},
      {"--date", "2000-01-01", "--lat", "x", "--lon", "2"},
      {"--bogus"},
      {"--date"},
  };
  for (const auto& args : bad) {
    const CommandRun r = run(args);
    EXPECT_EQ(r.code, 2) << args[0];
    EXPECT_NE(r.err.find("orbisk chart:"), std::string::npos);
    EXPECT_TRUE(r.out.empty());
  }
  const CommandRun seconds = run({"--date", "2000-02-29", "--time", "23:59:59", "--lat", "1", "--lon", "2"});
  ASSERT_EQ(seconds.code, 0);
  // The seconds count: not dropped without a word.
  EXPECT_EQ(nlohmann::json::parse(seconds.out)["birthUtc"], "2000-02-29T23:59:59.000Z");
  const CommandRun pole = run({"--date", "2000-01-01", "--lat", "90", "--lon", "0"});
  ASSERT_EQ(pole.code, 0);
  EXPECT_EQ(nlohmann::json::parse(pole.out)["houseSystem"], "whole-sign");
}

}  // namespace
}  // namespace orbisk::chart
