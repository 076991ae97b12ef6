// The pipeline's rows at a fixed "now": scores, tiers and templates at their boundaries,
// grouping and de-duplication, the dismissal map's 90 days, and the client currency.
#include <gtest/gtest.h>

#include "outreach/calendar_days.h"
#include "outreach/opportunities.h"

namespace orbisk::outreach {
namespace {

// A row of the visible list as the program reads it: its kind read from its name.
OutreachAlert listed(std::string id, std::string clientId, std::string name, std::string date, std::string status,
                     std::string contactedAt) {
  const store::AlertKind kind = store::alertKindOf(name);
  return {
      std::move(id), std::move(clientId), std::move(name), std::move(date), std::move(status), std::move(contactedAt),
      kind};
}

const Instant NOON = *dayStart("2026-12-16") + 12 * 3'600'000;  // 2026-12-16 12:00 UTC

std::string dayOffset(int days) { return utcDate(*dayStart("2026-12-16") + days * DAY_MS); }

OutreachClient client(const std::string& id, const std::string& status = "active") {
  return {id, "Client " + id, status, id + "@example.com", ""};
}

TEST(Pipeline, TransitScoresAndTiersAtTheBoundaries) {
  struct Case {
    int days;  // target date relative to today; daysRef is ceiling, so today at noon is 0
    double ltv;
    long long daysRef;
    double score;
    const char* tier;
  };
  const Case cases[] = {
      {0, 0, 0, 210, "high"},    {7, 0, 7, 203, "high"},      {8, 0, 8, 202, "med"},
      {30, 0, 30, 180, "med"},   {31, 0, 31, 179, "low"},     {120, 0, 120, 90, "low"},
      {10, 500, 10, 250, "med"}, {-5, 5000, -5, 515, "high"}, {240, 100, 240, 10, "low"},
  };
  for (const Case& c : cases) {
    PipelineInput in;
    in.clients = {client("a")};
    in.alerts = {listed("x", "a", "Transit Mars □ Natal Sun", dayOffset(c.days), "pending", "")};
    if (c.ltv > 0) in.sessions = {{"s", "a", dayOffset(-10), c.ltv, false, "", ""}};
    const auto ops = buildOpportunities(in, NOON);
    ASSERT_EQ(ops.size(), 1u) << c.days;
    EXPECT_EQ(ops[0].daysRef, c.daysRef) << c.days;
    EXPECT_DOUBLE_EQ(ops[0].score, c.score) << c.days;
    EXPECT_EQ(ops[0].tier(), c.tier) << c.days;
    EXPECT_EQ(ops[0].key(), "transit-x");
  }
}

TEST(Pipeline, DerivedRowsAtTheirDayLimits) {
  struct Case {
    const char* status;
    int daysSince;
    double fee;
    bool fromPackage;
    const char* focus;
    std::vector<std::pair<std::string, double>> expected;  // kind, score
    const char* dormantTier;
  };
  const Case cases[] = {
      {"active", 119, 0, false, "", {}, ""},
      {"active", 120, 0, false, "", {{"dormant", 90}}, "med"},
      {"active", 200, 1200, false, "", {{"dormant", 210}}, "med"},
      {"active", 240, 0, false, "", {{"dormant", 120}}, "high"},
      {"active", 500, 0, false, "", {{"dormant", 60 + 365.0 / 4}}, "high"},
      {"active", 200, 1200, true, "", {{"dormant", 110}}, "med"},  // a package session adds no fee
      {"passive", 59, 0, false, "Look at Saturn", {}, ""},
      {"passive", 90, 300, false, "Look at Saturn", {{"followup", 88}}, ""},
      {"passive", 300, 0, false, "Look at Saturn", {{"followup", 110}}, ""},  // never dormant
      {"passive", 300, 0, false, "   ", {}, ""},
      {"active", 130, 0, false, "Next", {{"dormant", 92.5}, {"followup", 76}}, "med"},
      {"active", -3, 0, false, "Next", {}, ""},  // a booked future appointment is the latest
  };
  for (const Case& c : cases) {
    PipelineInput in;
    in.clients = {client("a", c.status)};
    in.sessions = {{"s1", "a", dayOffset(-c.daysSince), c.fee, c.fromPackage, "", c.focus}};
    const auto ops = buildOpportunities(in, NOON);
    ASSERT_EQ(ops.size(), c.expected.size()) << c.status << " " << c.daysSince;
    for (std::size_t i = 0; i < ops.size(); ++i) {
      EXPECT_EQ(ops[i].kind(), c.expected[i].first);
      EXPECT_DOUBLE_EQ(ops[i].score, c.expected[i].second) << c.daysSince;
      EXPECT_EQ(ops[i].daysRef, c.daysSince);
      EXPECT_EQ(ops[i].templateIndex, 9);
      if (ops[i].kind() == "dormant") {
        EXPECT_EQ(ops[i].tier(), c.dormantTier);
        EXPECT_EQ(ops[i].key(), "dormant-a");
      } else {
        EXPECT_EQ(ops[i].tier(), "low");
        EXPECT_EQ(ops[i].key(), "followup-s1");
      }
    }
  }
}

TEST(Pipeline, FollowupTitleKeepsSixtyCharactersOfTheTrimmedFocus) {
  PipelineInput in;
  in.clients = {client("a", "passive")};
  const std::string focus = "  Ünïcode " + std::string(70, 'x') + "  ";
  in.sessions = {{"s1", "a", dayOffset(-61), 0, false, "", focus}};
  const auto ops = buildOpportunities(in, NOON);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].title(), "Planned follow-up: Ünïcode " + std::string(52, 'x'));
}

