// What every write checks before it runs, and how a refused write answers: in the
// user's language, saying why.
#include "api/commands.h"
#include "i18n/strings.h"

namespace orbisk::api {

namespace {

bool holdsNul(const Json& value) {
  if (value.is_string()) return value.get_ref<const std::string&>().find('\0') != std::string::npos;
  if (value.is_object()) {
    for (const auto& [key, item] : value.items())
      if (key.find('\0') != std::string::npos || holdsNul(item)) return true;
  }
  if (value.is_array()) {
    for (const auto& item : value)
      if (holdsNul(item)) return true;
  }
  return false;
}

}  // namespace

std::string messageLanguage(const Json& args) {
  const auto it = args.is_object() ? args.find("language") : args.end();
  if (!args.is_object() || it == args.end() || !it->is_string()) return std::string(i18n::kDefaultLanguage);
  return it->get<std::string>();
}

void refuseNulCharacters(const Json& args) {
  if (holdsNul(args)) throw ApiError("bad_request", i18n::text(messageLanguage(args), "textHasNulCharacter"));
}

ApiError refusedWrite(const workspace::Refusal& refusal, const Json& args) {
  return ApiError("bad_request", refusal.message(messageLanguage(args)));
}

}  // namespace orbisk::api
