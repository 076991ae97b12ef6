// The one table of named operations that both faces (desktop bridge, loopback HTTP)
// dispatch into. JSON in, JSON out, one error shape.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "api/api_error.h"

namespace orbisk::api {

// Argument helpers: fail with bad_request naming the argument when it is missing or
// of the wrong type.
std::string requireString(const Json& args, std::string_view name);
// The same without a copy (a large text, such as an imported backup).
const std::string& requireText(const Json& args, std::string_view name);
double requireNumber(const Json& args, std::string_view name);
bool requireBool(const Json& args, std::string_view name);
const Json& requireObject(const Json& args, std::string_view name);
// A record id: a UUID in its text form, checked before it reaches any statement.
std::string requireId(const Json& args, std::string_view name);

class CommandTable {
 public:
  using Handler = std::function<Json(const Json& args)>;

  void add(std::string name, Handler handler);
  bool has(std::string_view name) const;

  // Runs the named operation. Never throws: returns {"result": value} on success and
  // errorReply(…) on failure (an exception other than ApiError is "failed"). Safe to
  // call from any thread; the operations serialise their own database work.
  Json call(std::string_view name, const Json& args) const;

  // Where a library's own text goes when an argument had a shape no check foresaw: the
  // user gets a plain message, the log the detail. The table itself knows no log.
  using DiagnosticSink = std::function<void(std::string_view prefix, std::string_view text)>;
  void setDiagnosticSink(DiagnosticSink sink) { diagnostics_ = std::move(sink); }

 private:
  std::map<std::string, Handler, std::less<>> handlers_;
  DiagnosticSink diagnostics_;
};

}  // namespace orbisk::api
