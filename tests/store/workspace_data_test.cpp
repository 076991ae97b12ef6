// loadWorkspaceData against a real database: empty and populated practices, the
// statistics record, and the selected client's card.
#include <gtest/gtest.h>

#include "store/test_cluster.h"
#include "store/workspace_data.h"

namespace orbisk::store {
namespace {

using testing::openReady;
using testing::TestCluster;

// Only the year and the optional selection are set. With no selection given, the load adds no
// selectedClient key, as ListsAndStatistics checks.
WorkspaceLoadInput year2026(std::optional<std::string> selected = std::nullopt) {
  WorkspaceLoadInput in;
  in.currentYear = 2026;
  in.selectedClientId = std::move(selected);
  return in;
}

// A new database has the tables but no rows. Each list comes back as an empty array rather than a
// missing key, and the revenue text still reads $0.
TEST(WorkspaceData, EmptyPracticeGivesEmptyListsAndZeroFigures) {
  auto db = openReady(TestCluster::get().freshDatabase("ws-empty"));
  const Json data = loadWorkspaceData(*db, year2026());
  EXPECT_EQ(data["clients"], Json::array());
  EXPECT_EQ(data["sessions"], Json::array());
  EXPECT_EQ(data["packages"], Json::array());
  EXPECT_EQ(data["stats"], Json::parse(R"({"totalClients":0,"totalSessions":0,"annualRevenue":"$0",
                                           "contacted":0,"booked":0})"));
  EXPECT_FALSE(data.contains("loadError"));
}

// Zoe is inserted before Ada. Because the clients list starts with Ada, the list is not in
// insertion order.
class PopulatedPractice : public ::testing::Test {
 protected:
  void SetUp() override {
    db = openReady(TestCluster::get().freshDatabase("ws"));
    zoe = addClient("Zoe");
    ada = addClient("Ada");
    // Revenue for 2026: Zoe's $2,000 plus Ada's $150 give $2,150, and the Trio package adds €300.
    // Trio's two sessions carry fee 0, and the 2025 session and the 2025 Old package fall outside
    // the year.
    pkg = db->query(
        "INSERT INTO packages (client_id, name, total_sessions, price, currency, purchased_at) "
        "VALUES ($1, 'Trio', 3, 300, '€', '2026-02-01') RETURNING id",
        {ada})[0]["id"];
    db->query(
        "INSERT INTO packages (client_id, name, total_sessions, price, purchased_at) VALUES ($1, 'Old', 2, "
        "100, '2025-01-01')",
        {ada});
    const char* addSession =
        "INSERT INTO sessions (client_id, session_date, fee, currency, package_id) VALUES ($1, $2, $3, $4, $5)";
    db->query(addSession, {ada, "2026-03-01", 0, "€", pkg});
    db->query(addSession, {ada, "2026-04-01", 0, "€", pkg});
    db->query(addSession, {ada, "2026-05-01", 150, "$", nullptr});
    db->query(addSession, {zoe, "2026-06-01", 2000, "$", nullptr});
    db->query(addSession, {zoe, "2025-06-01", 999, "$", nullptr});
    // The expected contacted count of 3 matches the three alerts that have a contacted_at,
    // including the pending one and the dismissed one. Booked is 1, from alert b alone.
    const char* addAlert =
        "INSERT INTO transit_alerts (client_id, transit_name, target_date, status, contacted_at, dismissed) "
        "VALUES ($1, $2, '2026-07-01', $3, $4, $5)";
    db->query(addAlert, {ada, "a", "contacted", "2026-06-01 10:00", false});
    db->query(addAlert, {ada, "b", "booked", "2026-06-01 10:00", true});  // dismissed still counts
    db->query(addAlert, {ada, "c", "pending", "2026-06-01 10:00", false});
    db->query(addAlert, {zoe, "d", "pending", nullptr, false});
    db->query(addAlert, {zoe, "e", "snoozed", nullptr, false});
  }
  std::string addClient(const std::string& name) {
    return db->query(
        "INSERT INTO clients (name, birth_date, birth_time, birth_place) VALUES ($1, '1990-01-02', "
        "'03:04', 'Paris') RETURNING id",
        {name})[0]["id"];
  }
  std::unique_ptr<Database> db;
  std::string ada, zoe, pkg;
};

// Sessions come newest first across both clients, last year's included. totalSessions counts all
// five rows, while revenue keeps only 2026.
TEST_F(PopulatedPractice, ListsAndStatistics) {
  const Json data = loadWorkspaceData(*db, year2026());
  ASSERT_EQ(data["clients"].size(), 2u);
  EXPECT_EQ(data["clients"][0]["name"], "Ada");
  std::vector<std::string> order;
  for (const auto& s : data["sessions"])
    order.push_back(s["session_date"].get<std::string>() + " " + s["client_name"].get<std::string>());
  EXPECT_EQ(order, (std::vector<std::string>{"2026-06-01 Zoe", "2026-05-01 Ada", "2026-04-01 Ada", "2026-03-01 Ada",
                                             "2025-06-01 Zoe"}));
  EXPECT_EQ(data["packages"].size(), 2u);
  EXPECT_EQ(data["stats"], Json::parse(R"({"totalClients":2,"totalSessions":5,"annualRevenue":"$2,150 + €300",
                                           "contacted":3,"booked":1})"));
  EXPECT_FALSE(data.contains("selectedClient"));
}

// The tag is set after the fixture ran, so seeing vip shows the selected client row is read at
// load time. Old has no sessions and so is absent from usedCounts.
TEST_F(PopulatedPractice, SelectedClientGetsFreshRowSessionsPackagesAndUsedCounts) {
  db->query("UPDATE clients SET tags = 'vip' WHERE id = $1", {ada});
  const Json data = loadWorkspaceData(*db, year2026(ada));
  EXPECT_EQ(data["selectedClient"]["tags"], "vip");
  ASSERT_EQ(data["selectedSessions"].size(), 3u);
  EXPECT_EQ(data["selectedSessions"][0]["session_date"], "2026-05-01");
  ASSERT_EQ(data["selectedPackages"].size(), 2u);
  EXPECT_EQ(data["selectedPackages"][0]["name"], "Old");  // purchased first
  EXPECT_EQ(data["usedCounts"], Json({{pkg, 2}}));
}

// Once Ada's row is deleted, totalSessions falls from 5 to Zoe's 2, so her sessions go with her.
// selectedSessions stays an empty array rather than a missing key.
TEST_F(PopulatedPractice, SelectionThatNoLongerExistsKeepsNoRow) {
  db->query("DELETE FROM clients WHERE id = $1", {ada});
  const Json data = loadWorkspaceData(*db, year2026(ada));
  EXPECT_FALSE(data.contains("selectedClient"));
  EXPECT_EQ(data["selectedSessions"], Json::array());
  EXPECT_EQ(data["stats"]["totalSessions"], 2);
}

// Dropping packages makes the third read fail. The two reads before it keep their keys, later keys
// such as stats are absent, and loadError names the table.
TEST(WorkspaceData, FailedStepStopsTheLoadKeepingWhatWasRead) {
  auto db = openReady(TestCluster::get().freshDatabase("ws-fail"));
  db->query("DROP TABLE packages");
  const Json data = loadWorkspaceData(*db, year2026());
  EXPECT_TRUE(data.contains("clients"));
  EXPECT_TRUE(data.contains("sessions"));
  EXPECT_FALSE(data.contains("packages"));
  EXPECT_FALSE(data.contains("stats"));
  EXPECT_NE(data.value("loadError", "").find("packages"), std::string::npos) << data.dump();
}

}  // namespace
}  // namespace orbisk::store
