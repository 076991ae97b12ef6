// `orbisk report`: the one-page chart report of a birth written as a PDF file.
#pragma once

#include <string>
#include <vector>

namespace orbisk::reports {

// args are the words after "report": the birth options of `orbisk chart`, --out FILE.pdf,
// and [--title TEXT] [--subtitle TEXT] [--transits YYYY-MM-DDTHH:MM:SSZ] [--astrologer NAME]
// [--svg] (print the page drawing instead). Returns 0, or 2 with a message for bad input.
int runReportCommand(const std::vector<std::string>& args);

}  // namespace orbisk::reports
