// `orbisk scan`: the transit scan of one birth over the outreach window, printed as JSON.
#pragma once

#include <string>
#include <vector>

namespace orbisk::chart {

// args are the words after "scan":
//   --date YYYY-MM-DD [--time HH:MM] [--tz ZONE] [--now YYYY-MM-DDTHH:MM:SSZ]
// Prints [{"transit_name", "target_date"}, ...] in discovery order for the window from
// now - 30 days to now + 180 days; returns 0, or 2 with a message on standard error.
int runScanCommand(const std::vector<std::string>& args);

}  // namespace orbisk::chart
