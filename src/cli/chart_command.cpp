/*
 * Forwards the chart, scan, wheel and report verbs' arguments unchanged to each module's own
 * command runner and returns that runner's exit code, so the dispatcher has one entry point per
 * verb.
 */
#include "chart/chart_cli.h"
#include "chart/scan_cli.h"
#include "cli/serve_command.h"
#include "presentation/wheel_cli.h"
#include "reports/report_cli.h"

namespace orbisk::cli {

int runChart(const std::vector<std::string>& args) { return chart::runChartCommand(args); }

int runScan(const std::vector<std::string>& args) { return chart::runScanCommand(args); }

int runWheel(const std::vector<std::string>& args) { return presentation::runWheelCommand(args); }

int runReport(const std::vector<std::string>& args) { return reports::runReportCommand(args); }

}  // namespace orbisk::cli
