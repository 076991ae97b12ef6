// Sessions logged and packages deleted at the same moment, from several threads over two
// connections (as two programs on one database would), against a real PostgreSQL: a
// package never gives more sessions than it holds, and no session is left linked to a
// package that is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "store/database.h"
#include "store/test_cluster.h"
#include "workspace/packages.h"
#include "workspace/practice.h"
#include "workspace/sessions.h"

namespace orbisk::workspace {
namespace {

using testing::TestCluster;

// Two programs on one database: each its own connection and its own practice in memory.
struct TwoPrograms {
  std::unique_ptr<store::Database> first, second;
  std::unique_ptr<workspace::Practice> firstPractice, secondPractice;
  std::string client;

  explicit TwoPrograms(const std::string& tag) {
    const store::DatabaseOptions options = TestCluster::get().freshDatabase(tag);
    first = testing::openReady(options);
    second = testing::openReady(options);
    firstPractice = std::make_unique<workspace::Practice>(*first);
    secondPractice = std::make_unique<workspace::Practice>(*second);
    client = first->query(
        "INSERT INTO clients (name, birth_date, birth_time, birth_place, status) "
        "VALUES ('Ada', '1990-04-05', '07:30', 'London', 'passive') RETURNING id")[0]["id"];
  }
  std::string sell(int sessions, const std::string& purchased) {
    return rowIdText(
        firstPractice->sellPackage(*rowIdOf(client), {"Pack", std::to_string(sessions), "300", "$", purchased}).id);
  }
  // `threads` threads, alternating between the two connections, each running `work` once
  // after all have started.
  void atOnce(int threads, const std::function<void(workspace::Practice&, int)>& work) {
    std::atomic<int> ready{0};
    std::vector<std::thread> running;
    for (int k = 0; k < threads; ++k)
      running.emplace_back([&, k] {
        ++ready;
        while (ready < threads) std::this_thread::yield();
        work(k % 2 ? *secondPractice : *firstPractice, k);
      });
    for (auto& t : running) t.join();
  }
  long long count(const std::string& sql) { return first->query(sql, Json::array({client}))[0]["n"].get<long long>(); }
};

SessionForm session() { return {"2026-03-01", "Saturn", "", "", "100", "$"}; }

TEST(ConcurrentDrawDown, EightSessionsAtOnceTakeExactlyThreeFromAThreeSessionPackage) {
  for (int round = 0; round < 3; ++round) {
    TwoPrograms practice("draw-down");
    const std::string older = practice.sell(3, "2026-01-01");
    const std::string newer = practice.sell(2, "2026-02-01");
    practice.atOnce(8, [&](workspace::Practice& p, int) { p.logSession(*rowIdOf(practice.client), session()); });
    const Json used = practice.first->query(
        "SELECT package_id, COUNT(*) AS n FROM sessions WHERE client_id = $1 GROUP BY package_id ORDER BY n DESC",
        Json::array({practice.client}));
    Json byPackage = Json::object();
    for (const Json& row : used)
      byPackage[row["package_id"].is_null() ? "none" : row["package_id"].get<std::string>()] = row["n"];
    EXPECT_EQ(byPackage, Json({{older, 3}, {newer, 2}, {"none", 3}})) << "round " << round;
  }
}

TEST(ConcurrentDrawDown, PackageDeletedWhileSessionsAreLoggedLeavesNoLinkBehind) {
  for (int round = 0; round < 3; ++round) {
    TwoPrograms practice("delete-while-logging");
    const std::string pack = practice.sell(12, "2026-01-01");
    practice.atOnce(8, [&](workspace::Practice& p, int k) {
      if (k == 3)
        p.deletePackage(*rowIdOf(pack));
      else
        p.logSession(*rowIdOf(practice.client), session());
    });
    EXPECT_EQ(practice.count("SELECT COUNT(*) AS n FROM packages WHERE client_id = $1"), 0) << "round " << round;
    EXPECT_EQ(practice.count("SELECT COUNT(*) AS n FROM sessions WHERE client_id = $1 AND package_id IS NOT NULL"), 0)
        << "round " << round;
    EXPECT_EQ(practice.count("SELECT COUNT(*) AS n FROM sessions WHERE client_id = $1"), 7) << "round " << round;
  }
}

TEST(ConcurrentDrawDown, AFailedStepUndoesTheWholeTransaction) {
  TwoPrograms practice("rollback");
  store::Database& db = *practice.first;
  EXPECT_THROW(db.transaction([&] {
    db.query("INSERT INTO packages (client_id, name, total_sessions, purchased_at) VALUES ($1, 'P', 3, '2026-01-01')",
             Json::array({practice.client}));
    db.query("INSERT INTO sessions (client_id, session_date) VALUES ($1, 'not a date')",
             Json::array({practice.client}));
  }),
               store::StoreError);
  EXPECT_EQ(practice.count("SELECT COUNT(*) AS n FROM packages WHERE client_id = $1"), 0);
  // The connection is usable again, outside any transaction.
  practice.sell(3, "2026-01-01");
  EXPECT_EQ(practice.count("SELECT COUNT(*) AS n FROM packages WHERE client_id = $1"), 1);
}

}  // namespace
}  // namespace orbisk::workspace
