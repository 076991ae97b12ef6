#include "i18n/email_tables.h"

#include <map>

#include <nlohmann/json.hpp>

#include "i18n/embedded_tables.h"
#include "i18n/strings.h"

namespace orbisk::i18n {

namespace {

// A body is stored as its list of lines, which keeps the data files readable; the
// composer works on the text joined with line breaks.
std::string joinLines(const nlohmann::json& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i].get<std::string>();
  }
  return text;
}

EmailTable parseTable(const char* json, const Language& language) {
  const auto data = nlohmann::json::parse(json);
  EmailTable table;
  table.signFallback = language.signatureFallback;
  for (const auto& entry : data.at("templates"))
    table.templates.push_back({entry.at("name").get<std::string>(), entry.at("desc").get<std::string>(),
                               entry.at("subject").get<std::string>(), joinLines(entry.at("body"))});
  for (const auto& entry : data.at("offers"))
    table.offers.push_back({entry.at("title").get<std::string>(), entry.at("desc").get<std::string>(),
                            entry.at("text").get<std::string>()});
  return table;
}

const std::map<std::string, EmailTable, std::less<>>& allTables() {
  // Parsed once, on first use; the files are part of the build, so a parse error is a
  // build defect and throws.
  static const auto tables = [] {
    std::map<std::string, EmailTable, std::less<>> result;
    for (const auto& language : languages()) {
      const std::string fileName = "email/" + language.code + ".json";
      for (const auto* entry = detail::kEmbeddedTables; entry->fileName; ++entry)
        if (fileName == entry->fileName) result.emplace(language.code, parseTable(entry->text, language));
    }
    return result;
  }();
  return tables;
}

}  // namespace

const EmailTable* findEmailTable(std::string_view code) {
  auto it = allTables().find(code);
  return it == allTables().end() ? nullptr : &it->second;
}

const EmailTable& emailTableFor(std::string_view code) {
  if (const auto* table = findEmailTable(code)) return *table;
  return *findEmailTable(kDefaultLanguage);
}

std::vector<std::string> shippedEmailTableCodes() {
  std::vector<std::string> codes;
  for (const auto& language : languages())
    if (findEmailTable(language.code)) codes.push_back(language.code);
  return codes;
}

}  // namespace orbisk::i18n