TEST(Pipeline, OnlyTheLatestSessionCounts) {
  PipelineInput in;
  in.clients = {client("a", "passive")};
  // Newest first: the focus of an older session does not make a follow-up.
  in.sessions = {{"new", "a", dayOffset(-70), 0, false, "", ""}, {"old", "a", dayOffset(-400), 0, false, "", "Plan"}};
  EXPECT_TRUE(buildOpportunities(in, NOON).empty());
}

TEST(Pipeline, DismissalsLastNinetyDays) {
  struct Case {
    int dismissedDaysAgo;
    bool shown;
  };
  for (const Case c : {Case{0, false}, Case{89, false}, Case{90, true}, Case{400, true}}) {
    PipelineInput in;
    in.clients = {client("a")};
    in.sessions = {{"s1", "a", dayOffset(-300), 0, false, "", "Plan"}};
    in.dismissed = {{"dormant-a", dayOffset(-c.dismissedDaysAgo)}, {"followup-s1", dayOffset(-c.dismissedDaysAgo)}};
    EXPECT_EQ(buildOpportunities(in, NOON).size(), c.shown ? 2u : 0u) << c.dismissedDaysAgo;
  }
  PipelineInput broken;  // a date that does not parse has no effect
  broken.clients = {client("a")};
  broken.sessions = {{"s1", "a", dayOffset(-300), 0, false, "", ""}};
  broken.dismissed = {{"dormant-a", "soon"}};
  EXPECT_EQ(buildOpportunities(broken, NOON).size(), 1u);
}

TEST(Pipeline, RankedByScoreWithTiesInTheirListOrder) {
  // Many equal scores (alerts of clients without value on the same day), a refund that makes
  // a client's value negative, fractions, and derived rows among the transits.
  PipelineInput in;
  for (int c = 0; c < 12; ++c) in.clients.push_back(client("c" + std::to_string(c)));
  in.sessions = {{"s0", "c0", dayOffset(-400), -5000, false, "", "Plan"},  // value below zero
                 {"s1", "c1", dayOffset(-130), 333.3, false, "", ""},
                 {"s2", "c2", dayOffset(-61), 12.5, false, "", "Next"}};
  for (int i = 0; i < 300; ++i)
    in.alerts.push_back(listed("a" + std::to_string(i), "c" + std::to_string(i % 12),
                               "Transit " + std::to_string(i % 5), dayOffset((i * 7) % 260 - 30), "pending", ""));
  in.alerts.push_back(listed("gone", "not-a-client", "Mars Return", dayOffset(3), "pending", ""));
  const auto ops = buildOpportunities(in, NOON);
  ASSERT_EQ(ops.size(), 305u);  // 301 transits, dormant c0 and c1, follow-ups of c0 and c2
  const auto madeAt = [&](const Opportunity& o) -> std::size_t {
    if (o.alert) return static_cast<std::size_t>(o.alert - in.alerts.data());
    return in.alerts.size() + 2 * static_cast<std::size_t>(o.client - in.clients.data()) + (o.followup ? 1 : 0);
  };
  for (std::size_t i = 1; i < ops.size(); ++i) {
    ASSERT_GE(ops[i - 1].score, ops[i].score) << i;
    if (ops[i - 1].score == ops[i].score) {
      EXPECT_LT(madeAt(ops[i - 1]), madeAt(ops[i])) << i;
    }
  }
  EXPECT_LT(ops.back().score, 0);  // c0's far alert: its value counts down to the cap
  EXPECT_EQ(ops.back().clientId(), "c0");
}

