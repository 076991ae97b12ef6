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
#include "outreach/alert_refresher.h"
#include "store/diagnostic_log.h"
#include "store/log_capture.h"
#include "store/test_cluster.h"

namespace orbisk::outreach {
namespace {

using store::Database;
using store::DatabaseOptions;
using testing::TestCluster;

// 2026-03-01T10:00:00Z: the window runs from 30 January to 27 September 2026.
constexpr std::int64_t NOW = 1'772'359'200'000;

// A database and its refresher, whose refreshes run at NOW (or by `clock`), open and
// ready, the first refresh over.
struct Opened {
  std::unique_ptr<Database> db;
  std::unique_ptr<AlertRefresher> alerts;
};
Opened openAtNow(
    const DatabaseOptions& options, RefreshClock clock = [] { return NOW; }) {
  Opened run;
  run.db = std::make_unique<Database>(options);
  EXPECT_TRUE(run.db->waitUntilOpened()) << run.db->state().error.value_or("");
  run.alerts = std::make_unique<AlertRefresher>(*run.db, std::move(clock));
  run.alerts->waitForRefreshes();
  return run;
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
  auto [db, alerts] = openAtNow(TestCluster::get().freshDatabase("scan"));
  const std::string may = addClient(*db, "May", "1985-05-17", "14:20:00");
  const std::string zoned = addClient(*db, "Zoned", "1972-11-03", "23:45:00", "active", "Asia/Tokyo");
  alerts->refreshAlerts();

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
  const Json list = alerts->transitAlerts();
  const std::size_t count = list.size();
  ASSERT_GT(count, 0u);
  for (std::size_t i = 1; i < count; ++i) EXPECT_LE(list[i - 1]["target_date"], list[i]["target_date"]);
  EXPECT_TRUE(list[0].contains("client_name"));
  alerts->refreshAlerts();
  EXPECT_EQ(alerts->transitAlerts().size(), count);
  EXPECT_EQ(alerts->lastAlertRefresh().clients, 2u);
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
  auto [db, alerts] = openAtNow(TestCluster::get().freshDatabase("one-client"));
  const std::string kept = addClient(*db, "Kept", "1985-05-17", "14:20:00");
  const std::string leaving = addClient(*db, "Leaving", "1972-11-03", "23:45:00", "active", "Asia/Tokyo");
  const std::string waking = addClient(*db, "Waking", "1990-01-02", "03:04:00", "passive");
  const std::string resting = addClient(*db, "Resting", "1969-07-20", "20:17:00");
  alerts->refreshAlerts();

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

  for (const auto& id : {added, waking, resting, leaving}) alerts->refreshClientAlertsLater(id);
  alerts->waitForRefreshes();
  const Json afterClients = alerts->transitAlerts();
  // Only changed active clients were scanned (the four may have run in more than one go).
  EXPECT_LE(alerts->lastAlertRefresh().clients, 2u);
  const Json storedBefore = db->query("SELECT id FROM transit_alerts ORDER BY id");

  alerts->refreshAlerts();
  EXPECT_EQ(byId(afterClients), byId(alerts->transitAlerts()));
  EXPECT_EQ(db->query("SELECT id FROM transit_alerts ORDER BY id"), storedBefore);  // nothing left to insert
  for (std::size_t i = 1; i < afterClients.size(); ++i)
    EXPECT_LE(afterClients[i - 1]["target_date"], afterClients[i]["target_date"]);
  EXPECT_FALSE(storedAlerts(*db, added).empty());
  EXPECT_FALSE(storedAlerts(*db, waking).empty());
  EXPECT_EQ(alerts->clientAlerts(leaving), Json::array());
  for (const Json& row : alerts->clientAlerts(kept)) EXPECT_EQ(row["client_name"], "Kept");
}

TEST(AlertRefresh, PassiveClientKeepsItsRowsAndGetsNoNewOnes) {
  auto [db, alerts] = openAtNow(TestCluster::get().freshDatabase("passive"));
  const std::string id = addClient(*db, "Pat", "1985-05-17", "14:20:00");
  alerts->refreshAlerts();
  const auto before = storedAlerts(*db, id);
  ASSERT_FALSE(before.empty());
  db->query("UPDATE clients SET status = 'passive' WHERE id = $1", {id});
  db->query("DELETE FROM transit_alerts WHERE client_id = $1 AND transit_name = 'Solar Return'", {id});
  alerts->refreshAlerts();
  auto expected = before;
  const auto solarReturn = expected.find({"Solar Return", "2026-05-17"});
  ASSERT_NE(solarReturn, expected.end());
  expected.erase(solarReturn);
  EXPECT_EQ(storedAlerts(*db, id), expected);  // nothing re-created, nothing removed
}

TEST(AlertRefresh, YasAlertsAreRemovedWhoeverMadeThem) {
  auto [db, alerts] = openAtNow(TestCluster::get().freshDatabase("yas"));
  const std::string id = addClient(*db, "Ali", "1990-01-02", "03:04:00", "passive");
  for (const char* name : {"Yaş 30", "Satürn Yaşı", "Kept"})
    db->query("INSERT INTO transit_alerts (client_id, transit_name, target_date) VALUES ($1, $2, '2026-04-01')",
              {id, name});
  alerts->refreshAlerts();
  EXPECT_EQ(storedAlerts(*db, id), (std::multiset<std::pair<std::string, std::string>>{{"Kept", "2026-04-01"}}));
}

TEST(AlertRefresh, ContactedAlertWithALaterSessionBecomesBooked) {
  auto [db, alerts] = openAtNow(TestCluster::get().freshDatabase("booked"));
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
  alerts->refreshAlerts();
  const auto row = [&](const std::string& id) {
    return db->query("SELECT status, dismissed FROM transit_alerts WHERE client_id = $1", {id})[0];
  };
  EXPECT_EQ(row(booked), Json::parse(R"({"status":"booked","dismissed":true})"));
  EXPECT_EQ(row(waiting), Json::parse(R"({"status":"contacted","dismissed":false})"));
  const Json list = alerts->transitAlerts();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["client_name"], "Waiting");
}

TEST(AlertRefresh, FailureIsLoggedAndThePreviousListStays) {
  auto [db, alerts] = openAtNow(TestCluster::get().freshDatabase("fail"));
  const std::string id = addClient(*db, "Fay", "1985-05-17", "14:20:00");
  alerts->refreshAlerts();
  const Json before = alerts->transitAlerts();
  ASSERT_FALSE(before.empty());
  // The promotion step needs the sessions table: the refresh fails after the scan.
  db->query("ALTER TABLE sessions RENAME TO sessions_away");
  db->query("DELETE FROM transit_alerts WHERE transit_name = 'Solar Return'");
  LogCapture log;
  alerts->refreshAlerts();
  EXPECT_NE(log.text().find("Failed to refresh transit alerts:"), std::string::npos) << log.text();
  EXPECT_EQ(alerts->transitAlerts(), before);
  // Rows inserted before the failure stay.
  EXPECT_EQ(db->query("SELECT count(*) AS n FROM transit_alerts WHERE transit_name = 'Solar Return'")[0]["n"], 1);
  db->query("ALTER TABLE sessions_away RENAME TO sessions");
  (void)id;
}

// Birth dates from before the forms checked them, written here by hand: one the engine
// cannot compute and one it cannot read. The other clients still get their alerts, from
// the whole refresh and from a refresh of the changed clients alike.
TEST(AlertRefresh, ClientsWhoseChartCannotBeComputedAreSkippedAndLogged) {
  auto [db, alerts] = openAtNow(TestCluster::get().freshDatabase("skip"));
  const std::string before = addClient(*db, "Before", "1985-05-17", "14:20:00");
  const std::string far = addClient(*db, "Far", "9999-12-31", "12:00:00");
  const std::string endless = addClient(*db, "Endless", "infinity", "12:00:00");
  const std::string after = addClient(*db, "After", "1972-11-03", "23:45:00", "active", "Asia/Tokyo");

  LogCapture log;
  alerts->refreshAlerts();
  EXPECT_FALSE(storedAlerts(*db, before).empty());
  EXPECT_FALSE(storedAlerts(*db, after).empty());
  EXPECT_TRUE(storedAlerts(*db, far).empty());
  EXPECT_EQ(alerts->lastAlertRefresh().clients, 2u);
  EXPECT_EQ(alerts->lastAlertRefresh().skipped, 2u);
  std::set<std::string> listed;
  for (const Json& row : alerts->transitAlerts()) listed.insert(row["client_id"].get<std::string>());
  EXPECT_EQ(listed, (std::set<std::string>{before, after}));
  for (const auto& id : {far, endless})
    EXPECT_NE(log.text().find("Transit scan skipped a client: " + id), std::string::npos) << log.text();
  EXPECT_EQ(log.text().find("Failed to refresh transit alerts:"), std::string::npos) << log.text();
  EXPECT_EQ(log.text().find("Far"), std::string::npos) << "names stay out of the log";

  const std::string added = addClient(*db, "Added", "2001-09-09", "09:09:00", "active", "Europe/Istanbul");
  for (const auto& id : {far, added, endless}) alerts->refreshClientAlertsLater(id);
  alerts->waitForRefreshes();
  EXPECT_FALSE(alerts->clientAlerts(added).empty());
  EXPECT_FALSE(storedAlerts(*db, added).empty());
}

TEST(AlertRefresh, RunsWhenTheDatabaseOpens) {
  const auto options = TestCluster::get().freshDatabase("open");
  {
    auto [db, alerts] = openAtNow(options);
    addClient(*db, "Ola", "1985-05-17", "14:20:00");
  }
  Database db(options);
  AlertRefresher alerts(db, [] { return NOW; });
  ASSERT_TRUE(db.waitUntilOpened());
  alerts.waitForRefreshes();
  EXPECT_FALSE(alerts.transitAlerts().empty());
  EXPECT_GT(db.query("SELECT count(*) AS n FROM transit_alerts")[0]["n"].get<int>(), 0);
}

// The first refresh and the workspace's own statements run side by side: a refresh held
// up (here by its clock, which it reads first) does not hold up a read.
TEST(AlertRefresh, StatementsDoNotWaitForARefresh) {
  const auto options = TestCluster::get().freshDatabase("side-by-side");
  addClient(*openAtNow(options).db, "Ola", "1985-05-17", "14:20:00");

  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  Database db(options);
  AlertRefresher alerts(db, [released] {
    released.wait();
    return NOW;
  });
  ASSERT_TRUE(db.waitUntilOpened());
  auto read = db.queryAsync("SELECT count(*) AS n FROM clients");
  const bool answered = read.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  const bool refreshedMeanwhile = !alerts.transitAlerts().empty();
  release.set_value();
  EXPECT_TRUE(answered);
  if (answered) {
    EXPECT_EQ(read.get()[0]["n"], 1);
  }
  EXPECT_FALSE(refreshedMeanwhile);
  alerts.waitForRefreshes();
  EXPECT_FALSE(alerts.transitAlerts().empty());
}

// Refreshes asked for from many threads at once, and by a second run on the same
// database: no duplicate rows, and every caller sees the full list when its call returns.
TEST(AlertRefresh, ConcurrentRefreshesNeitherDuplicateNorCorrupt) {
  const auto options = TestCluster::get().freshDatabase("concurrent");
  auto [db, alerts] = openAtNow(options);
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
  AlertRefresher& mine = *alerts;
  for (std::size_t k = 0; k < seen.size(); ++k)
    callers.emplace_back([&, k] {
      AlertRefresher& target = k % 2 ? *other.alerts : mine;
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
  EXPECT_EQ(alerts->transitAlerts().size(), total);
}

TEST(AlertRefresh, OutreachListHoldsOnlyRowsStillToActOn) {
  auto [db, alerts] = openAtNow(TestCluster::get().freshDatabase("alerts"), {});
  // Passive: the scan adds no rows of its own.
  const std::string id = db->query(
      "INSERT INTO clients (name, birth_date, birth_time, birth_place, status) VALUES "
      "('Ada', '1990-01-02', '03:04', 'Paris', 'passive') RETURNING id")[0]["id"];
  const char* add =
      "INSERT INTO transit_alerts (client_id, transit_name, target_date, dismissed, snooze_until) VALUES ($1, "
      "$2, $3, $4, $5)";
  db->query(add, {id, "later", "2026-09-01", false, nullptr});
  db->query(add, {id, "dismissed", "2026-01-01", true, nullptr});
  db->query(add, {id, "snoozed ahead", "2026-01-02", false, "2999-01-01"});
  db->query(add, {id, "snooze over", "2026-01-03", false, "2000-01-01"});
  db->query(add, {id, "sooner", "2026-02-01", false, nullptr});
  alerts->refreshAlerts();
  std::vector<std::string> names;
  for (const auto& a : alerts->transitAlerts()) {
    names.push_back(a["transit_name"]);
    EXPECT_EQ(a["client_name"], "Ada");
  }
  EXPECT_EQ(names, (std::vector<std::string>{"snooze over", "sooner", "later"}));
}

TEST(AlertRefresh, OutreachListIsLoadedOnceTheDatabaseOpens) {
  const auto options = TestCluster::get().freshDatabase("alerts-open");
  {
    auto db = testing::openReady(options);
    const std::string id = db->query(
        "INSERT INTO clients (name, birth_date, birth_time, birth_place, status) VALUES "
        "('Ada', '1990-01-02', '03:04', 'Paris', 'passive') RETURNING id")[0]["id"];
    db->query("INSERT INTO transit_alerts (client_id, transit_name, target_date) VALUES ($1, 'x', '2026-01-01')", {id});
  }
  Database db(options);
  AlertRefresher alerts(db);
  ASSERT_TRUE(db.waitUntilOpened());
  alerts.waitForRefreshes();
  EXPECT_EQ(alerts.transitAlerts().size(), 1u);
}

// A database that never opened: a refresh asked for fails, is logged, and leaves the list empty.
TEST(AlertRefresh, RefreshOfADatabaseThatFailedToOpenIsSwallowed) {
  LogCapture log;
  DatabaseOptions options;
  options.databaseUrl = "host=/nonexistent/orbisk-socket-dir port=5432 user=orbisk";
  Database db(options);
  AlertRefresher alerts(db);
  EXPECT_FALSE(db.waitUntilOpened());
  alerts.refreshAlerts();  // swallows its failure
  EXPECT_EQ(alerts.transitAlerts(), Json::array());
}

}  // namespace
}  // namespace orbisk::outreach
