// The one exception type of the core: a code from the list below and a message the user
// may see as it is. Both faces turn it into {"error": {"code": …, "message": …}}; any
// other exception answers "failed".
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace orbisk::base {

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

// A code written by its name, e.g. Error("not_found", …): a name missing from the list
// above does not compile.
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

// Thrown by an operation to fail with a message the user may see. Subsystems may derive
// their own type from it to be caught on their own; the code still reaches the envelope.
struct Error : std::runtime_error {
  ErrorCode code;
  Error(ErrorCode code_, const std::string& message) : std::runtime_error(message), code(code_) {}
  Error(ErrorCodeName name, const std::string& message) : Error(name.code, message) {}
};

}  // namespace orbisk::base
