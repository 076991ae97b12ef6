/*
 * Runs `orbisk wheel`. It parses the shared birth options against SYNTAX, which also takes
 * --transits, --size and --title, and fills WheelOptions from them. It then computes the natal
 * chart and prints its wheel SVG on standard output. A bad option returns through commandFailure
 * before any chart is computed, and a ChartError from computeChart is reported the same way.
 */
#include "presentation/wheel_cli.h"

#include <cstdlib>
#include <iostream>

#include "chart/birth_args.h"
#include "chart/chart_error.h"
#include "chart/positions.h"
#include "presentation/wheel.h"

namespace orbisk::presentation {

using namespace chart;

namespace {

const CommandSyntax SYNTAX = {
    "wheel",
    "usage: orbisk wheel --date YYYY-MM-DD [--time HH:MM[:SS]] [--tz ZONE] --lat DEGREES --lon DEGREES\n"
    "                    [--system placidus|koch|regiomontanus|porphyry|equal|whole-sign]\n"
    "                    [--transits YYYY-MM-DDTHH:MM:SSZ] [--size PIXELS] [--title TEXT]\n",
    {"--transits", "--size", "--title"},
    {}};

}  // namespace

int runWheelCommand(const std::vector<std::string>& args) {
  const ParsedBirthArgs parsed = parseBirthArgs(args, SYNTAX);
  // When parsing fails, the parser's own exit code is returned.
  if (!parsed.args) return parsed.exitCode;
  const BirthArgs& birth = *parsed.args;
  WheelOptions options;
  if (const auto it = birth.values.find("--size"); it != birth.values.end()) {
    char* end = nullptr;
    // Only a fully numeric value is accepted, because end must reach the end of the text; "620px"
    // stops at "p" and fails. NaN fails the range test, because every comparison with it is false.
    options.size = std::strtod(it->second.c_str(), &end);
    if (end != it->second.c_str() + it->second.size() || !(options.size >= 100 && options.size <= 10000)) {
      return commandFailure(SYNTAX, "--size must be a number of pixels from 100 to 10000");
    }
  }
  if (const auto it = birth.values.find("--title"); it != birth.values.end()) options.title = it->second;
  if (const auto it = birth.values.find("--transits"); it != birth.values.end()) {
    std::string text = it->second;
    // Seconds without milliseconds are the usual way to write an instant by hand.
    if (text.size() == 20 && text.back() == 'Z') text = text.substr(0, 19) + ".000Z";
    const auto t = parseIsoUtc(text);
    if (!t) return commandFailure(SYNTAX, "invalid --transits " + it->second + " (expected YYYY-MM-DDTHH:MM:SSZ)");
    // The planets at that instant become the outer ring, which turns the output into a bi-wheel.
    const auto sky = computePlanets(*t);
    options.transits.assign(sky.begin(), sky.end());
  }
  try {
    const Chart chart = computeChart(birth.instant, birth.latitude, birth.longitude, birth.system);
    std::cout << renderChartWheel(chart, options) << "\n";
    return 0;
  } catch (const ChartError& e) {
    return commandFailure(SYNTAX, e.what());
  }
}

}  // namespace orbisk::presentation
