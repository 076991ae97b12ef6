// The provider: value forms of rows, the failure log, the states of opening, and
// statements running one at a time in the order issued.
#include <gtest/gtest.h>

#include <mutex>
#include <regex>

#include "store/diagnostic_log.h"
#include "store/log_capture.h"
#include "store/test_cluster.h"

namespace orbisk::store {
namespace {

using testing::openReady;
using testing::TestCluster;

using testing::LogCapture;

TEST(Database, RowsCarryTheValueFormsThePageExpects) {
  auto db = openReady(TestCluster::get().freshDatabase("values"));
  // The latitude goes in as a JSON number, and the new id comes back as text from RETURNING.
  const std::string id = db->query(
      "INSERT INTO clients (name, birth_date, birth_time, birth_place, latitude) VALUES ($1, $2, $3, $4, $5) "
      "RETURNING id",
      {"Ada", "1990-05-17", "14:30", "Paris", 48.8566})[0]["id"];
  db->query("INSERT INTO transit_alerts (client_id, transit_name, target_date) VALUES ($1, 'Solar Return', $2)",
            {id, "2026-05-17"});
  // package_id is set to NULL on purpose, so the later select can check that it reads back as JSON
  // null.
  db->query("INSERT INTO sessions (client_id, session_date, package_id) VALUES ($1, '2026-01-02', NULL)", {id});

  const Json c = db->query("SELECT * FROM clients")[0];
  // The id is a lowercase UUID with hex groups of 8-4-4-4-12 digits.
  EXPECT_TRUE(std::regex_match(c["id"].get<std::string>(), std::regex("[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}")));
  EXPECT_EQ(c["birth_date"], "1990-05-17");
  // A time written as '14:30' reads back with its seconds, as '14:30:00'.
  EXPECT_EQ(c["birth_time"], "14:30:00");
  EXPECT_EQ(c["latitude"], 48.8566);
  EXPECT_TRUE(c["longitude"].is_null());
  // status was not given, so this value comes from the table's default, as do fee, currency,
  // dismissed and the alert status below.
  EXPECT_EQ(c["status"], "active");
  // created_at reads back as text with a space between the date and the time, and optional
  // fractional seconds.
  EXPECT_TRUE(
      std::regex_match(c["created_at"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d(\.\d+)?)")))
      << c["created_at"];

  const Json s = db->query("SELECT fee, currency, package_id FROM sessions")[0];
  EXPECT_EQ(s, Json::parse(R"({"fee":120,"currency":"$","package_id":null})"));
  EXPECT_EQ(db->query("SELECT dismissed, status FROM transit_alerts")[0],
            Json::parse(R"({"dismissed":false,"status":"pending"})"));
  // count(*) comes back as a JSON number, not as text.
  EXPECT_EQ(db->query("SELECT COUNT(*) as count FROM sessions")[0]["count"], 1);
  // A statement that returns no rows yields an empty JSON array.
  EXPECT_EQ(db->query("UPDATE sessions SET fee = 90"), Json::array());
}

TEST(Database, FailedStatementIsLoggedWithoutItsParameters) {
  auto db = openReady(TestCluster::get().freshDatabase("log"));
  // Collects what the store logs while it is in scope, for reading later with text().
  LogCapture log;
  const std::string personal = "Jane Doe born in Springfield";
  const std::string sql = "SELECT * FROM clients WHERE id = $1";
  try {
    db->query(sql, {personal});
    FAIL() << "a text that is no UUID was accepted";
  } catch (const StoreError& e) {
    // The personal text is refused because it cannot be read as a uuid.
    EXPECT_NE(std::string(e.what()).find("uuid"), std::string::npos) << e.what();
  }
  // A check failure: the server's detail line would repeat the whole row.
  EXPECT_THROW(db->query("INSERT INTO clients (name, birth_date, birth_time, birth_place, status) VALUES ($1, "
                         "'2000-01-01', '00:00', $2, 'gone')",
                         {personal, personal}),
               StoreError);
  const std::string text = log.text();
  // The failing statement is logged after the prefix "SQL query error: ", and the name of the
  // violated check is logged too, but the parameter text that holds "Jane" must not appear.
  EXPECT_NE(text.find("SQL query error: " + sql), std::string::npos) << text;
  EXPECT_NE(text.find("clients_status_check"), std::string::npos) << text;
  EXPECT_EQ(text.find("Jane"), std::string::npos) << text;
}

// A data error quotes the refused value whole; blanking it for the log must not depend on
// its length (a 200,000-character date once overflowed the stack here).
TEST(Database, LongRefusedValueIsBlankedInTheLogWithoutCrashing) {
  auto db = openReady(TestCluster::get().freshDatabase("longvalue"));
  LogCapture log;
  // An 11-character date prefix followed by 200,000 Q characters, so the refused value quoted back
  // is huge.
  const std::string date = "2026-01-10 " + std::string(200'000, 'Q');
  EXPECT_THROW(db->query("SELECT $1::date AS d", {date}), StoreError);
  // A leading double quote followed by 50,000 characters.
  EXPECT_THROW(db->query("SELECT $1::date AS d", {"\"" + std::string(50'000, 'x')}), StoreError);
  const std::string text = log.text();
  EXPECT_NE(text.find("SQL query error:"), std::string::npos) << text.substr(0, 300);
  EXPECT_EQ(text.find("QQQQ"), std::string::npos);
  // Both failures together log less than 2,000 characters.
  EXPECT_LT(text.size(), 2'000u);
  // The connection still serves.
  EXPECT_EQ(db->query("SELECT 1 AS one")[0]["one"], 1);
}

// libpq passes parameters as C strings: without the check "a\0b" would be stored as "a".
TEST(Database, TextWithTheNulCharacterIsRefusedNotCutShort) {
  auto db = openReady(TestCluster::get().freshDatabase("nul"));
  const std::string insert =
      "INSERT INTO clients (name, birth_date, birth_time, birth_place) VALUES ($1, "
      "'2000-01-01', '00:00', $2)";
  // A NUL in the middle of the name and a name that is only a NUL are both refused.
  for (const std::string& name : {std::string("a\0b", 3), std::string(1, '\0')})
    EXPECT_THROW(db->query(insert, {name, "Paris"}), StoreError);
  // The check also covers later parameters, not only the first one.
  EXPECT_THROW(db->query(insert, {"Ada", std::string("Par\0is", 6)}), StoreError);
  // None of the refused inserts stored a row.
  EXPECT_EQ(db->query("SELECT COUNT(*) AS n FROM clients")[0]["n"], 0);
}

TEST(Database, StatementsRunInTheOrderIssued) {
  auto db = openReady(TestCluster::get().freshDatabase("order"));
  db->query("CREATE TABLE seq (id BIGSERIAL PRIMARY KEY, n INTEGER)");
  std::vector<std::future<Json>> pending;
  // All 200 inserts are queued without waiting for any of them, and their futures are kept.
  for (int i = 0; i < 200; ++i) pending.push_back(db->queryAsync("INSERT INTO seq (n) VALUES ($1)", {i}));
  // Issued before any insert is known to be done; still sees all of them.
  auto read = db->queryAsync("SELECT n FROM seq ORDER BY id");
  const Json rows = read.get();
  ASSERT_EQ(rows.size(), 200u);
  // Ids are given out in the order the inserts run, so reading n by id gives 0 to 199 only if the
  // statements ran in the order issued.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(rows[i]["n"], i);
}

TEST(Database, QueryIssuedWhileOpeningWaitsForIt) {
  // There is no waitUntilOpened call here, so the query below is issued while the database may
  // still be opening.
  Database db(TestCluster::get().freshDatabase("early"));
  EXPECT_EQ(db.query("SELECT count(*) AS n FROM clients")[0]["n"], 0);
  // Once the query has returned, opening is finished.
  EXPECT_FALSE(db.state().loading);
}

TEST(Database, OpeningFailureLeavesTheErrorAndRefusesQueries) {
  LogCapture log;
  DatabaseOptions options;
  // The socket folder does not exist, so connecting must fail.
  options.databaseUrl = "host=/nonexistent/orbisk-socket-dir port=5432 user=orbisk";
  Database db(options);
  EXPECT_FALSE(db.waitUntilOpened());
  const DatabaseState state = db.state();
  EXPECT_FALSE(state.loading);
  ASSERT_TRUE(state.error.has_value());
  EXPECT_FALSE(state.error->empty());
  // The opening failure is logged with this prefix.
  EXPECT_NE(log.text().find("Database initialization failed:"), std::string::npos);
  try {
    db.query("SELECT 1");
    FAIL();
  } catch (const StoreError& e) {
    // Every query after a failed opening throws with exactly this message.
    EXPECT_STREQ(e.what(), "Database not initialized");
  }
}

}  // namespace
}  // namespace orbisk::store
