// The one table of named operations that both faces (desktop bridge, loopback HTTP)
// dispatch into. JSON in, JSON out, one error shape.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orbisk::api {

using Json = nlohmann::json;

// Thrown by an operation to fail with a message the user may see.
// Codes in use: "bad_request" (arguments), "unknown_command", "failed" (the operation).
struct ApiError : std::runtime_error {
  std::string code;
  ApiError(std::string code_, const std::string& message)
      : std::runtime_error(message), code(std::move(code_)) {}
};

// Argument helpers: fail with bad_request naming the argument when it is missing or
// of the wrong type.
std::string requireString(const Json& args, std::string_view name);
double requireNumber(const Json& args, std::string_view name);
bool requireBool(const Json& args, std::string_view name);
const Json& requireObject(const Json& args, std::string_view name);

class CommandTable {
 public:
  using Handler = std::function<Json(const Json& args)>;

  void add(std::string name, Handler handler);
  bool has(std::string_view name) const;

  // Runs the named operation. Never throws: returns {"result": value} on success and
  // {"error": {"code", "message"}} on failure. Safe to call from any thread; the
  // operations serialise their own database work.
  Json call(std::string_view name, const Json& args) const;

 private:
  std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace orbisk::api
