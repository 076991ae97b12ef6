/*
 * Stores the English text as what(), and keeps the key and values so message() can render the same
 * text again in another language.
 */
#include "workspace/refusal.h"

#include "i18n/strings.h"

namespace orbisk::workspace {

Refusal::Refusal(std::string key_, std::map<std::string, std::string> values_)
    : std::runtime_error(i18n::substitute(i18n::text("en", key_), values_)),
      key(std::move(key_)),
      values(std::move(values_)) {}

std::string Refusal::message(std::string_view code) const { return i18n::substitute(i18n::text(code, key), values); }

}  // namespace orbisk::workspace
