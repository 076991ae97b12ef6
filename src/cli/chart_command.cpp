#include "cli/serve_command.h"

#include <iostream>

#if __has_include("chart/chart_cli.h")
#include "chart/chart_cli.h"
#define ORBISK_HAVE_CHART_CLI 1
#endif

namespace orbisk::cli {

int runChart(const std::vector<std::string>& args) {
#ifdef ORBISK_HAVE_CHART_CLI
  return chart::runChartCommand(args);
#else
  (void)args;
  std::cerr << "orbisk chart: the chart engine is not part of this build\n";
  return 1;
#endif
}

}  // namespace orbisk::cli
