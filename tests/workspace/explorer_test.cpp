// The explorer's search and sort orders (collation of the UI language, numbers inside
// texts, clients without sessions) and the referrals report's grouping and crediting.
#include <gtest/gtest.h>

#include "workspace/explorer.h"
#include "workspace/referrals.h"

namespace orbisk::workspace {
namespace {

Json client(const std::string& id, const std::string& name, const std::string& extra = "{}") {
  Json c = Json::parse(extra);
  c["id"] = id;
  c["name"] = name;
  if (!c.contains("status")) c["status"] = "active";
  return c;
}

std::vector<std::string> names(const ExplorerIndex& index, const ExplorerQuery& q) {
  std::vector<std::string> out;
  for (std::size_t i : index.rows(q)) {
    out.push_back(q.kind == "clients" ? columnText(index.clients()[i], "name") : index.sessions()[i].topic);
  }
  return out;
}

TEST(Explorer, ClientSortOrdersPerLanguage) {
  const Json clients = Json::array({client("1", "Zeynep", R"({"phone": "555 0101"})"),
                                    client("2", "Çelik", R"({"status": "passive", "country": "Türkiye"})"),
                                    client("3", "Cem", R"({"birth_date": "1990-05-01"})"), client("4", "Client 10"),
                                    client("5", "client 9")});
  const Json sessions = Json::parse(R"([
    {"client_id": "1", "session_date": "2026-03-01", "fee": 100, "topic": "a"},
    {"client_id": "1", "session_date": "2025-01-01", "fee": 50, "topic": "b"},
    {"client_id": "4", "session_date": "2026-01-01", "fee": 500, "topic": "c"}])");
  const ExplorerIndex en(clients, sessions, Json::array(), "en");
  const ExplorerIndex tr(clients, sessions, Json::array(), "tr");
  struct Case {
    const ExplorerIndex& index;
    ExplorerQuery query;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases{
      // English puts Ç with C (and compares the next letters); Turkish gives it a place after C.
      {en, {"clients", "", "name", false}, {"Çelik", "Cem", "client 9", "Client 10", "Zeynep"}},
      {tr, {"clients", "", "name", false}, {"Cem", "client 9", "Client 10", "Çelik", "Zeynep"}},
      {en, {"clients", "", "name", true}, {"Zeynep", "Client 10", "client 9", "Cem", "Çelik"}},
      // Session counts ascending then descending; equal counts keep name order.
      {en, {"clients", "", "sessions", false}, {"Çelik", "Cem", "client 9", "Client 10", "Zeynep"}},
      {en, {"clients", "", "sessions", true}, {"Zeynep", "Client 10", "Çelik", "Cem", "client 9"}},
      // No session sorts as 0 under the last session; the value sums the fees.
      {en, {"clients", "", "lastSession", true}, {"Zeynep", "Client 10", "Çelik", "Cem", "client 9"}},
      {en, {"clients", "", "value", true}, {"Client 10", "Zeynep", "Çelik", "Cem", "client 9"}},
      // The search: trimmed, any case, in phone, country and status too.
      {en, {"clients", "  CLIENT ", "name", false}, {"client 9", "Client 10"}},
      // Typing on narrows the last answer; a shorter text searches everything again.
      {en, {"clients", "client 1", "name", false}, {"Client 10"}},
      {en, {"clients", "c", "name", false}, {"Cem", "client 9", "Client 10", "Zeynep"}},  // "active" holds a c
      {en, {"clients", "0101", "name", false}, {"Zeynep"}},
      {en, {"clients", "türk", "name", false}, {"Çelik"}},
      {en, {"clients", "passive", "name", false}, {"Çelik"}},
      {en, {"clients", "nobody", "name", false}, {}},
      // A new order keeps the search; equal counts keep name order in either direction.
      {en, {"clients", "c", "sessions", true}, {"Zeynep", "Client 10", "Cem", "client 9"}},
      {en, {"clients", "c", "sessions", false}, {"Cem", "client 9", "Client 10", "Zeynep"}},
      // Sessions: by fee; an unknown column orders by date.
      {en, {"sessions", "", "fee", false}, {"b", "a", "c"}},
      {en, {"sessions", "", "whatever", false}, {"b", "c", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query.sortKey + (c.query.descending ? " desc " : " asc ") + c.query.searchText);
    EXPECT_EQ(names(c.index, c.query), c.expected);
  }
  EXPECT_THROW(en.rows({"alerts", "", "name", false}), std::invalid_argument);
}

TEST(Explorer, MetricsPerCurrencyInFirstMetOrder) {
  const Json clients = Json::array({client("1", "Ada")});
  const Json sessions = Json::parse(R"([
    {"client_id": "1", "session_date": "2026-03-01", "fee": 1500, "currency": "€"},
    {"client_id": "1", "session_date": "2026-02-01", "fee": 200, "currency": null},
    {"client_id": "1", "session_date": "2026-01-01", "fee": 300, "currency": "$", "package_id": "p"}])");
  const Json packages = Json::parse(R"([{"client_id": "1", "price": 1000, "currency": "$"}])");
  const ExplorerIndex index(clients, sessions, packages, "en");
  const ClientMetrics& m = index.metrics(0);
  EXPECT_EQ(m.count, 3);
  EXPECT_EQ(m.last, "2026-03-01");
  EXPECT_EQ(m.ltvTotal, 2700);
  EXPECT_EQ(ltvText(m, "en-US"), "€1,500 + $1,200");
}

TEST(Referrals, NormaliseGroupAndCredit) {
  EXPECT_EQ(normaliseReferral("  My   Friend\tANNA  "), "my friend anna");
  const Json clients = Json::array({
      client("1", "Al"),
      client("2", "Anna"),
      client("3", "Anna Smith"),
      client("4", "Bea", R"({"referral_source": "my friend anna smith"})"),
      client("5", "Cy", R"({"referral_source": " Instagram "})"),
      client("6", "Di", R"({"referral_source": "instagram"})"),
      client("7", "Ed", R"({"referral_source": "al"})"),
      client("8", "Flo", R"({"referral_source": "Anna"})"),
      client("9", "Gus", R"({"referral_source": "   "})"),
  });
  const ReferralReport r = referralReport(clients, "en");
  EXPECT_EQ(r.withSource, 5);
  ASSERT_EQ(r.sources.size(), 4u);
  // Most clients first, then the written form by collation; the first written form stays.
  EXPECT_EQ(r.sources[0].label, "Instagram");
  EXPECT_EQ(r.sources[0].names, (std::vector<std::string>{"Cy", "Di"}));
  EXPECT_EQ(r.sources[1].label, "al");
  EXPECT_EQ(r.sources[2].label, "Anna");
  EXPECT_EQ(r.sources[3].label, "my friend anna smith");
  // The longer name wins ('Anna Smith' over 'Anna'); 'Al' is too short to be credited.
  ASSERT_EQ(r.referrers.size(), 2u);
  EXPECT_EQ(r.referrers[0].name, "Anna");
  EXPECT_EQ(r.referrers[0].referred, std::vector<std::string>{"Flo"});
  EXPECT_EQ(r.referrers[1].name, "Anna Smith");
  EXPECT_EQ(r.referrers[1].referred, std::vector<std::string>{"Bea"});
  EXPECT_EQ(r.credited, 2);
  EXPECT_TRUE(referralReport(Json::array({client("1", "Al")}), "en").sources.empty());
}

}  // namespace
}  // namespace orbisk::workspace
