/*
 * Runs the wheel command through runCapturing, which records its exit code and its output and
 * error streams. Successful runs must print a parsable SVG. Bad input must exit with code 2, print
 * a prefixed error and print nothing on standard output.
 */
#include <gtest/gtest.h>

#include "chart/command_run.h"
#include "presentation/wheel_cli.h"
#include "svg_doc.h"

namespace orbisk::presentation {
namespace {

using namespace chart;

using testing_support::CommandRun;
CommandRun run(const std::vector<std::string>& args) { return testing_support::runCapturing(runWheelCommand, args); }

// Birth arguments that are complete on their own; with() appends the options under test after
// them.
const std::vector<std::string> BIRTH = {"--date",          "1990-05-17", "--time", "14:30", "--tz",
                                        "Europe/Istanbul", "--lat",      "41.01",  "--lon", "28.97"};

std::vector<std::string> with(std::vector<std::string> extra) {
  std::vector<std::string> args = BIRTH;
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

TEST(WheelCommand, PrintsTheWheel) {
  const CommandRun single = run(with({"--title", "Ada & Bo", "--size", "400"}));
  ASSERT_EQ(single.code, 0) << single.err;
  const testing::SvgDoc doc(single.out);
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(doc.one("/s:svg").attrs.at("viewBox"), "0 0 400 400");
  // The title "Ada & Bo" comes back unescaped, so the command escaped the ampersand when it wrote
  // the SVG.
  EXPECT_EQ(doc.one("//s:title").text, "Ada & Bo");
  EXPECT_EQ(doc.all("//s:g[starts-with(@data-body,'natal:')]").size(), 10u);

  // Giving transits turns the single wheel into a bi-wheel with ten transit bodies.
  const CommandRun bi = run(with({"--transits", "2026-12-16T00:00:00Z", "--system", "whole-sign"}));
  ASSERT_EQ(bi.code, 0) << bi.err;
  const testing::SvgDoc biDoc(bi.out);
  EXPECT_EQ(biDoc.all("//s:g[starts-with(@data-body,'transit:')]").size(), 10u);
}

TEST(WheelCommand, BadInputIsReported) {
  // Covered cases: a size that is not a number, a size too small, an unreadable transit time, an
  // invalid calendar date (February 30), an unknown house system, and options left without values.
  const std::vector<std::vector<std::string>> bad = {
      with({"--size", "big"}),
      with({"--size", "10"}),
      with({"--transits", "tomorrow"}),
      with({"--aspects"}),
      {"--date", "1990-02-30", "--lat", "1", "--lon", "2"},
      with({"--system", "campanus"}),
      with({"--title"}),
  };
  for (const auto& args : bad) {
    const CommandRun r = run(args);
    // The last argument identifies the failing case in the message.
    EXPECT_EQ(r.code, 2) << args.back();
    EXPECT_NE(r.err.find("orbisk wheel:"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

}  // namespace
}  // namespace orbisk::presentation
