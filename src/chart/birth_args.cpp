/*
 * Turns a chart verb's arguments into BirthArgs or an exit code. A first pass sorts each token
 * into help, the verb's switches, the verb's valued options, or the shared birth options. Then
 * latitude, longitude, house system, date, offset, time and zone are checked in turn.
 * readBirthTime then gives the UTC instant and the offset used. Each failure goes through
 * commandFailure, which prints the message and usage.
 */
#include "chart/birth_args.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "base/civil_date.h"
#include "chart/birth_dates.h"
#include "chart/birth_time.h"
#include "chart/houses.h"
#include "chart/timezone.h"

namespace orbisk::chart {

namespace {

std::optional<double> parseDegrees(const std::string& text) {
  // strtod must use the whole text, so "12.5x" is rejected. "nan" passes here but fails the range
  // checks later.
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return v;
}

// The command line asks for exact forms, stricter than stored birth data (which rolls
// out-of-range fields over): YYYY-MM-DD with a real calendar day (base::CivilDate), HH:MM
// or HH:MM:SS.
bool isClockTime(const std::string& text) {
  // The trailing %c catches extra characters. In "1:234" it reads h = 1, m = 23 and tail '4',
  // giving a count of 3, so the text is rejected.
  int h = 0, m = 0, sec = 0;
  char tail = 0;
  if (text.size() == 5)
    return std::sscanf(text.c_str(), "%2d:%2d%c", &h, &m, &tail) == 2 && h < 24 && m < 60 && h >= 0 && m >= 0;
  if (text.size() == 8) {
    return std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &h, &m, &sec, &tail) == 3 && h >= 0 && h < 24 && m >= 0 &&
           m < 60 && sec >= 0 && sec < 60;
  }
  return false;
}

}  // namespace

int commandFailure(const CommandSyntax& syntax, const std::string& message) {
  std::cerr << "orbisk " << syntax.verb << ": " << message << "\n" << syntax.usage;
  return 2;
}

ParsedBirthArgs parseBirthArgs(const std::vector<std::string>& args, const CommandSyntax& syntax) {
  const auto fail = [&](const std::string& message) {
    return ParsedBirthArgs{std::nullopt, commandFailure(syntax, message)};
  };
  static const std::set<std::string> birthOptions = {"--date", "--time", "--tz",    "--offset",
                                                     "--lat",  "--lon",  "--system"};
  BirthArgs out;
  std::map<std::string, std::string> values;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    if (a == "--help" || a == "-h") {
      std::cout << syntax.usage;
      return {std::nullopt, 0};
    }
    // Switches are checked first and take no value.
    if (syntax.switches.count(a)) {
      out.switches.insert(a);
      continue;
    }
    const bool own = syntax.valued.count(a) > 0;
    // Any token that is not a known option fails here, including a bare positional word.
    if (!own && !birthOptions.count(a)) return fail("unknown option " + a);
    // An option in last place has no value to take.
    if (k + 1 >= args.size()) return fail(a + " needs a value");
    (own ? out.values : values)[a] = args[++k];
  }
  if (!values.count("--date")) return fail("--date is required");
  if (!values.count("--lat") || !values.count("--lon")) return fail("--lat and --lon are required");
  const auto lat = parseDegrees(values["--lat"]);
  const auto lon = parseDegrees(values["--lon"]);
  if (!lat || !lon) return fail("--lat and --lon must be numbers of degrees");
  // Written as !(…) so that NaN, which fails every comparison, is rejected.
  if (!(std::fabs(*lat) < 90)) return fail("--lat must lie between -90 and 90, the poles excluded");
  if (!(std::fabs(*lon) <= 180)) return fail("--lon must lie between -180 and 180");
  out.latitude = *lat;
  out.longitude = *lon;
  if (values.count("--system")) out.system = values["--system"];
  // Checked even when --system is absent, against the default "placidus".
  if (!isHouseSystem(out.system)) return fail("unknown house system " + out.system);

  // The format and calendar-day check comes before the range check, so the two messages tell the
  // causes apart.
  if (!base::CivilDate::parse(values["--date"]))
    return fail("invalid date " + values["--date"] + " (expected YYYY-MM-DD)");
  if (!isChartableBirthDate(values["--date"]))
    return fail("the date must lie between " + firstBirthDate() + " and " + lastBirthDate());
  std::optional<int> offset;
  if (values.count("--offset")) {
    offset = parseOffset(values["--offset"]);
    if (!offset) return fail("invalid offset " + values["--offset"] + " (expected +HH:MM or -HH:MM, at most 18 hours)");
  }
  if (values.count("--time") && !isClockTime(values["--time"])) {
    return fail("invalid time " + values["--time"] + " (expected HH:MM or HH:MM:SS)");
  }
  // An unknown zone only warns; parsing goes on.
  if (!values["--tz"].empty() && !isKnownTimeZone(values["--tz"])) {
    std::cerr << "orbisk " << syntax.verb << ": unknown time zone " << values["--tz"] << "; the time is taken as UTC\n";
  }
  const BirthTime birth{values["--date"], values["--time"], values["--tz"], offset};
  const auto reading = readBirthTime(birth);
  if (!reading) return fail("invalid date " + values["--date"]);
  out.localTime = reading->reading.kind;
  out.offsetSeconds = reading->used.offsetSeconds;
  // For a skipped or repeated local time, the warning names both candidate offsets from the
  // reading and the one chosen. A missing time is shown as 12:00.
  if (out.localTime != LocalTimeKind::regular) {
    const auto& c = reading->reading.candidates;
    std::cerr << "orbisk " << syntax.verb << ": warning: " << values["--date"] << " "
              << (values["--time"].empty() ? "12:00" : values["--time"]) << " in " << values["--tz"]
              << (out.localTime == LocalTimeKind::skipped ? " was skipped by a clock change" : " happened twice")
              << " (UTC" << offsetText(c[0].offsetSeconds) << " or UTC" << offsetText(c[1].offsetSeconds)
              << "); using UTC" << offsetText(out.offsetSeconds) << "\n";
  }
  std::optional<Instant> instant = reading->used.utc;
  // The conversion reads hours and minutes, as a stored birth time is shown; seconds
  // given here count too rather than being dropped without a word.
  if (values["--time"].size() == 8) *instant += 1000 * std::stoi(values["--time"].substr(6, 2));
  out.instant = *instant;
  return {out, 0};
}

}  // namespace orbisk::chart
