#include "chart/chart_cli.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>

#include "chart/aspects.h"
#include "chart/chart.h"
#include "chart/chart_error.h"
#include "chart/chart_json.h"
#include "chart/patterns.h"
#include "chart/timezone.h"

namespace orbisk::chart {

namespace {

constexpr const char* USAGE =
    "usage: orbisk chart --date YYYY-MM-DD [--time HH:MM[:SS]] [--tz ZONE] --lat DEGREES --lon DEGREES\n"
    "                    [--system placidus|koch|regiomontanus|porphyry|equal|whole-sign] [--aspects]\n";

std::optional<double> parseDegrees(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return v;
}

// The command line asks for exact forms, stricter than stored birth data (which rolls
// out-of-range fields over): YYYY-MM-DD with a real calendar day, HH:MM or HH:MM:SS.
bool isCalendarDate(const std::string& text) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || text.size() != 10) return false;
  if (m < 1 || m > 12 || d < 1) return false;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

bool isClockTime(const std::string& text) {
  int h = 0, m = 0, sec = 0;
  char tail = 0;
  if (text.size() == 5) return std::sscanf(text.c_str(), "%2d:%2d%c", &h, &m, &tail) == 2 && h < 24 && m < 60 && h >= 0 && m >= 0;
  if (text.size() == 8) {
    return std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &h, &m, &sec, &tail) == 3 && h >= 0 && h < 24 && m >= 0 &&
           m < 60 && sec >= 0 && sec < 60;
  }
  return false;
}

int fail(const std::string& message) {
  std::cerr << "orbisk chart: " << message << "\n" << USAGE;
  return 2;
}

}  // namespace

int runChartCommand(const std::vector<std::string>& args) {
  std::map<std::string, std::string> values;
  bool withAspects = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    if (a == "--help" || a == "-h") {
      std::cout << USAGE;
      return 0;
    }
    if (a == "--aspects") {
      withAspects = true;
      continue;
    }
    if (a != "--date" && a != "--time" && a != "--tz" && a != "--lat" && a != "--lon" && a != "--system") {
      return fail("unknown option " + a);
    }
    if (k + 1 >= args.size()) return fail(a + " needs a value");
    values[a] = args[++k];
  }
  if (!values.count("--date")) return fail("--date is required");
  if (!values.count("--lat") || !values.count("--lon")) return fail("--lat and --lon are required");
  const auto lat = parseDegrees(values["--lat"]);
  const auto lon = parseDegrees(values["--lon"]);
  if (!lat || !lon) return fail("--lat and --lon must be numbers of degrees");
  const std::string system = values.count("--system") ? values["--system"] : "placidus";
  if (!isHouseSystem(system)) return fail("unknown house system " + system);

  if (!isCalendarDate(values["--date"])) return fail("invalid date " + values["--date"] + " (expected YYYY-MM-DD)");
  if (values.count("--time") && !isClockTime(values["--time"])) {
    return fail("invalid time " + values["--time"] + " (expected HH:MM or HH:MM:SS)");
  }
  if (!values["--tz"].empty() && !isKnownTimeZone(values["--tz"])) {
    std::cerr << "orbisk chart: unknown time zone " << values["--tz"] << "; the time is taken as UTC\n";
  }
  auto instant = localToUtc(values["--date"], values["--time"], values["--tz"]);
  if (!instant) return fail("invalid date " + values["--date"]);
  // The conversion reads hours and minutes, as a stored birth time is shown; seconds
  // given here count too rather than being dropped without a word.
  if (values["--time"].size() == 8) *instant += 1000 * std::stoi(values["--time"].substr(6, 2));
  try {
    const Chart chart = computeChart(*instant, *lat, *lon, system);
    nlohmann::ordered_json out = toJson(chart);
    if (withAspects) {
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
    return fail(e.what());
  }
}

}  // namespace orbisk::chart
