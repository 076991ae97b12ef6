// What the database itself refuses or cascades, as the writers of the practice data
// rely on it.
#include <gtest/gtest.h>

#include "store/test_cluster.h"

namespace orbisk::store {
namespace {

using testing::openReady;
using testing::TestCluster;

class Constraints : public ::testing::Test {
 protected:
  void SetUp() override {
    db = openReady(TestCluster::get().freshDatabase("constraints"));
    // Each test gets its own fresh database from the shared test cluster, with two clients already
    // in it, so the tests can tell one client's rows from the other's.
    ada = addClient("Ada");
    bob = addClient("Bob");
  }
  // Inserts a client with fixed birth data and returns the new id, read as text from the first row
  // that RETURNING gives back.
  std::string addClient(const std::string& name) {
    return db->query(
        "INSERT INTO clients (name, birth_date, birth_time, birth_place) VALUES ($1, '1990-01-02', "
        "'03:04', 'Paris') RETURNING id",
        {name})[0]["id"];
  }
  // Reads the column n of the first row as an integer, so the SQL must name its count n or the
  // lookup fails.
  long long count(const std::string& sql, const Json& params = Json::array()) {
    return db->query(sql, params)[0]["n"].get<long long>();
  }
  std::unique_ptr<Database> db;
  std::string ada, bob;
};

TEST_F(Constraints, RefusedWrites) {
  struct Case {
    const char* what;
    const char* sql;
    Json params;
    const char* messagePart;
  };
  const std::string alert =
      "INSERT INTO transit_alerts (client_id, transit_name, target_date) VALUES ($1, 'Saturn Return', "
      "'2026-02-01')";
  // This first alert makes the later case that reuses the same statement and client a duplicate of
  // (client, transit, date).
  db->query(alert, {ada});
  // Each case gives a description, a statement, its parameters and a piece of the server's message
  // that the error must contain.
  const std::vector<Case> cases = {
      {"status outside active/passive",
       "INSERT INTO clients (name, birth_date, birth_time, birth_place, status) VALUES ('X', '2000-01-01', "
       "'00:00', 'Y', 'archived')",
       Json::array(), "check constraint"},
      {"client without a name",
       "INSERT INTO clients (birth_date, birth_time, birth_place) VALUES ('2000-01-01', '00:00', 'Y')", Json::array(),
       "not-null"},
      {"same client, transit and date twice", alert.c_str(), {ada}, "unique constraint"},
      {"session of a client that does not exist",
       "INSERT INTO sessions (client_id, session_date) VALUES (gen_random_uuid(), '2026-01-01')", Json::array(),
       "foreign key"},
      {"package without a purchase date",
       "INSERT INTO packages (client_id, name, total_sessions) VALUES ($1, 'Trio', 3)",
       {ada},
       "not-null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      db->query(c.sql, c.params);
      // Reached only if the database accepted the write.
      ADD_FAILURE() << "accepted";
    } catch (const StoreError& e) {
      // Only StoreError is caught, so any other exception leaves the loop and fails the whole
      // test.
      EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
    }
  }
}

TEST_F(Constraints, ScanInsertSkipsAnAlertItAlreadyHas) {
  // A repeated (client, transit, date) triple is silently dropped here, instead of raising the
  // unique-constraint error that RefusedWrites expects.
  const char* scanInsert =
      "INSERT INTO transit_alerts (client_id, transit_name, target_date)\nVALUES ($1, $2, $3)\n"
      "ON CONFLICT (client_id, transit_name, target_date) DO NOTHING";
  db->query(scanInsert, {ada, "Jupiter trine Sun", "2026-03-04"});
  db->query(scanInsert, {ada, "Jupiter trine Sun", "2026-03-04"});
  // The same transit and date for another client is a different triple and is kept: three inserts,
  // one dropped, so the count is 2.
  db->query(scanInsert, {bob, "Jupiter trine Sun", "2026-03-04"});
  EXPECT_EQ(count("SELECT count(*) AS n FROM transit_alerts"), 2);
}

TEST_F(Constraints, DeletingAClientTakesItsSessionsPackagesAndAlertsOnly) {
  // Each client gets one package, one session linked to it and one alert, so after Ada's delete
  // each table should hold exactly Bob's one row.
  for (const auto& id : {ada, bob}) {
    const std::string pkg = db->query(
        "INSERT INTO packages (client_id, name, total_sessions, purchased_at) "
        "VALUES ($1, 'Trio', 3, '2026-01-01') RETURNING id",
        {id})[0]["id"];
    db->query("INSERT INTO sessions (client_id, session_date, package_id) VALUES ($1, '2026-01-05', $2)", {id, pkg});
    db->query(
        "INSERT INTO transit_alerts (client_id, transit_name, target_date) VALUES ($1, 'Solar Return', "
        "'2026-06-01')",
        {id});
  }
  // Only the client row is deleted, so its sessions, packages and alerts can only go through the
  // schema's cascades.
  db->query("DELETE FROM clients WHERE id = $1", {ada});
  for (const char* table : {"sessions", "packages", "transit_alerts"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(count(std::string("SELECT count(*) AS n FROM ") + table + " WHERE client_id = $1", {ada}), 0);
    // Bob's single remaining row in each table shows the delete reached only Ada's rows.
    EXPECT_EQ(count(std::string("SELECT count(*) AS n FROM ") + table + " WHERE client_id = $1", {bob}), 1);
  }
}

TEST_F(Constraints, SessionsMayPointAtAPackageThatIsGone) {
  // No foreign key on package_id: a package is deleted after unlinking its sessions,
  // and a stale link must never block a write.
  db->query(
      "INSERT INTO sessions (client_id, session_date, package_id) VALUES ($1, '2026-01-05', "
      "gen_random_uuid())",
      {ada});
  // The random package id matches no package, yet the session was stored with its link in place.
  EXPECT_EQ(count("SELECT count(*) AS n FROM sessions WHERE package_id IS NOT NULL"), 1);
}

}  // namespace
}  // namespace orbisk::store
