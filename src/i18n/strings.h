// UI languages, string tables and the texts that depend on the language code.
// The data lives in the JSON files of this folder (shared with the page).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace orbisk::i18n {

using StringTable = nlohmann::ordered_json;  // key order is part of the table

struct Language {
  std::string code;                        // "en", "tr", …
  std::string menuLabel;                   // "English 🇺🇸"
  std::string localeTag;                   // "en-US": dates, collation, speech recognition
  std::string modelName;                   // the language name written into model prompts
  std::string signatureFallback;           // signature when no astrologer name is set
  std::vector<std::string> weekdaysShort;  // Sunday first
  std::vector<std::string> months;         // January first
  std::vector<std::string> signs;          // Aries first
};

inline constexpr std::string_view kDefaultLanguage = "en";

// The thirteen languages in menu order.
const std::vector<Language>& languages();
bool isLanguageCode(std::string_view code);
// The language of `code`, or English when the code is not one of the thirteen.
const Language& languageOrEnglish(std::string_view code);
std::string localeTag(std::string_view code);
// LANGUAGE_NAMES: the model language name; "English" for an unknown code.
std::string languageName(std::string_view code);

// The string table of a language, or nullptr when that table is not shipped.
const StringTable* findStringTable(std::string_view code);
// Codes whose table is shipped, in menu order.
std::vector<std::string> shippedTableCodes();
// The text of `key` in the table of `code` (English while that table is not shipped).
// Throws std::out_of_range for a key that is not in the table.
std::string text(std::string_view code, std::string_view key);

// The placeholders a text may carry, e.g. "{name}".
const std::vector<std::string>& knownPlaceholders();
// The known placeholders occurring in `text`, each once, sorted by name.
std::vector<std::string> placeholdersIn(std::string_view text);
// Replaces the first occurrence of each known placeholder named in `values` (names
// without braces) by its value. Unknown names are ignored; inserted values are not
// searched again.
std::string substitute(std::string_view text, const std::map<std::string, std::string>& values);
// Replaces every occurrence of one placeholder (e-mail template bodies and {name}).
std::string substituteEvery(std::string_view text, std::string_view name, std::string_view value);

// The texts that exist only in English and Turkish: Turkish for "tr", English otherwise.
// Throws std::out_of_range for an unknown id.
std::string englishOrTurkish(std::string_view id, std::string_view code);
// The outreach countdown label for 30, 7 or 3 days in `code` (English for languages
// without their own); empty for any other number of days.
std::string countdownLabel(int days, std::string_view code);
// The built-in text a session AI control shows when its key's text is empty;
// empty when the key has no such fallback.
std::string inlineFallback(std::string_view key, std::string_view code);

}  // namespace orbisk::i18n
