// The sidebar's three filters over a small practice.
#include <gtest/gtest.h>

#include "workspace/client_filter.h"

namespace orbisk::workspace {
namespace {

using Json = nlohmann::json;
using Ids = std::vector<std::string>;

const Json& practice() {
  static const Json clients = Json::parse(R"([
    {"id": "ada", "name": "Ada Lovelace", "birth_place": "London, UK", "email": "ada@example.com", "tags": "Career, VIP", "status": "active"},
    {"id": "bea", "name": "Bea", "birth_place": "Caracas, Venezuela", "email": null, "tags": null, "status": "passive"},
    {"id": "cem", "name": "ÇELİK Cem", "birth_place": "Ankara", "email": "CEM@MAIL.TR", "tags": "vip,  friends ", "status": "active"},
    {"id": "dan", "name": "Dan", "birth_place": "Oslo", "status": "passive"}
  ])");
  return clients;
}

TEST(SidebarFilter, SearchStatusAndTagTogether) {
  const struct {
    SidebarFilter filter;
    Ids expected;
  } cases[] = {
      {{"", "all", ""}, {"ada", "bea", "cem", "dan"}},
      {{"car", "all", ""}, {"ada", "bea"}},   // raw tag text 'Career', place 'Caracas'
      {{"CAR", "all", ""}, {"ada", "bea"}},   // the search text is lower-cased too
      {{"example.com", "all", ""}, {"ada"}},  // e-mail
      {{"mail.tr", "all", ""}, {"cem"}},
      {{"çel", "all", ""}, {"cem"}},  // lower case beyond ASCII (Ç)
      {{" dan", "all", ""}, {}},      // not trimmed
      {{"", "active", ""}, {"ada", "cem"}},
      {{"", "passive", ""}, {"bea", "dan"}},
      {{"", "all", "  VIP "}, {"ada", "cem"}},  // tag trimmed, compared ignoring case
      {{"", "all", "friends"}, {"cem"}},
      {{"", "all", "fri"}, {}},  // whole tags only
      {{"", "all", "   "}, {"ada", "bea", "cem", "dan"}},
      {{"a", "active", "vip"}, {"ada", "cem"}},
      {{"lovelace", "passive", ""}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sidebarClientIds(practice(), c.filter), c.expected)
        << "search='" << c.filter.searchText << "' status=" << c.filter.status << " tag='" << c.filter.tag << "'";
}

}  // namespace
}  // namespace orbisk::workspace
