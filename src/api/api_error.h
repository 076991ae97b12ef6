// The error codes both faces answer with, and the one envelope they come in:
// {"error": {"code": …, "message": …}}. The desktop bridge, the loopback server and the
// command table all build it with errorReply, so the page meets one shape and one list.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace orbisk::api {

using Json = nlohmann::json;

using base::ErrorCode;
using base::ErrorCodeName;
using base::errorCodeName;

// {"error": {"code", "message"}}
Json errorReply(ErrorCode code, std::string_view message);

// Thrown by an operation to fail with a message the user may see.
using ApiError = base::Error;

}  // namespace orbisk::api
