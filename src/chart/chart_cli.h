// `orbisk chart`: one chart from the command line, printed as JSON.
#pragma once

#include <string>
#include <vector>

namespace orbisk::chart {

// args are the words after "chart":
//   --date YYYY-MM-DD --time HH:MM --tz ZONE --lat D --lon D [--system NAME] [--aspects]
// Prints the Chart record (with --aspects also "aspects" and "patterns") on standard output;
// returns 0, or 2 with a message on standard error for bad input.
int runChartCommand(const std::vector<std::string>& args);

}  // namespace orbisk::chart
