// Every shipped string table must carry exactly the English keys, in the English order,
// with the same placeholders per key: a translation that drops "{n}" or renames a key
// would otherwise only show up as a wrong or missing text on screen.
#include <gtest/gtest.h>

#include <set>

#include "i18n/strings.h"

using namespace orbisk::i18n;

namespace {

std::vector<std::string> keysOf(const StringTable& table) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : table.items()) keys.push_back(key);
  return keys;
}

}  // namespace

TEST(StringTables, EnglishIsCompleteAndPlain) {
  const StringTable* english = findStringTable("en");
  ASSERT_NE(english, nullptr);
  // Keys are only ever added: a smaller table means a text the page still asks for was lost.
  EXPECT_GE(english->size(), 442u);
  for (const auto& [key, value] : english->items()) {
    ASSERT_TRUE(value.is_string()) << key;
    EXPECT_FALSE(value.get<std::string>().empty()) << key;
  }
}

TEST(StringTables, EveryShippedTableHasTheEnglishKeysAndPlaceholders) {
  const StringTable& english = *findStringTable("en");
  const auto englishKeys = keysOf(english);
  for (const auto& code : shippedTableCodes()) {
    SCOPED_TRACE("table " + code);
    const StringTable& table = *findStringTable(code);
    EXPECT_EQ(keysOf(table), englishKeys);
    for (const auto& [key, value] : english.items()) {
      auto it = table.find(key);
      if (it == table.end()) continue;  // reported by the key comparison above
      ASSERT_TRUE(it->is_string()) << key;
      EXPECT_EQ(placeholdersIn(it->get<std::string>()), placeholdersIn(value.get<std::string>())) << key;
    }
  }
}

TEST(StringTables, PlaceholdersAreOnlyTheKnownOnes) {
  // A misspelt placeholder ("{count}") would never be filled in and show as typed.
  const std::set<std::string> known(knownPlaceholders().begin(), knownPlaceholders().end());
  for (const auto& code : shippedTableCodes()) {
    for (const auto& [key, value] : findStringTable(code)->items()) {
      const std::string text = value.get<std::string>();
      for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        size_t close = text.find('}', open);
        ASSERT_NE(close, std::string::npos) << code << "." << key;
        EXPECT_TRUE(known.count(text.substr(open + 1, close - open - 1))) << code << "." << key << ": " << text;
      }
    }
  }
}

TEST(StringTables, LookupFallsBackToEnglishOnlyForTablesNotShipped) {
  EXPECT_EQ(text("en", "noClientFound"), "No clients found.");
  EXPECT_EQ(text("xx", "noClientFound"), "No clients found.");
  for (const auto& language : languages()) {
    if (findStringTable(language.code)) continue;
    EXPECT_EQ(text(language.code, "apiKeySaved"), "API Key saved successfully!") << language.code;
  }
  EXPECT_THROW(text("en", "noSuchKey"), std::out_of_range);
}
