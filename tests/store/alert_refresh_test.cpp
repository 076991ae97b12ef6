// The outreach refresh against a real PostgreSQL: the scan's rows, the "Yaş" cleanup,
// booked promotion, passive clients, failures, and refreshes running at the same time.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "chart/timezone.h"
#include "chart/transit_scan.h"
#include "store/diagnostic_log.h"
#include "store/log_capture.h"
#include "store/test_cluster.h"

namespace orbisk::store {
namespace {

using testing::TestCluster;

// 2026-03-01T10:00:00Z: the window runs from 30 January to 27 September 2026.
constexpr std::int64_t NOW = 1'772'359'200'000;

// A database whose refreshes run at NOW, open and ready, its first refresh over.
std::unique_ptr<Database> openAtNow(const DatabaseOptions& options) {
  auto db = std::make_unique<Database>(options, [] { return NOW; });
  EXPECT_TRUE(db->waitUntilOpened()) << db->state().error.value_or("");
  db->waitForRefreshes();
  return db;
}

std::string addClient(Database& db, const std::string& name, const std::string& date, const std::string& time,
                      const std::string& status = "active", const Json& zone = nullptr) {
  return db.query(
      "INSERT INTO clients (name, birth_date, birth_time, birth_place, status, timezone) VALUES ($1, $2, "
      "$3, 'Somewhere', $4, $5) RETURNING id",
      {name, date, time, status, zone})[0]["id"];
}

// (name, date) of a client's stored alerts.
std::multiset<std::pair<std::string, std::string>> storedAlerts(Database& db, const std::string& clientId) {
  std::multiset<std::pair<std::string, std::string>> out;
  for (const Json& r :
       db.query("SELECT transit_name, target_date FROM transit_alerts WHERE client_id = $1", {clientId}))
    out.insert({r["transit_name"].get<std::string>(), r["target_date"].get<std::string>()});
  return out;
}

using testing::LogCapture;

TEST(AlertRefresh, StoresWhatTheScannerFindsForEachActiveClient) {
  auto db = openAtNow(TestCluster::get().freshDatabase("scan"));
  const std::string may = addClient(*db, "May", "1985-05-17", "14:20:00");
  const std::string zoned = addClient(*db, "Zoned", "1972-11-03", "23:45:00", "active", "Asia/Tokyo");
  db->refreshAlerts();

  const chart::TransitTable table = chart::buildTransitTable(NOW - chart::SCAN_LOOKBACK_MS, chart::SCAN_DAYS);
  for (const auto& [id, date, time, zone] :
       {std::tuple{may, "1985-05-17", "14:20", ""}, std::tuple{zoned, "1972-11-03", "23:45", "Asia/Tokyo"}}) {
    std::multiset<std::pair<std::string, std::string>> expected;
    for (const auto& t : chart::findClientAspects(chart::natalLongitudes(*chart::localToUtc(date, time, zone)), table))
      expected.insert({t.transit_name, t.target_date});
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(storedAlerts(*db, id), expected) << date;
  }
  // One Solar Return for May, on the UTC date of the exact return.
  const auto rows = db->query(
      "SELECT target_date, status, dismissed FROM transit_alerts WHERE client_id = $1 AND "
      "transit_name = 'Solar Return'",
      {may});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["target_date"], "2026-05-17");
  EXPECT_EQ(rows[0]["status"], "pending");
  EXPECT_EQ(rows[0]["dismissed"], false);

