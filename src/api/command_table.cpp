/*
 * Dispatches named commands to their handlers and turns every outcome into one JSON shape: the
 * handler's value under "result", or an error object holding a code name and a message. The
 * require helpers share one lookup that checks the argument's type and throws bad_request, which
 * call then catches like any other base::Error. Errors keep their own code, the JSON library's
 * exceptions become a generic bad_request with the detail sent to the sink, and any other
 * std::exception becomes failed.
 */
#include "api/command_table.h"

#include <iostream>

#include "api/memory_release.h"
#include "base/row_id.h"

namespace orbisk::api {

namespace {
// The type test arrives as a pointer to a Json predicate member, so one lookup serves every type;
// kind only words the error message.
const Json& member(const Json& args, std::string_view name, bool (Json::*check)() const noexcept, const char* kind) {
  if (!args.is_object()) throw ApiError("bad_request", "arguments must be an object");
  auto it = args.find(name);
  if (it == args.end()) throw ApiError("bad_request", "missing argument '" + std::string(name) + "'");
  if (!((*it).*check)()) throw ApiError("bad_request", "argument '" + std::string(name) + "' must be " + kind);
  return *it;
}
}  // namespace

std::string requireString(const Json& args, std::string_view name) { return requireText(args, name); }
const std::string& requireText(const Json& args, std::string_view name) {
  // The reference points into args, so it stays valid only while args does.
  return member(args, name, &Json::is_string, "a string").get_ref<const std::string&>();
}
double requireNumber(const Json& args, std::string_view name) {
  return member(args, name, &Json::is_number, "a number").get<double>();
}
bool requireBool(const Json& args, std::string_view name) {
  return member(args, name, &Json::is_boolean, "a boolean").get<bool>();
}
const Json& requireObject(const Json& args, std::string_view name) {
  return member(args, name, &Json::is_object, "an object");
}

std::string requireId(const Json& args, std::string_view name) {
  std::string id = requireString(args, name);
  if (!base::isUuid(id)) throw ApiError("bad_request", "argument '" + std::string(name) + "' must be an id");
  return id;
}

// A second add under the same name replaces the earlier handler.
void CommandTable::add(std::string name, Handler handler) { handlers_[std::move(name)] = std::move(handler); }

bool CommandTable::has(std::string_view name) const { return handlers_.find(name) != handlers_.end(); }

Json errorReply(ErrorCode code, std::string_view message) {
  return Json{{"error", {{"code", errorCodeName(code)}, {"message", message}}}};
}

Json CommandTable::call(std::string_view name, const Json& args) const {
  auto it = handlers_.find(name);
  if (it == handlers_.end())
    return errorReply(ErrorCode::unknownCommand, "unknown command '" + std::string(name) + "'");
  const CommandInFlight running;  // the memory it frees goes back once the program is quiet
  try {
    return Json{{"result", it->second(args)}};
  } catch (const base::Error& e) {  // ApiError and every subsystem's refusal with its code
    return errorReply(e.code, e.what());
  } catch (const Json::exception& e) {
    // An argument of a shape no check foresaw: the library's own text is for the log.
    if (diagnostics_) diagnostics_("Command refused:", std::string(name) + ": " + e.what());
    return errorReply(ErrorCode::badRequest, "An argument has the wrong type or form.");
  } catch (const std::exception& e) {
    return errorReply(ErrorCode::failed, e.what());
  }
}

}  // namespace orbisk::api
