// A write refused because of what was entered; nothing was written. Its message is a
// string-table text, so the command that ran it can answer in the user's language.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orbisk::workspace {

struct Refusal : std::runtime_error {
  // `key` names the text in the string tables; `values` fill its placeholders.
  explicit Refusal(std::string key, std::map<std::string, std::string> values = {});
  // The text in the language of `code` (English for an unknown code).
  std::string message(std::string_view code) const;

  std::string key;
  std::map<std::string, std::string> values;
};

}  // namespace orbisk::workspace
