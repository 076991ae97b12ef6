// The birth options shared by the command-line verbs that draw or print one chart:
//   --date YYYY-MM-DD [--time HH:MM[:SS]] [--tz ZONE] [--offset +-HH:MM] --lat D --lon D
//   [--system NAME]
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "chart/instant.h"
#include "chart/timezone.h"

namespace orbisk::chart {

struct BirthArgs {
  Instant instant = 0;
  // How the local time read in the zone, and the offset used (--offset, or the zone's rule).
  LocalTimeKind localTime = LocalTimeKind::regular;
  int offsetSeconds = 0;
  double latitude = 0, longitude = 0;
  std::string system = "placidus";
  std::map<std::string, std::string> values;  // the verb's own options with a value
  std::set<std::string> switches;             // the verb's own options without one
};

struct CommandSyntax {
  const char* verb;  // "chart": messages start "orbisk chart:"
  const char* usage;
  std::set<std::string> valued;    // the verb's own options that take a value
  std::set<std::string> switches;  // and those that do not
};

// The parsed options, or the exit code to return: 0 after --help (usage printed), 2 with
// a message and the usage on standard error for bad input.
struct ParsedBirthArgs {
  std::optional<BirthArgs> args;
  int exitCode = 0;
};
ParsedBirthArgs parseBirthArgs(const std::vector<std::string>& args, const CommandSyntax& syntax);

// Prints "orbisk <verb>: message" and the usage on standard error; returns 2.
int commandFailure(const CommandSyntax& syntax, const std::string& message);

}  // namespace orbisk::chart
