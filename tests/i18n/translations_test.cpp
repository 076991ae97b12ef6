// Checks over the translated string tables beyond keys and placeholders: no text left
// empty, the marks and glyphs that carry meaning kept, and no text silently left in
// English. A value equal to the English one is allowed only where the text is a proper
// name, a code or glyphs, and such values are listed explicitly below.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>

#include "count_of.h"
#include "i18n/email_tables.h"
#include "i18n/strings.h"
#include "same_as_english.h"

using namespace orbisk::i18n;

namespace {

// The emoji or symbol an English text opens with ("💡", "✨"), or empty.
std::string leadingSymbol(const std::string& text) {
  if (text.empty() || static_cast<unsigned char>(text[0]) < 0xE2) return {};
  return text.substr(0, text.find(' '));
}

}  // namespace

TEST(Translations, NoTextIsEmpty) {
  for (const auto& code : shippedTableCodes())
    for (const auto& [key, value] : findStringTable(code)->items())
      EXPECT_FALSE(value.get<std::string>().empty()) << code << "." << key;
}

TEST(Translations, BoldMarksAndOpeningSymbolsAreKept) {
  const StringTable& english = *findStringTable("en");
  for (const auto& code : shippedTableCodes()) {
    const StringTable& table = *findStringTable(code);
    for (const auto& [key, value] : english.items()) {
      const std::string source = value.get<std::string>();
      const std::string translated = table.value(key, std::string());
      EXPECT_EQ(countOf(translated, "**"), countOf(source, "**")) << code << "." << key;
      const std::string symbol = leadingSymbol(source);
      if (!symbol.empty()) {
        EXPECT_EQ(translated.rfind(symbol, 0), 0u) << code << "." << key << ": " << translated;
      }
    }
  }
}

TEST(Translations, ValuesEqualToEnglishOnlyWhereListed) {
  const StringTable& english = *findStringTable("en");
  for (const auto& code : shippedTableCodes()) {
    if (code == kDefaultLanguage) continue;
    const StringTable& table = *findStringTable(code);
    const std::set<std::string> listed = sameAsEnglishIn(code);
    std::set<std::string> allowed = sameAsEnglishAnywhere();
    allowed.insert(listed.begin(), listed.end());
    std::vector<std::string> same;
    for (const auto& [key, value] : english.items()) {
      if (table.value(key, std::string()) != value.get<std::string>()) continue;
      same.push_back(key);
      EXPECT_TRUE(allowed.count(key)) << code << "." << key << " is still the English text: " << value;
    }
    // A listed key that is translated after all is dropped from the list, so it stays short.
    for (const auto& key : listed)
      EXPECT_EQ(table.value(key, std::string()), english.value(key, std::string()))
          << code << "." << key << " is listed but translated";
    std::cout << "[ same as English ] " << code << ": " << same.size();
    for (const auto& key : same) std::cout << " " << key;
    std::cout << "\n";
  }
}

TEST(Translations, EveryLanguageShipsBothTables) {
  for (const auto& language : languages()) {
    EXPECT_NE(findStringTable(language.code), nullptr) << language.code;
    EXPECT_NE(findEmailTable(language.code), nullptr) << language.code;
  }
  EXPECT_EQ(shippedTableCodes().size(), 13u);
  EXPECT_EQ(shippedEmailTableCodes().size(), 13u);
}
