/*
 * Checks the scan command end to end. It runs the command with fixed arguments through a capturing
 * helper and compares the JSON it prints with a direct call to findClientAspects on the same birth
 * and window. Malformed arguments must exit with code 2 and print the usage text to stderr.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "chart/command_run.h"

#include "chart/scan_cli.h"
#include "chart/timezone.h"
#include "chart/transit_scan.h"

namespace orbisk::chart {
namespace {

using testing_support::CommandRun;
// Each test gets the exit code, stdout and stderr of one command call from this wrapper.
CommandRun run(const std::vector<std::string>& args) { return testing_support::runCapturing(runScanCommand, args); }

TEST(ScanCommand, PrintsTheTransitsOfTheWindowAroundNow) {
  const CommandRun r =
      run({"--date", "1985-05-17", "--time", "16:20", "--tz", "Europe/Paris", "--now", "2026-03-01T10:00:00Z"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  const Instant now = *parseIsoUtc("2026-03-01T10:00:00.000Z");
  // The expected list is rebuilt from the same inputs: natal longitudes of the Paris birth, and a
  // table that starts SCAN_LOOKBACK_MS before now and spans SCAN_DAYS days.
  const auto expected = findClientAspects(natalLongitudes(*localToUtc("1985-05-17", "16:20", "Europe/Paris")),
                                          buildTransitTable(now - SCAN_LOOKBACK_MS, SCAN_DAYS));
  // Order matters, because entries are compared index by index.
  ASSERT_EQ(j.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(j[i]["transit_name"], expected[i].transit_name);
    EXPECT_EQ(j[i]["target_date"], expected[i].target_date);
  }
}

TEST(ScanCommand, RejectsBadInput) {
  // Each argument set fails in its own way: nothing given, a non-ISO date, an unknown zone, an
  // unreadable --now, and a lone --lat.
  for (const auto& args : std::vector<std::vector<std::string>>{{},
                                                                {"--date", "17.05.1985"},
                                                                {"--date", "1985-05-17", "--tz", "Mars/Olympus"},
                                                                {"--date", "1985-05-17", "--now", "tomorrow"},
                                                                {"--date", "1985-05-17", "--lat", "3"}}) {
    const CommandRun r = run(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("usage: orbisk scan"), std::string::npos);
  }
}

}  // namespace
}  // namespace orbisk::chart
