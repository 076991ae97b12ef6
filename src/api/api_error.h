// The error codes both faces answer with, and the one envelope they come in:
// {"error": {"code": …, "message": …}}. The desktop bridge, the loopback server and the
// command table all build it with errorReply, so the page meets one shape and one list.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace orbisk::api {

using Json = nlohmann::json;

enum class ErrorCode {
  badRequest,          // arguments missing, of the wrong type or out of range
  missingFields,       // a form's mandatory field is empty
  missingCoordinates,  // a chart needs the birth place's coordinates first
  notFound,            // the record asked about (a client, …) does not exist
  unknownCommand,      // no command of that name
  forbidden,           // the caller may not use this face (origin, host, token)
  tooLarge,            // the request is larger than the face accepts
  failed,              // the operation itself failed
  missingKey,          // a model feature was asked for before an access key was saved
  modelFailed,         // the model service gave no answer text; the message says why
};

inline constexpr std::pair<ErrorCode, std::string_view> kErrorCodeNames[] = {
    {ErrorCode::badRequest, "bad_request"},
    {ErrorCode::missingFields, "missing_fields"},
    {ErrorCode::missingCoordinates, "missing_coordinates"},
    {ErrorCode::notFound, "not_found"},
    {ErrorCode::unknownCommand, "unknown_command"},
    {ErrorCode::forbidden, "forbidden"},
    {ErrorCode::tooLarge, "too_large"},
    {ErrorCode::failed, "failed"},
    {ErrorCode::missingKey, "missing_key"},
    {ErrorCode::modelFailed, "model_failed"},
};

constexpr std::string_view errorCodeName(ErrorCode code) {
  for (const auto& [c, name] : kErrorCodeNames)
    if (c == code) return name;
  return "failed";
}

// A code written by its name, e.g. ApiError("not_found", …): a name missing from the
// list above does not compile.
struct ErrorCodeName {
  ErrorCode code;
  consteval ErrorCodeName(const char* name) : code(lookup(name)) {}

 private:
  static consteval ErrorCode lookup(std::string_view name) {
    for (const auto& [c, n] : kErrorCodeNames)
      if (n == name) return c;
    throw "not a listed error code";
  }
};

// {"error": {"code", "message"}}
Json errorReply(ErrorCode code, std::string_view message);

// Thrown by an operation to fail with a message the user may see.
struct ApiError : std::runtime_error {
  ErrorCode code;
  ApiError(ErrorCode code_, const std::string& message) : std::runtime_error(message), code(code_) {}
  ApiError(ErrorCodeName name, const std::string& message) : ApiError(name.code, message) {}
};

}  // namespace orbisk::api
