// Headers both faces send with every page file. The page runs only the scripts and
// styles it ships with, talks only to its own origin and may not be framed by another
// site; the browser may not guess a file's type from its content.
#pragma once

#include <string_view>

namespace orbisk::webfiles {

struct Header {
  std::string_view name;
  std::string_view value;
};

inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self'; font-src 'self'; "
    "connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

inline constexpr Header kPageHeaders[] = {
    {"Content-Security-Policy", kContentSecurityPolicy},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
};

}  // namespace orbisk::webfiles
