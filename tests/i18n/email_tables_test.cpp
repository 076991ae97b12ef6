// The e-mail catalogue of every language: the composer replaces "{name}", "[OFFER]" and
// "[SIGN]" by position, so a body that loses a marker, gains a second one or breaks the
// paragraph form produces a broken e-mail in that language only.
#include <gtest/gtest.h>

#include <sstream>

#include "count_of.h"
#include "i18n/email_tables.h"
#include "i18n/strings.h"

using namespace orbisk::i18n;

namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (!text.empty() && text.back() == '\n') lines.push_back("");
  return lines;
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Latin, full-width and ideographic commas: CJK letters close with their own comma.
bool endsWithComma(const std::string& text) {
  return endsWith(text, ",") || endsWith(text, "，") || endsWith(text, "、");
}

bool hasComma(const std::string& text) {
  return text.find(',') != std::string::npos || text.find("，") != std::string::npos ||
         text.find("、") != std::string::npos;
}

// Empty when `body` has the composer's form, else what is wrong with it: greeting with
// "{name}" and a comma, empty line, one to three paragraphs separated by empty lines,
// empty line, "[OFFER]", empty line, closing ending in a comma, "[SIGN]".
std::string formProblem(const std::string& body) {
  const auto lines = linesOf(body);
  if (lines.size() < 8) return "too few lines";
  if (lines[0].find("{name}") == std::string::npos || !hasComma(lines[0])) return "greeting without {name} and comma";
  if (!lines[1].empty()) return "no empty line after the greeting";
  const size_t n = lines.size();
  if (lines[n - 1] != "[SIGN]") return "last line is not [SIGN]";
  if (!endsWithComma(lines[n - 2]) || lines[n - 2].find('[') != std::string::npos) return "closing without comma";
  if (!lines[n - 3].empty() || lines[n - 4] != "[OFFER]" || !lines[n - 5].empty())
    return "[OFFER] not on its own between empty lines";
  size_t paragraphs = 0;
  for (size_t i = 2; i < n - 5; ++i) {
    const bool paragraphLine = (i - 2) % 2 == 0;
    if (paragraphLine == lines[i].empty()) return "paragraphs not separated by exactly one empty line";
    if (paragraphLine) ++paragraphs;
  }
  if (paragraphs < 1 || paragraphs > 3) return std::to_string(paragraphs) + " paragraphs";
  return {};
}

// The emoji a template name opens with.
std::string leadingEmoji(const std::string& name) { return name.substr(0, name.find(' ')); }

}  // namespace

TEST(EmailTables, FormOfEveryTemplateAndOffer) {
  const EmailTable& english = emailTableFor("en");
  for (const auto& code : shippedEmailTableCodes()) {
    SCOPED_TRACE("e-mail table " + code);
    const EmailTable& table = *findEmailTable(code);
    EXPECT_EQ(table.signFallback, languageOrEnglish(code).signatureFallback);
    ASSERT_EQ(table.templates.size(), kEmailTemplateCount);
    ASSERT_EQ(table.offers.size(), kEmailOfferCount);
    for (size_t i = 0; i < kEmailTemplateCount; ++i) {
      const EmailTemplate& t = table.templates[i];
      SCOPED_TRACE("template " + std::to_string(i));
      EXPECT_FALSE(t.desc.empty());
      EXPECT_EQ(leadingEmoji(t.name), leadingEmoji(english.templates[i].name)) << t.name;
      EXPECT_GT(t.name.size(), leadingEmoji(t.name).size() + 1) << t.name;
      EXPECT_EQ(countOf(t.subject, "{name}"), 1u) << t.subject;
      EXPECT_GE(countOf(t.body, "{name}"), 1u);
      EXPECT_EQ(countOf(t.body, "[OFFER]"), 1u);
      EXPECT_EQ(countOf(t.body, "[SIGN]"), 1u);
      EXPECT_EQ(formProblem(t.body), "") << t.body;
      // Only {name} is filled in a template; any other placeholder would be sent as typed.
      for (const auto& placeholder : placeholdersIn(t.subject + t.body)) EXPECT_EQ(placeholder, "name");
    }
    for (size_t i = 0; i < kEmailOfferCount; ++i) {
      const EmailOffer& offer = table.offers[i];
      EXPECT_FALSE(offer.title.empty() || offer.desc.empty() || offer.text.empty()) << "offer " << i;
      EXPECT_TRUE(placeholdersIn(offer.text).empty()) << "offer " << i;
      EXPECT_EQ(countOf(offer.text, "[OFFER]") + countOf(offer.text, "[SIGN]"), 0u) << "offer " << i;
    }
    // The coupon code is typed by the client, so it survives every translation as is.
    EXPECT_EQ(countOf(table.offers[0].text, "**COSMIC30**"), 1u);
    EXPECT_NE(table.offers[0].title.find("COSMIC30"), std::string::npos);
  }
}

