#pragma once

#include <string>
#include <vector>

#include "cli/options.h"

namespace orbisk::cli {

// `orbisk serve`: opens the core, binds 127.0.0.1, prints the address, serves until
// SIGINT/SIGTERM, then shuts the core down (stopping the private database it started).
int runServe(const Options& options);

// `orbisk chart …`, `orbisk wheel …`, `orbisk report …` and `orbisk scan …`: the chart engine and the
// chart report from the command line.
int runChart(const std::vector<std::string>& args);
int runScan(const std::vector<std::string>& args);
int runWheel(const std::vector<std::string>& args);
int runReport(const std::vector<std::string>& args);

}  // namespace orbisk::cli