  // The visible list carries the client's name, sorted by date; a second refresh adds nothing.
  const Json list = db->transitAlerts();
  const std::size_t count = list.size();
  ASSERT_GT(count, 0u);
  for (std::size_t i = 1; i < count; ++i) EXPECT_LE(list[i - 1]["target_date"], list[i]["target_date"]);
  EXPECT_TRUE(list[0].contains("client_name"));
  db->refreshAlerts();
  EXPECT_EQ(db->transitAlerts().size(), count);
  EXPECT_EQ(db->lastAlertRefresh().clients, 2u);
}

// The list as a set of rows, whatever the order of rows with the same date.
std::map<std::string, Json> byId(const Json& list) {
  std::map<std::string, Json> out;
  for (const Json& row : list) out[row["id"].get<std::string>()] = row;
  return out;
}

// After changes to a few clients, refreshing only those gives what a whole refresh gives:
// a new client scanned, a client made active scanned, a deleted or passive client's rows
// gone or kept, and rows of untouched clients promoted or removed by the shared steps.
TEST(AlertRefresh, RefreshOfChangedClientsEqualsAWholeRefresh) {
  auto db = openAtNow(TestCluster::get().freshDatabase("one-client"));
  const std::string kept = addClient(*db, "Kept", "1985-05-17", "14:20:00");
  const std::string leaving = addClient(*db, "Leaving", "1972-11-03", "23:45:00", "active", "Asia/Tokyo");
  const std::string waking = addClient(*db, "Waking", "1990-01-02", "03:04:00", "passive");
  const std::string resting = addClient(*db, "Resting", "1969-07-20", "20:17:00");
  db->refreshAlerts();

  const std::string added = addClient(*db, "Added", "2001-09-09", "09:09:00", "active", "Europe/Istanbul");
  db->query("UPDATE clients SET status = 'active' WHERE id = $1", {waking});
  db->query("UPDATE clients SET status = 'passive' WHERE id = $1", {resting});
  db->query("DELETE FROM clients WHERE id = $1", {leaving});
  // An untouched client's contacted row that a new session turns into a booking, and a
  // row the removal step takes away.
  db->query(
      "UPDATE transit_alerts SET status = 'contacted', contacted_at = now() - interval '1 day' WHERE id = "
      "(SELECT id FROM transit_alerts WHERE client_id = $1 LIMIT 1)",
      {kept});
  db->query("INSERT INTO sessions (client_id, session_date) VALUES ($1, '2026-03-02')", {kept});
  db->query("INSERT INTO transit_alerts (client_id, transit_name, target_date) VALUES ($1, 'Yaş 40', '2026-04-01')",
            {kept});

  for (const auto& id : {added, waking, resting, leaving}) db->refreshClientAlertsLater(id);
  db->waitForRefreshes();
  const Json afterClients = db->transitAlerts();
  // Only changed active clients were scanned (the four may have run in more than one go).
  EXPECT_LE(db->lastAlertRefresh().clients, 2u);
  const Json storedBefore = db->query("SELECT id FROM transit_alerts ORDER BY id");

  db->refreshAlerts();
  EXPECT_EQ(byId(afterClients), byId(db->transitAlerts()));
  EXPECT_EQ(db->query("SELECT id FROM transit_alerts ORDER BY id"), storedBefore);  // nothing left to insert
  for (std::size_t i = 1; i < afterClients.size(); ++i)
    EXPECT_LE(afterClients[i - 1]["target_date"], afterClients[i]["target_date"]);
  EXPECT_FALSE(storedAlerts(*db, added).empty());
  EXPECT_FALSE(storedAlerts(*db, waking).empty());
  EXPECT_EQ(db->clientAlerts(leaving), Json::array());
  for (const Json& row : db->clientAlerts(kept)) EXPECT_EQ(row["client_name"], "Kept");
}

TEST(AlertRefresh, PassiveClientKeepsItsRowsAndGetsNoNewOnes) {
  auto db = openAtNow(TestCluster::get().freshDatabase("passive"));
  const std::string id = addClient(*db, "Pat", "1985-05-17", "14:20:00");
  db->refreshAlerts();
  const auto before = storedAlerts(*db, id);
  ASSERT_FALSE(before.empty());
  db->query("UPDATE clients SET status = 'passive' WHERE id = $1", {id});
  db->query("DELETE FROM transit_alerts WHERE client_id = $1 AND transit_name = 'Solar Return'", {id});
  db->refreshAlerts();
  auto expected = before;
  const auto solarReturn = expected.find({"Solar Return", "2026-05-17"});
  ASSERT_NE(solarReturn, expected.end());
  expected.erase(solarReturn);
  EXPECT_EQ(storedAlerts(*db, id), expected);  // nothing re-created, nothing removed
}

TEST(AlertRefresh, YasAlertsAreRemovedWhoeverMadeThem) {
  auto db = openAtNow(TestCluster::get().freshDatabase("yas"));
  const std::string id = addClient(*db, "Ali", "1990-01-02", "03:04:00", "passive");
  for (const char* name : {"Yaş 30", "Satürn Yaşı", "Kept"})
    db->query("INSERT INTO transit_alerts (client_id, transit_name, target_date) VALUES ($1, $2, '2026-04-01')",
              {id, name});
  db->refreshAlerts();
  EXPECT_EQ(storedAlerts(*db, id), (std::multiset<std::pair<std::string, std::string>>{{"Kept", "2026-04-01"}}));
}

TEST(AlertRefresh, ContactedAlertWithALaterSessionBecomesBooked) {
  auto db = openAtNow(TestCluster::get().freshDatabase("booked"));
  const std::string booked = addClient(*db, "Booked", "1990-01-02", "03:04:00", "passive");
  const std::string waiting = addClient(*db, "Waiting", "1990-01-02", "03:04:00", "passive");
  for (const auto& id : {booked, waiting})
    db->query(
        "INSERT INTO transit_alerts (client_id, transit_name, target_date, status, contacted_at) VALUES ($1, "
        "'Saturn Return', '2026-04-01', 'contacted', now() - interval '2 days')",
        {id});
  // A session created after the contact for one; one created before it for the other.
  db->query("INSERT INTO sessions (client_id, session_date) VALUES ($1, '2026-03-05')", {booked});
  db->query(
      "INSERT INTO sessions (client_id, session_date, created_at) VALUES ($1, '2026-01-05', now() - interval "
      "'5 days')",
      {waiting});
  db->refreshAlerts();
  const auto row = [&](const std::string& id) {
    return db->query("SELECT status, dismissed FROM transit_alerts WHERE client_id = $1", {id})[0];
  };
  EXPECT_EQ(row(booked), Json::parse(R"({"status":"booked","dismissed":true})"));
  EXPECT_EQ(row(waiting), Json::parse(R"({"status":"contacted","dismissed":false})"));
  const Json list = db->transitAlerts();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["client_name"], "Waiting");
}

