// Options shared by the faces: --data-dir for all, --port for serve.
#pragma once

#include <string>
#include <vector>

namespace orbisk::cli {

struct Options {
  std::string dataDir;
  int port = 7317;
};

// False with `error` set on an unknown option or a bad value.
bool parseOptions(const std::vector<std::string>& args, bool allowPort, Options& out, std::string& error);

}  // namespace orbisk::cli
