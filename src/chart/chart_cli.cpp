#include "chart/chart_cli.h"

#include <iostream>

#include "chart/aspects.h"
#include "chart/birth_args.h"
#include "chart/chart.h"
#include "chart/chart_error.h"
#include "chart/chart_json.h"
#include "chart/patterns.h"

namespace orbisk::chart {

namespace {

const CommandSyntax SYNTAX = {
    "chart",
    "usage: orbisk chart --date YYYY-MM-DD [--time HH:MM[:SS]] [--tz ZONE] [--offset +-HH:MM]\n"
    "                    --lat DEGREES --lon DEGREES\n"
    "                    [--system placidus|koch|regiomontanus|porphyry|equal|whole-sign] [--aspects]\n",
    {},
    {"--aspects"}};

}  // namespace

int runChartCommand(const std::vector<std::string>& args) {
  const ParsedBirthArgs parsed = parseBirthArgs(args, SYNTAX);
  if (!parsed.args) return parsed.exitCode;
  const BirthArgs& birth = *parsed.args;
  try {
    const Chart chart = computeChart(birth.instant, birth.latitude, birth.longitude, birth.system);
    nlohmann::ordered_json out = toJson(chart);
    out["localTime"] = {{"kind", localTimeKindName(birth.localTime)}, {"offset", offsetText(birth.offsetSeconds)}};
    if (birth.switches.count("--aspects")) {
      const std::vector<BodyPosition> planets(chart.planets.begin(), chart.planets.end());
      const OrbSettings settings = defaultOrbSettings();
      nlohmann::ordered_json aspects = nlohmann::ordered_json::array();
      for (const auto& hit : aspectsWithin(planets, &settings)) aspects.push_back(toJson(hit));
      nlohmann::ordered_json patterns = nlohmann::ordered_json::array();
      for (const auto& p : findPatterns(planets, settings)) patterns.push_back(toJson(p));
      out["aspects"] = aspects;
      out["patterns"] = patterns;
    }
    std::cout << out.dump(2) << "\n";
    return 0;
  } catch (const ChartError& e) {
    return commandFailure(SYNTAX, e.what());
  }
}

}  // namespace orbisk::chart