TEST(AlertRefresh, FailureIsLoggedAndThePreviousListStays) {
  auto db = openAtNow(TestCluster::get().freshDatabase("fail"));
  const std::string id = addClient(*db, "Fay", "1985-05-17", "14:20:00");
  db->refreshAlerts();
  const Json before = db->transitAlerts();
  ASSERT_FALSE(before.empty());
  // The promotion step needs the sessions table: the refresh fails after the scan.
  db->query("ALTER TABLE sessions RENAME TO sessions_away");
  db->query("DELETE FROM transit_alerts WHERE transit_name = 'Solar Return'");
  LogCapture log;
  db->refreshAlerts();
  EXPECT_NE(log.text().find("Failed to refresh transit alerts:"), std::string::npos) << log.text();
  EXPECT_EQ(db->transitAlerts(), before);
  // Rows inserted before the failure stay.
  EXPECT_EQ(db->query("SELECT count(*) AS n FROM transit_alerts WHERE transit_name = 'Solar Return'")[0]["n"], 1);
  db->query("ALTER TABLE sessions_away RENAME TO sessions");
  (void)id;
}

// Birth dates from before the forms checked them, written here by hand: one the engine
// cannot compute and one it cannot read. The other clients still get their alerts, from
// the whole refresh and from a refresh of the changed clients alike.
TEST(AlertRefresh, ClientsWhoseChartCannotBeComputedAreSkippedAndLogged) {
  auto db = openAtNow(TestCluster::get().freshDatabase("skip"));
  const std::string before = addClient(*db, "Before", "1985-05-17", "14:20:00");
  const std::string far = addClient(*db, "Far", "9999-12-31", "12:00:00");
  const std::string endless = addClient(*db, "Endless", "infinity", "12:00:00");
  const std::string after = addClient(*db, "After", "1972-11-03", "23:45:00", "active", "Asia/Tokyo");

  LogCapture log;
  db->refreshAlerts();
  EXPECT_FALSE(storedAlerts(*db, before).empty());
  EXPECT_FALSE(storedAlerts(*db, after).empty());
  EXPECT_TRUE(storedAlerts(*db, far).empty());
  EXPECT_EQ(db->lastAlertRefresh().clients, 2u);
  EXPECT_EQ(db->lastAlertRefresh().skipped, 2u);
  std::set<std::string> listed;
  for (const Json& row : db->transitAlerts()) listed.insert(row["client_id"].get<std::string>());
  EXPECT_EQ(listed, (std::set<std::string>{before, after}));
  for (const auto& id : {far, endless})
    EXPECT_NE(log.text().find("Transit scan skipped a client: " + id), std::string::npos) << log.text();
  EXPECT_EQ(log.text().find("Failed to refresh transit alerts:"), std::string::npos) << log.text();
  EXPECT_EQ(log.text().find("Far"), std::string::npos) << "names stay out of the log";

  const std::string added = addClient(*db, "Added", "2001-09-09", "09:09:00", "active", "Europe/Istanbul");
  for (const auto& id : {far, added, endless}) db->refreshClientAlertsLater(id);
  db->waitForRefreshes();
  EXPECT_FALSE(db->clientAlerts(added).empty());
  EXPECT_FALSE(storedAlerts(*db, added).empty());
}

