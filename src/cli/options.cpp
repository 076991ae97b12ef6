/*
 * Reads --data-dir and, when allowed, --port from an argument list. It stops at the first unknown
 * or malformed argument and leaves a message in error. Fields the list does not name keep whatever
 * out already holds.
 */
#include "cli/options.h"

#include <charconv>

namespace orbisk::cli {

bool parseOptions(const std::vector<std::string>& args, bool allowPort, Options& out, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--data-dir") {
      if (!value(v)) return false;
      out.dataDir = v;
    } else if (a == "--port" && allowPort) {
      if (!value(v)) return false;
      int port = -1;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), port);
      // from_chars must consume the whole text, so "80x", "+80" and an empty value are refused, as
      // is any number outside 0..65535.
      if (ec != std::errc() || p != v.data() + v.size() || port < 0 || port > 65535) {
        error = "--port needs a number from 0 to 65535";
        return false;
      }
      out.port = port;
    } else {
      error = "unknown option '" + a + "'";
      return false;
    }
  }
  return true;
}

}  // namespace orbisk::cli
