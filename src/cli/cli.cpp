/*
 * Picks what the program does from its first argument. Help prints the usage. The chart, scan,
 * wheel, report, backup and restore verbs parse the remaining arguments themselves. Anything else
 * goes through the shared option parser first, then starts the server or, with no verb, the
 * desktop window. An unknown verb or a bad option prints the usage and returns 2.
 */
#include "cli/cli.h"

#include <iostream>

#include "cli/backup_command.h"
#include "cli/options.h"
#include "cli/serve_command.h"
#include "host/desktop.h"

namespace orbisk::cli {

namespace {
void printUsage() {
  std::cout
      << "Usage:\n"
         "  orbisk [--data-dir DIR]                   open the desktop window\n"
         "  orbisk serve [--port N] [--data-dir DIR]  serve the page on 127.0.0.1\n"
         "  orbisk chart --date YYYY-MM-DD --time HH:MM --tz ZONE --lat D --lon D [--system NAME] [--aspects]\n"
         "  orbisk wheel --date YYYY-MM-DD --time HH:MM --tz ZONE --lat D --lon D [--system NAME] [--transits INSTANT]\n"
         "               [--size N] [--title TEXT]               the chart wheel as SVG\n"
         "  orbisk report --date YYYY-MM-DD --time HH:MM --tz ZONE --lat D --lon D [--title TEXT] --out FILE.pdf\n"
         "  orbisk scan --date YYYY-MM-DD [--time HH:MM] [--tz ZONE] [--now YYYY-MM-DDTHH:MM:SSZ]\n"
         "  orbisk backup --out FILE.json [--data-dir DIR]       the whole practice as a backup file\n"
         "  orbisk restore FILE.json [--yes] [--data-dir DIR]    replace the practice with a backup file\n";
}
}  // namespace

int run(const std::vector<std::string>& args) {
  // A first argument starting with "--" is an option, not a verb: for "orbisk --data-dir D" the
  // verb is empty and every argument stays in rest.
  const std::string verb = (!args.empty() && args[0].rfind("--", 0) != 0) ? args[0] : "";
  std::vector<std::string> rest(args.begin() + (verb.empty() ? 0 : 1), args.end());
  if (verb == "help" || (verb.empty() && !rest.empty() && (rest[0] == "--help" || rest[0] == "-h"))) {
    printUsage();
    return 0;
  }
  if (verb == "chart") return runChart(rest);
  if (verb == "scan") return runScan(rest);
  if (verb == "wheel") return runWheel(rest);
  if (verb == "report") return runReport(rest);
  if (verb == "backup") return runBackup(rest);
  if (verb == "restore") return runRestore(rest);
  Options options;
  std::string error;
  // Only serve accepts --port, so the desktop treats it as an unknown option. The verb is judged
  // after parsing, so "orbisk foo --bad" reports the bad option rather than the unknown command.
  if (!parseOptions(rest, verb == "serve", options, error)) {
    std::cerr << "orbisk: " << error << "\n";
    printUsage();
    return 2;
  }
  if (verb == "serve") return runServe(options);
  if (verb.empty()) return host::runDesktop(api::appOptionsFromEnvironment(options.dataDir));
  std::cerr << "orbisk: unknown command '" << verb << "'\n";
  printUsage();
  return 2;
}

}  // namespace orbisk::cli
