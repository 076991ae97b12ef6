/*
 * Runs the chart command in the same process with standard output and error captured. A good run
 * prints one JSON chart record with a fixed key order. Bad input ends with code 2, a message on
 * standard error and nothing on standard output. A time that a clock change skipped or repeated is
 * marked in localTime and warned about in one line on standard error.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "chart/command_run.h"

#include "chart/chart_cli.h"

namespace orbisk::chart {
namespace {

using testing_support::CommandRun;
// Wraps runChartCommand in the capturing helper.
CommandRun run(const std::vector<std::string>& args) { return testing_support::runCapturing(runChartCommand, args); }

TEST(ChartCommand, PrintsTheChartRecord) {
  // 14:30 in Istanbul at +03:00 is 11:30 UTC, as the birthUtc check expects.
  const CommandRun r = run({"--date", "1990-05-17", "--time", "14:30", "--tz", "Europe/Istanbul", "--lat", "41.01",
                            "--lon", "28.97", "--system", "koch", "--aspects"});
  ASSERT_EQ(r.code, 0) << r.err;
  // ordered_json keeps the keys in the order they were printed, which the key-order check depends
  // on.
  const auto j = nlohmann::ordered_json::parse(r.out);
  EXPECT_EQ(j["birthUtc"], "1990-05-17T11:30:00.000Z");
  EXPECT_EQ(j["houseSystem"], "koch");
  EXPECT_EQ(j["cusps"].size(), 12u);
  EXPECT_EQ(j["planets"].size(), 10u);
  EXPECT_EQ(j["planets"][0]["key"], "Sun");
  std::vector<std::string> order;
  for (const auto& [key, value] : j.items()) order.push_back(key);
  EXPECT_EQ(order, (std::vector<std::string>{"birthUtc", "latitude", "longitude", "angles", "planets", "houseSystem",
                                             "cusps", "localTime", "aspects", "patterns"}));
  EXPECT_EQ(j["localTime"], (nlohmann::ordered_json{{"kind", "regular"}, {"offset", "+03:00"}}));
  EXPECT_TRUE(r.err.empty()) << r.err;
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
      // At the poles no Ascendant is defined; the client form's years end with 2999.
      {"--date", "2000-01-01", "--lat", "90", "--lon", "2"},
      {"--date", "2000-01-01", "--lat", "-90", "--lon", "2"},
      {"--date", "2000-01-01", "--lat", "1", "--lon", "181"},
      {"--date", "3000-01-01", "--lat", "1", "--lon", "2"},
      {"--date", "2000-01-01", "--offset", "+1:00", "--lat", "1", "--lon", "2"},
      {"--date", "2000-01-01", "--offset", "+19:00", "--lat", "1", "--lon", "2"},
      {"--date", "2000-01-01", "--lat", "1"},
      {"--date", "2000-01-01", "--lat", "1", "--lon", "2", "--system", "campanus"},
      {"--date", "2000-01-01", "--lat", "x", "--lon", "2"},
      {"--bogus"},
      {"--date"},
  };
  // Every case must fail in the same way: code 2, the command's prefix on standard error, and no
  // partial record on standard output.
  for (const auto& args : bad) {
    const CommandRun r = run(args);
    EXPECT_EQ(r.code, 2) << args[0];
    EXPECT_NE(r.err.find("orbisk chart:"), std::string::npos);
    EXPECT_TRUE(r.out.empty());
  }
  // 2000 is a leap year, so February 29 is valid, and the seconds must reach birthUtc.
  const CommandRun seconds = run({"--date", "2000-02-29", "--time", "23:59:59", "--lat", "1", "--lon", "2"});
  ASSERT_EQ(seconds.code, 0);
  // The seconds count: not dropped without a word.
  EXPECT_EQ(nlohmann::json::parse(seconds.out)["birthUtc"], "2000-02-29T23:59:59.000Z");
  // 2999 is the last year the command accepts, and its final day still charts.
  const CommandRun last = run({"--date", "2999-12-31", "--lat", "1", "--lon", "2"});
  EXPECT_EQ(last.code, 0) << last.err;
}

// A time the clocks skipped or repeated is said on standard error and in localTime; an
// offset given overrides the zone's rule.
TEST(ChartCommand, ClockChangesAndOffsets) {
  struct Case {
    // An empty offset means no --offset argument is passed.
    const char *date, *time, *offset;  // offset: none when empty
    const char *kind, *used, *birthUtc;
    bool warned;
  } cases[] = {
      {"2021-03-28", "02:30", "", "skipped", "+01:00", "2021-03-28T01:30:00.000Z", true},
      {"2021-03-28", "02:30", "+02:00", "skipped", "+02:00", "2021-03-28T00:30:00.000Z", true},
      {"2021-10-31", "02:30", "", "repeated", "+01:00", "2021-10-31T01:30:00.000Z", true},
      {"2021-10-31", "02:30", "+02:00", "repeated", "+02:00", "2021-10-31T00:30:00.000Z", true},
      {"2021-06-01", "02:30", "", "regular", "+02:00", "2021-06-01T00:30:00.000Z", false},
      // A town that kept another clock than its zone's law.
      {"2021-06-01", "02:30", "+01:00", "regular", "+01:00", "2021-06-01T01:30:00.000Z", false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--date",        c.date,  "--time", c.time,  "--tz",
                                     "Europe/Berlin", "--lat", "52.52",  "--lon", "13.4"};
    // An empty offset string has a zero first character, so no --offset is added.
    if (*c.offset) args.insert(args.end(), {"--offset", c.offset});
    const CommandRun r = run(args);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["localTime"]["kind"], c.kind) << c.date << " " << c.offset;
    EXPECT_EQ(j["localTime"]["offset"], c.used) << c.date << " " << c.offset;
    EXPECT_EQ(j["birthUtc"], c.birthUtc) << c.date << " " << c.offset;
    // A warning must appear exactly when the case expects one.
    EXPECT_EQ(r.err.find("warning:") != std::string::npos, c.warned) << r.err;
    if (c.warned) {
      // A single newline means the warning is one line and nothing else was written to standard
      // error.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
}

}  // namespace
}  // namespace orbisk::chart