TEST(AlertRefresh, RunsWhenTheDatabaseOpens) {
  const auto options = TestCluster::get().freshDatabase("open");
  {
    auto db = openAtNow(options);
    addClient(*db, "Ola", "1985-05-17", "14:20:00");
  }
  Database db(options, [] { return NOW; });
  ASSERT_TRUE(db.waitUntilOpened());
  db.waitForRefreshes();
  EXPECT_FALSE(db.transitAlerts().empty());
  EXPECT_GT(db.query("SELECT count(*) AS n FROM transit_alerts")[0]["n"].get<int>(), 0);
}

// The first refresh and the workspace's own statements run side by side: a refresh held
// up (here by its clock, which it reads first) does not hold up a read.
TEST(AlertRefresh, StatementsDoNotWaitForARefresh) {
  const auto options = TestCluster::get().freshDatabase("side-by-side");
  addClient(*openAtNow(options), "Ola", "1985-05-17", "14:20:00");

  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  Database db(options, [released] {
    released.wait();
    return NOW;
  });
  ASSERT_TRUE(db.waitUntilOpened());
  auto read = db.queryAsync("SELECT count(*) AS n FROM clients");
  const bool answered = read.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  const bool refreshedMeanwhile = !db.transitAlerts().empty();
  release.set_value();
  EXPECT_TRUE(answered);
  if (answered) {
    EXPECT_EQ(read.get()[0]["n"], 1);
  }
  EXPECT_FALSE(refreshedMeanwhile);
  db.waitForRefreshes();
  EXPECT_FALSE(db.transitAlerts().empty());
}

// Refreshes asked for from many threads at once, and by a second run on the same
// database: no duplicate rows, and every caller sees the full list when its call returns.
TEST(AlertRefresh, ConcurrentRefreshesNeitherDuplicateNorCorrupt) {
  const auto options = TestCluster::get().freshDatabase("concurrent");
  auto db = openAtNow(options);
  for (int i = 0; i < 20; ++i)
    addClient(*db, "C" + std::to_string(i),
              "19" + std::to_string(50 + i) + "-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10),
              "0" + std::to_string(i % 10) + ":30:00");
  // Enough clients for several chunks of scanning work, so both of a run's writing
  // connections take part; born in pairs at the same instant, which the runs must still
  // write in one order.
  db->query(
      "INSERT INTO clients (name, birth_date, birth_time, birth_place) SELECT 'Twin ' || g, DATE '1950-01-01' + "
      "(g / 2) * 97, TIME '06:00', 'Somewhere' FROM generate_series(1, 300) g");
  auto other = openAtNow(options);  // a second run: its own connections, its own refreshes

  std::vector<std::size_t> seen(8);
  std::vector<std::thread> callers;
  for (std::size_t k = 0; k < seen.size(); ++k)
    callers.emplace_back([&, k] {
      Database& target = k % 2 ? *other : *db;
      target.refreshAlerts();
      seen[k] = target.transitAlerts().size();
    });
  for (auto& t : callers) t.join();

  const Json counts = db->query(
      "SELECT count(*) AS total, count(DISTINCT (client_id, transit_name, target_date)) AS distinct_rows FROM "
      "transit_alerts");
  EXPECT_EQ(counts[0]["total"], counts[0]["distinct_rows"]);
  const std::size_t total = counts[0]["total"].get<std::size_t>();
  EXPECT_GT(total, 320u);
  for (std::size_t n : seen) EXPECT_EQ(n, total);
  EXPECT_EQ(db->transitAlerts().size(), total);
}

}  // namespace
}  // namespace orbisk::store
