// Command-line dispatch of the orbisk program: picks the face or the verb.
#pragma once

#include <string>
#include <vector>

namespace orbisk::cli {

int run(const std::vector<std::string>& args);

}  // namespace orbisk::cli
