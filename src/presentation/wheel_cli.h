// `orbisk wheel`: the chart wheel of one birth as SVG on standard output.
#pragma once

#include <string>
#include <vector>

namespace orbisk::presentation {

// args are the words after "wheel": the birth options of `orbisk chart`, and
//   [--transits YYYY-MM-DDTHH:MM:SSZ] (an outer ring of the sky at that instant)
//   [--size PIXELS] [--title TEXT]
// Returns 0, or 2 with a message on standard error for bad input.
int runWheelCommand(const std::vector<std::string>& args);

}  // namespace orbisk::presentation
