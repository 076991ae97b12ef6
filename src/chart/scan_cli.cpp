/*
 * Parses the words after "scan" into a map from option to value and turns the birth date, time and
 * zone into a UTC instant with localToUtc. It then takes the current instant from the clock or
 * from --now, builds the transit table from SCAN_LOOKBACK_MS before now over SCAN_DAYS days, and
 * prints each transit findClientAspects reports as an ordered JSON array of name and target date.
 * Every error goes through fail, which prints the message and the usage to standard error and
 * returns 2.
 */
#include "chart/scan_cli.h"

#include <iostream>
#include <map>

#include <nlohmann/json.hpp>

#include "base/civil_date.h"
#include "base/clock.h"
#include "chart/timezone.h"
#include "chart/transit_scan.h"

namespace orbisk::chart {

namespace {

constexpr const char* USAGE =
    "usage: orbisk scan --date YYYY-MM-DD [--time HH:MM] [--tz ZONE] [--now YYYY-MM-DDTHH:MM:SS.sssZ]\n";

int fail(const std::string& message) {
  std::cerr << "orbisk scan: " << message << "\n" << USAGE;
  return 2;
}

}  // namespace

int runScanCommand(const std::vector<std::string>& args) {
  std::map<std::string, std::string> values;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    if (a == "--help" || a == "-h") {
      std::cout << USAGE;
      return 0;
    }
    // Only the four options that take a value are accepted; a repeated option overwrites the
    // earlier value in the map.
    if (a != "--date" && a != "--time" && a != "--tz" && a != "--now") return fail("unknown option " + a);
    if (k + 1 >= args.size()) return fail(a + " needs a value");
    values[a] = args[++k];
  }
  if (!values.count("--date")) return fail("--date is required");
  const std::string zone = values.count("--tz") ? values["--tz"] : "";
  if (!zone.empty() && !isKnownTimeZone(zone)) return fail("unknown time zone " + zone);
  // Without --time the birth is read at 12:00, and an empty zone makes localToUtc read the time as
  // UTC.
  const auto birth = localToUtc(values["--date"], values.count("--time") ? values["--time"] : "12:00", zone);
  // localToUtc fills missing or zero month and day fields, so the date text must also pass
  // CivilDate::parse.
  if (!birth || !base::CivilDate::parse(values["--date"])) return fail("--date must be YYYY-MM-DD");

  Instant now = base::nowMs();
  if (values.count("--now")) {
    std::string text = values["--now"];
    // A 20-character text such as 2024-01-02T03:04:05Z gets ".000" inserted before the Z, so
    // parseIsoUtc sees the millisecond form.
    if (text.size() == 20) text.insert(19, ".000");  // seconds without milliseconds
    const auto parsed = parseIsoUtc(text);
    if (!parsed) return fail("--now must be YYYY-MM-DDTHH:MM:SSZ");
    now = *parsed;
  }

  const TransitTable table = buildTransitTable(now - SCAN_LOOKBACK_MS, SCAN_DAYS);
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const FoundTransit& t : findClientAspects(natalLongitudes(*birth), table))
    out.push_back({{"transit_name", t.transit_name}, {"target_date", t.target_date}});
  std::cout << out.dump(2) << "\n";
  return 0;
}

}  // namespace orbisk::chart
