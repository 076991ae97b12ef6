// orbisk: the desktop window by default, `serve` for the loopback server, other verbs
// for the command line.
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return orbisk::cli::run(args);
}
