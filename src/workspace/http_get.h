// One HTTPS GET with libcurl, bounded in time so a silent service cannot hang a caller.
#pragma once

#include <stdexcept>
#include <string>

namespace orbisk::workspace {

struct HttpAnswer {
  long status = 0;
  std::string body;
};

// Thrown when no answer arrived (connection refused, DNS, timeout). The message names
// the failure only, never the URL: the URL carries what the user typed.
struct NetworkError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

HttpAnswer httpGet(const std::string& url, long timeoutMs);

// The text percent-encoded for a query value.
std::string urlEncode(const std::string& text);

}  // namespace orbisk::workspace
