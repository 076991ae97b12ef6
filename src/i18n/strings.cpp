/*
 * Reads the language list, string tables and fixed texts from the JSON files compiled into the
 * library, and fills placeholders in texts. Every embedded file is parsed once, on first use, into
 * a map keyed by file name that embeddedJson serves. languages() builds its list once from
 * languages.json. Lookups by code go through findLanguage, and an unknown code falls back to the
 * kDefaultLanguage entry. substitute and substituteEvery build a new string from pieces of the
 * original text instead of editing it in place.
 */
#include "i18n/strings.h"

#include <algorithm>
#include <stdexcept>

#include "i18n/embedded_tables.h"

namespace orbisk::i18n {

namespace {

// Linear walk over the list that a null fileName ends; it tells a missing file apart from one that
// exists.
const char* embeddedText(std::string_view fileName) {
  for (const auto* entry = detail::kEmbeddedTables; entry->fileName; ++entry)
    if (fileName == entry->fileName) return entry->text;
  return nullptr;
}

const nlohmann::ordered_json& embeddedJson(std::string_view fileName) {
  // Parsed once, on first use; the files are part of the build, so a parse error is a
  // build defect and throws.
  static std::map<std::string, nlohmann::ordered_json, std::less<>> parsed;
  // The lambda runs once because a function-local static is initialised once, even on concurrent
  // first calls, so all files are parsed together into `parsed`.
  static const bool loaded = [] {
    for (const auto* entry = detail::kEmbeddedTables; entry->fileName; ++entry)
      parsed.emplace(entry->fileName, nlohmann::ordered_json::parse(entry->text));
    return true;
  }();
  (void)loaded;
  // Returned for an unknown file name, so later .at calls on it throw instead of reading a missing
  // entry.
  static const nlohmann::ordered_json empty;
  auto it = parsed.find(fileName);
  return it == parsed.end() ? empty : it->second;
}

std::vector<Language> loadLanguages() {
  std::vector<Language> result;
  // Each field is read with .at, so a language entry missing any of them makes this throw.
  for (const auto& entry : embeddedJson("languages.json").at("languages")) {
    Language language;
    language.code = entry.at("code").get<std::string>();
    language.menuLabel = entry.at("menuLabel").get<std::string>();
    language.localeTag = entry.at("localeTag").get<std::string>();
    language.modelName = entry.at("modelName").get<std::string>();
    language.signatureFallback = entry.at("signatureFallback").get<std::string>();
    language.weekdaysShort = entry.at("weekdaysShort").get<std::vector<std::string>>();
    language.months = entry.at("months").get<std::vector<std::string>>();
    language.signs = entry.at("signs").get<std::vector<std::string>>();
    result.push_back(std::move(language));
  }
  return result;
}

const Language* findLanguage(std::string_view code) {
  // The returned pointer points into the static vector of languages() and stays valid for the
  // whole run.
  for (const auto& language : languages())
    if (language.code == code) return &language;
  return nullptr;
}

const nlohmann::ordered_json& fixedTexts() { return embeddedJson("fixed-texts.json"); }

bool isTurkish(std::string_view code) { return code == "tr"; }

}  // namespace

const std::vector<Language>& languages() {
  static const std::vector<Language> all = loadLanguages();
  return all;
}

bool isLanguageCode(std::string_view code) { return findLanguage(code) != nullptr; }

const Language& languageOrEnglish(std::string_view code) {
  if (const auto* language = findLanguage(code)) return *language;
  // Relies on languages.json listing kDefaultLanguage.
  return *findLanguage(kDefaultLanguage);
}

std::string localeTag(std::string_view code) { return languageOrEnglish(code).localeTag; }

std::string languageName(std::string_view code) { return languageOrEnglish(code).modelName; }

const StringTable* findStringTable(std::string_view code) {
  // Only a listed language's file can be reached: the code "languages" would otherwise select
  // languages.json.
  if (!isLanguageCode(code)) return nullptr;
  std::string fileName = std::string(code) + ".json";
  // embeddedJson would return its empty value for a missing file; checking the text first gives
  // nullptr instead.
  if (!embeddedText(fileName)) return nullptr;
  return &embeddedJson(fileName);
}

std::vector<std::string> shippedTableCodes() {
  std::vector<std::string> codes;
  for (const auto& language : languages())
    if (findStringTable(language.code)) codes.push_back(language.code);
  return codes;
}

std::string text(std::string_view code, std::string_view key) {
  const StringTable* table = findStringTable(code);
  // Relies on the table of kDefaultLanguage being shipped.
  if (!table) table = findStringTable(kDefaultLanguage);
  auto it = table->find(key);
  if (it == table->end()) throw std::out_of_range("no string '" + std::string(key) + "'");
  return it->get<std::string>();
}

const std::vector<std::string>& knownPlaceholders() {
  static const std::vector<std::string> names = {"age",   "amount", "astrologer", "chart",   "date", "dir",
                                                 "first", "house",  "id",         "last",    "lord", "n",
                                                 "name",  "offset", "path",       "reason",  "sign", "system",
                                                 "table", "time",   "total",      "transit", "utc",  "value"};
  return names;
}

std::vector<std::string> placeholdersIn(std::string_view text) {
  std::vector<std::string> found;
  // Walking the alphabetical name list yields each name once and in name order: "{name} {name}
  // {age}" gives ["age", "name"].
  for (const auto& name : knownPlaceholders())
    if (text.find("{" + name + "}") != std::string_view::npos) found.push_back(name);
  return found;
}

std::string substitute(std::string_view text, const std::map<std::string, std::string>& values) {
  struct Replacement {
    size_t position;
    size_t length;
    const std::string* value;
  };
  // Positions are found in the original text, so a value that itself contains a
  // placeholder is inserted as it is.
  std::vector<Replacement> replacements;
  for (const auto& [name, value] : values) {
    // A name that is not a known placeholder is skipped, even when the text contains it in braces.
    if (std::find(knownPlaceholders().begin(), knownPlaceholders().end(), name) == knownPlaceholders().end()) continue;
    std::string token = "{" + name + "}";
    // Only the first occurrence is replaced; substituteEvery handles repeats.
    size_t position = text.find(token);
    if (position != std::string_view::npos) replacements.push_back({position, token.size(), &value});
  }
  // std::map iterates by name, not by position. In "Hi {name}, age {age}", {age} is found at 15
  // before {name} at 3; sorting puts {name} first, so one left-to-right pass gives "Hi Ada, age
  // 30".
  std::sort(replacements.begin(), replacements.end(),
            [](const Replacement& a, const Replacement& b) { return a.position < b.position; });
  std::string result;
  size_t from = 0;
  for (const auto& replacement : replacements) {
    result.append(text.substr(from, replacement.position - from));
    result.append(*replacement.value);
    from = replacement.position + replacement.length;
  }
  result.append(text.substr(from));
  return result;
}

std::string substituteEvery(std::string_view text, std::string_view name, std::string_view value) {
  std::string token = "{" + std::string(name) + "}";
  std::string result;
  size_t from = 0;
  // The search resumes after the token in the original text, so a value that contains the token is
  // not expanded again.
  for (size_t position = text.find(token); position != std::string_view::npos; position = text.find(token, from)) {
    result.append(text.substr(from, position - from));
    result.append(value);
    from = position + token.size();
  }
  result.append(text.substr(from));
  return result;
}

std::string englishOrTurkish(std::string_view id, std::string_view code) {
  const auto& texts = fixedTexts().at("englishTurkish");
  auto it = texts.find(id);
  if (it == texts.end()) throw std::out_of_range("no English/Turkish text '" + std::string(id) + "'");
  // Every code other than "tr", including an unknown one, gets the English text.
  return it->at(isTurkish(code) ? "tr" : "en").get<std::string>();
}

std::string countdownLabel(int days, std::string_view code) {
  const auto& labels = fixedTexts().at("countdownLabels");
  // The labels are keyed by the number as text: 7 looks up "7", and a count with no entry, such as
  // 5, gives an empty label.
  auto it = labels.find(std::to_string(days));
  if (it == labels.end()) return {};
  auto own = it->find(code);
  return (own != it->end() ? *own : it->at("en")).get<std::string>();
}

std::string inlineFallback(std::string_view key, std::string_view code) {
  // A Turkish key without its own text falls through to the English fallback.
  if (isTurkish(code)) {
    const auto& turkish = fixedTexts().at("inlineTurkishFallbacks");
    if (auto it = turkish.find(key); it != turkish.end()) return it->get<std::string>();
  }
  const auto& english = fixedTexts().at("inlineEnglishFallbacks");
  auto it = english.find(key);
  return it == english.end() ? std::string() : it->get<std::string>();
}

}  // namespace orbisk::i18n