TEST(Pipeline, TemplatePreselectionByName) {
  const std::pair<const char*, int> cases[] = {
      {"Saturn Return", 0},
      {"Transit Saturn □ Natal Moon", 0},
      {"SATÜRN Dönüşü", 0},
      {"Jupiter Return", 1},
      {"Jüpiter Dönüşü", 1},
      {"Transit Uranus ☍ Natal Moon", 2},
      {"Uranüs Karşıtlığı", 2},
      {"Solar Return", 3},
      {"Güneş Dönüşü", 3},
      {"Transit Neptune □ Natal Moon", 4},
      {"Transit Pluto ☌ Natal Moon", 4},
      {"Lunar Return", 4},
      {"Ay Dönüşü", 4},
      {"Mars Return", 5},
      {"Nodal Return", 6},
      {"Kuzey Düğüm Dönüşü", 6},
      {"Transit Neptune □ Natal Sun", 9},
      {"Transit Pluto ☌ Natal Sun", 9},
      {"", 9},
  };
  for (const auto& [name, index] : cases) EXPECT_EQ(templateIndexFor(store::alertKindOf(name)), index) << name;
}

TEST(Pipeline, SolarReturnRowsCarryTheProfectionAtTheTargetDate) {
  PipelineInput in;
  in.clients = {client("a")};
  in.alerts = {listed("1", "a", "Solar Return", "2027-03-02", "pending", ""),
               listed("2", "a", "Saturn Return", "2027-04-01", "pending", "")};
  Instant asked = 0;
  in.profectionAt = [&](const std::string& id, Instant at) -> std::optional<chart::Profection> {
    EXPECT_EQ(id, "a");
    asked = at;
    return chart::Profection{36, 1, 0, "Mars"};
  };
  const auto ops = buildOpportunities(in, NOON);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(asked, *dayStart("2027-03-02"));
  for (const auto& o : ops) EXPECT_EQ(o.profection != nullptr, o.title() == "Solar Return");
}

TEST(Grouping, PastAndUpcomingRowsDeduplicatedAndSorted) {
  PipelineInput in;
  in.clients = {client("a"), client("b")};
  in.alerts = {
      listed("a1", "a", "Saturn Return", dayOffset(40), "pending", ""),
      listed("a2", "a", "Saturn Return", dayOffset(12), "pending", ""),  // the nearer one stays
      listed("a3", "a", "Mars Return", dayOffset(3), "contacted", "2026-12-10 10:00:00"),
      listed("a4", "a", "Jupiter Return", dayOffset(-20), "pending", ""),
      listed("a5", "a", "Jupiter Return", dayOffset(-4), "pending", ""),  // the most recent past stays
      listed("a6", "a", "Nodal Return", dayOffset(-9), "pending", ""),
      listed("b1", "b", "Saturn Return", dayOffset(100), "pending", ""),
  };
  in.sessions = {{"sb", "b", dayOffset(-300), 0, false, "", ""}};
  const auto groups = groupOpportunities(buildOpportunities(in, NOON));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].clientId, "a");  // the past row scores above 210
  std::vector<std::string> ups, pasts;
  for (const auto& o : groups[0].ups) ups.emplace_back(o.alertId());
  for (const auto& o : groups[0].pasts) pasts.emplace_back(o.alertId());
  EXPECT_EQ(ups, (std::vector<std::string>{"a3", "a2"}));
  EXPECT_EQ(pasts, (std::vector<std::string>{"a5", "a6"}));
  EXPECT_DOUBLE_EQ(groups[0].score, 230);  // the older duplicate counts before it is dropped
  // Dormant items sit among the upcoming ones, by their day count.
  ASSERT_EQ(groups[1].ups.size(), 2u);
  EXPECT_EQ(groups[1].ups[0].kind(), "transit");
  EXPECT_EQ(groups[1].ups[1].kind(), "dormant");
}

TEST(Grouping, EmptyInputGivesNoGroups) { EXPECT_TRUE(groupOpportunities({}).empty()); }

TEST(Currency, MostUsedSymbolAndTies) {
  struct Case {
    std::vector<std::string> sessions, packages;
    const char* expected;
  };
  const Case cases[] = {
      {{}, {}, "$"},        {{"€", "€", "$"}, {}, "€"},
      {{"", "₺"}, {}, "$"},                            // a missing symbol counts as "$", first counted wins the tie
      {{"₺", ""}, {}, "₺"}, {{"£"}, {"€", "€"}, "€"},  // packages count after sessions
  };
  for (const Case& c : cases) {
    std::vector<OutreachSession> sessions;
    std::vector<OutreachPackage> packages;
    for (const auto& s : c.sessions) sessions.push_back({"s", "a", "2026-01-01", 1, false, s, ""});
    sessions.push_back({"z", "other", "2026-01-01", 1, false, "¥", ""});
    for (const auto& p : c.packages) packages.push_back({"a", 1, p});
    EXPECT_EQ(mostUsedCurrency("a", sessions, packages), c.expected);
    // The panel's pass over every group at once: the same symbol; none for a group without value.
    std::vector<OpportunityGroup> groups(2);
    groups[0].clientId = "other";
    groups[1].clientId = "a";
    groups[1].ltv = 1;
    EXPECT_EQ(groupCurrencies(groups, sessions, packages), (std::vector<std::string>{"", c.expected}));
  }
}

}  // namespace
}  // namespace orbisk::outreach