TEST(EmailTables, TranslatedTablesHaveNoEnglishTextLeft) {
  const EmailTable& english = emailTableFor("en");
  for (const auto& code : shippedEmailTableCodes()) {
    if (code == kDefaultLanguage) continue;
    const EmailTable& table = *findEmailTable(code);
    for (size_t i = 0; i < kEmailTemplateCount; ++i) {
      const auto& a = table.templates[i];
      const auto& b = english.templates[i];
      EXPECT_TRUE(a.name != b.name && a.desc != b.desc && a.subject != b.subject && a.body != b.body)
          << code << " template " << i;
    }
    for (size_t i = 0; i < kEmailOfferCount; ++i) {
      const auto& a = table.offers[i];
      const auto& b = english.offers[i];
      EXPECT_TRUE(a.title != b.title && a.desc != b.desc && a.text != b.text) << code << " offer " << i;
    }
  }
}

TEST(EmailTables, EnglishTextsGivenWordForWord) {
  const EmailTable& english = emailTableFor("en");
  EXPECT_EQ(english.signFallback, "[Your Name]");
  EXPECT_EQ(
      english.templates[0].body,
      "Dear {name},\n\nI hope you are doing well. While reviewing your birth chart, I noticed that you are entering "
      "one of the most critical developmental and karmic milestones of your life: your Saturn Return. Saturn "
      "triggers themes of responsibility, maturity, and building new structural foundations.\n\nTo plan the steps "
      "you'll take during this phase and make the most of this cosmic transition, I would love to explore your "
      "updated chart.\n\n[OFFER]\n\nBest regards,\n[SIGN]");
  EXPECT_EQ(
      english.templates[12].body,
      "Dear {name},\n\nThis is a warm reminder of our upcoming session together. I'm looking forward to it and have "
      "set aside the time to focus fully on your chart. Before we meet, feel free to jot down anything that's been "
      "on your mind — questions, decisions, or themes you'd like the stars' perspective on.\n\nIf you need to "
      "adjust the timing, just let me know and we'll find a slot that suits you.\n\n[OFFER]\n\nSee you soon,\n[SIGN]");
  EXPECT_EQ(english.templates[0].subject, "Cosmic Restructuring: Your Saturn Return is Approaching, {name} 🪐");
  EXPECT_EQ(english.templates[13].name, "🧾 Receipt & Thank-You Note");
  EXPECT_EQ(english.offers[0].text,
            "Also, as a return client, you can use the code **COSMIC30** to receive a 30% discount on this "
            "re-engagement session.");
  EXPECT_EQ(english.offers[7].title, "🏛️ Advanced Traditional Reading Add-on");
  for (size_t i = 0; i < kEmailTemplateCount; ++i)
    EXPECT_EQ(english.templates[i].body.rfind("Dear {name},\n\n", 0), 0u) << "template " << i;
}

TEST(EmailTables, CodesWithoutATableGetTheEnglishOne) {
  EXPECT_EQ(&emailTableFor("xx"), findEmailTable("en"));
  EXPECT_EQ(&emailTableFor(""), findEmailTable("en"));
  EXPECT_EQ(findEmailTable("xx"), nullptr);
  EXPECT_EQ(shippedEmailTableCodes().front(), "en");
}

TEST(EmailTables, FormCheckRejectsBrokenBodies) {
  // The check above is only as good as its form test; each of these must be refused.
  const std::string good = "Dear {name},\n\nOne.\n\nTwo.\n\n[OFFER]\n\nBest,\n[SIGN]";
  ASSERT_EQ(formProblem(good), "");
  for (const std::string bad : {
           "Dear {name}\n\nOne.\n\n[OFFER]\n\nBest,\n[SIGN]",               // greeting without comma
           "Dear,\n\nOne.\n\n[OFFER]\n\nBest,\n[SIGN]",                     // greeting without {name}
           "Dear {name},\n\nOne.\n\n\nTwo.\n\n[OFFER]\n\nBest,\n[SIGN]",    // two empty lines
           "Dear {name},\n\nOne.\nTwo.\n\n[OFFER]\n\nBest,\n[SIGN]",        // paragraph break missing
           "Dear {name},\n\nOne.\n\n[OFFER]\nBest,\n[SIGN]",                // no line after [OFFER]
           "Dear {name},\n\nOne.\n\n[OFFER]\n\nBest\n[SIGN]",               // closing without comma
           "Dear {name},\n\nOne.\n\n[OFFER]\n\nBest,\n\n[SIGN]",            // [SIGN] not right after
           "Dear {name},\n\n1\n\n2\n\n3\n\n4\n\n[OFFER]\n\nBest,\n[SIGN]",  // four paragraphs
           "Dear {name},\n\n[OFFER]\n\nBest,\n[SIGN]\n",                    // no paragraph, trailing break
       })
    EXPECT_NE(formProblem(bad), "") << bad;
}
