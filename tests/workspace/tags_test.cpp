// Tag text in and out of its stored form, and the vocabulary the filters offer.
#include <gtest/gtest.h>

#include "workspace/tags.h"

namespace orbisk::workspace {
namespace {

using Json = nlohmann::json;
using Tags = std::vector<std::string>;

TEST(ParseTags, SplitsTrimsAndDropsRepeatsIgnoringCase) {
  const struct {
    std::optional<std::string> stored;
    Tags expected;
  } cases[] = {
      {std::nullopt, {}},
      {"", {}},
      {" , ,", {}},
      {"VIP, vip, Career,, ", {"VIP", "Career"}},
      {"career,Career,CAREER", {"career"}},
      {"b, a", {"b", "a"}},                               // order kept, not sorted
      {"İstanbul, Ärzte, ärzte", {"İstanbul", "Ärzte"}},  // lower case beyond ASCII
      {"\u00A0VIP\u00A0", {"VIP"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseTags(c.stored ? std::optional<std::string_view>(*c.stored) : std::nullopt), c.expected)
        << c.stored.value_or("<none>");
}

TEST(JoinTags, StoredFormAndNullForNothing) {
  const struct {
    Tags tags;
    std::optional<std::string> stored;
  } cases[] = {
      {{"VIP", "vip", "Career", "", " "}, "VIP, Career"},
      {{"a,b"}, "a, b"},   // a typed comma makes two tags
      {{}, std::nullopt},  // removing every tag stores NULL, not ""
      {{" ", ","}, std::nullopt},
      {{"<script>alert(1)</script>", "🌙 Moon"}, "<script>alert(1)</script>, 🌙 Moon"},
  };
  for (const auto& c : cases) EXPECT_EQ(joinTags(c.tags), c.stored) << ::testing::PrintToString(c.tags);
}

TEST(TagVocabulary, UnionInNameOrderFirstFormWinsSortedByLocale) {
  const Json clients = Json::parse(R"([
    {"name": "Ada", "tags": "vip, Career"},
    {"name": "Bea", "tags": null},
    {"name": "Cem", "tags": "VIP, Ölçü, Zeta, item10, item9"},
    {"name": "Dan"}
  ])");
  // "vip" was met first; numeric ordering puts item9 before item10.
  EXPECT_EQ(tagVocabulary(clients, "en-US"), (Tags{"Career", "item9", "item10", "Ölçü", "vip", "Zeta"}));
  // Swedish sorts Ö after Z.
  EXPECT_EQ(tagVocabulary(clients, "sv-SE"), (Tags{"Career", "item9", "item10", "vip", "Zeta", "Ölçü"}));
  EXPECT_EQ(tagVocabulary(Json::array(), "en-US"), Tags{});
}

}  // namespace
}  // namespace orbisk::workspace
