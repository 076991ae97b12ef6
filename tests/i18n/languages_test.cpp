/*
 * Checks the language table: thirteen codes in menu order with full name lists, locale tags and
 * model names with English for unknown codes, and fixed texts that exist only in English, Turkish
 * or a few variants.
 */
#include <gtest/gtest.h>

#include "i18n/strings.h"

using namespace orbisk::i18n;

TEST(Languages, ThirteenInMenuOrderWithCompleteNameLists) {
  std::vector<std::string> codes;
  for (const auto& language : languages()) {
    codes.push_back(language.code);
    SCOPED_TRACE(language.code);
    EXPECT_EQ(language.weekdaysShort.size(), 7u);
    EXPECT_EQ(language.months.size(), 12u);
    EXPECT_EQ(language.signs.size(), 12u);
    EXPECT_FALSE(language.menuLabel.empty());
    EXPECT_FALSE(language.signatureFallback.empty());
  }
  EXPECT_EQ(codes,
            (std::vector<std::string>{"en", "tr", "de", "es", "fr", "pt", "ru", "th", "zh", "hi", "ja", "it", "id"}));
}

TEST(Languages, LocaleTagsAndModelNamesWithEnglishForUnknownCodes) {
  struct Case {
    const char* code;
    const char* tag;
    const char* name;
  };
  // Lookups are case-sensitive: EN is not a code, so like xx and the empty code it falls back to
  // en-US and English.
  for (const Case& c : {Case{"en", "en-US", "English"}, Case{"pt", "pt-BR", "Brazilian Portuguese"},
                        Case{"zh", "zh-CN", "Simplified Chinese"}, Case{"id", "id-ID", "Indonesian"},
                        Case{"xx", "en-US", "English"}, Case{"", "en-US", "English"}, Case{"EN", "en-US", "English"}}) {
    EXPECT_EQ(localeTag(c.code), c.tag) << c.code;
    EXPECT_EQ(languageName(c.code), c.name) << c.code;
  }
  EXPECT_TRUE(isLanguageCode("th"));
  EXPECT_FALSE(isLanguageCode("EN"));
}

TEST(Languages, CalendarAndSignNamesArePerLanguage) {
  const auto& german = languageOrEnglish("de");
  // The weekday list starts on Sunday, and months and signs are zero-based: index 2 is March,
  // index 4 is Leo.
  EXPECT_EQ(german.weekdaysShort.front(), "So");
  EXPECT_EQ(german.months[2], "März");
  EXPECT_EQ(german.signs[4], "Löwe");
  EXPECT_EQ(languageOrEnglish("ja").months[11], "12月");
  EXPECT_EQ(languageOrEnglish("en").signs.back(), "Pisces");
  EXPECT_EQ(languageOrEnglish("tr").signatureFallback, "[Adınız]");
}

// Every language other than Turkish gets the English text; an unknown key throws std::out_of_range
// rather than returning empty.
TEST(FixedTexts, EnglishAndTurkishOnly) {
  EXPECT_EQ(englishOrTurkish("apiCallFailed", "it"), "API call failed.");
  EXPECT_EQ(englishOrTurkish("apiCallFailed", "tr"), "API çağrısı başarısız oldu.");
  EXPECT_EQ(englishOrTurkish("scheduledSessionTopic", "de"), "Scheduled Session");
  EXPECT_EQ(englishOrTurkish("scheduledSessionTopic", "tr"), "Planlanmış Seans");
  EXPECT_THROW(englishOrTurkish("noSuchText", "en"), std::out_of_range);
}

// Day counts 30, 7 and 3 have labels; Spanish and Turkish are translated while Italian and
// Japanese get English, and 8 days has no label and gives an empty string.
TEST(FixedTexts, CountdownLabelsExistInSixVariants) {
  EXPECT_EQ(countdownLabel(7, "es"), "🚨 1 Semana restante (Contacto)");
  EXPECT_EQ(countdownLabel(7, "it"), "🚨 1 Week Left (Outreach Time)");
  EXPECT_EQ(countdownLabel(30, "tr"), "⚠️ 1 Ay Kaldı (Seans Teklifi)");
  EXPECT_EQ(countdownLabel(3, "ja"), "🔥 3 Days Left (Critical Prep)");
  EXPECT_EQ(countdownLabel(8, "en"), "");
}

// Turkish falls back to English for aiSummaryBtn while aiDeleteConfirm has a Turkish text; a key
// without an inline fallback gives an empty string.
TEST(FixedTexts, InlineFallbacksOfTheSessionAiControls) {
  EXPECT_EQ(inlineFallback("aiSummaryBtn", "de"), "Get Summary");
  EXPECT_EQ(inlineFallback("aiDeleteConfirm", "en"), "Are you sure you want to delete this AI analysis?");
  EXPECT_EQ(inlineFallback("aiDeleteConfirm", "tr"), "Bu AI analizini silmek istediğinize emin misiniz?");
  EXPECT_EQ(inlineFallback("aiSummaryBtn", "tr"), "Get Summary");
  EXPECT_EQ(inlineFallback("saveBtn", "en"), "");
}
