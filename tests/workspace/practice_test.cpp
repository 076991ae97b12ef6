// The practice in memory against a real database: after any sequence of writes, by this
// program or by a second one on the same database, it equals a fresh read, and its
// figures equal those of the full workspace load.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "store/revenue_text.h"
#include "store/test_cluster.h"
#include "store/workspace_data.h"
#include "workspace/practice.h"
#include "workspace/packages.h"
#include "workspace/practice_figures.h"
#include "workspace/sessions.h"
#include "workspace/tags.h"

namespace orbisk::workspace {
namespace {

using testing::TestCluster;

// Everything the copy holds, as one text: equal texts, equal copies.
std::string describe(const PracticeData& p) {
  // Sessions and packages are copied into std::map keyed by id text, so lines come out in id order
  // whatever order the hash containers hold. Clients keep their vector order, so two copies are
  // equal only if their clients are in the same order too. A missing fee or price prints as -1 and
  // a missing status as "-".
  std::ostringstream out;
  for (const auto& c : p.clients) out << "client " << c.row.dump() << " tags=" << c.hasTags << "\n";
  std::map<std::string, const SessionFacts*> sessions;
  for (const auto& [id, s] : p.sessions) sessions[rowIdText(id)] = &s;
  for (const auto& [id, s] : sessions)
    out << "session " << id << " " << rowIdText(s->clientId) << " " << s->sessionDate << " " << s->fee.value_or(-1)
        << " '" << s->currency << "' " << s->fromPackage << " " << s->apptStatus.value_or("-") << " '" << s->sessionTime
        << "'\n";
  std::map<std::string, const PackageFacts*> packages;
  for (const auto& [id, k] : p.packages) packages[rowIdText(id)] = &k;
  for (const auto& [id, k] : packages)
    out << "package " << id << " " << rowIdText(k->clientId) << " " << k->purchasedAt << " " << k->price.value_or(-1)
        << " '" << k->currency << "'\n";
  // The whole rows too, texts included, in id order.
  std::map<std::string, std::string> records;
  // The "session " and "package " prefixes sort all session records before all package records,
  // each group in id order.
  for (const auto& [id, s] : p.sessionRecords) records["session " + rowIdText(id)] = s.toJson().dump();
  for (const auto& [id, k] : p.packageRecords) records["package " + rowIdText(id)] = k.toJson().dump();
  for (const auto& [key, row] : records) out << key << " " << row << "\n";
  out << "contacted " << p.contacted << " booked " << p.booked << "\n";
  return out.str();
}

// A new Practice synced once reflects only what the database holds now, with no history of
// notices, which makes it the yardstick for the long-lived copy.
std::string freshRead(store::Database& db) {
  Practice fresh(db);
  fresh.sync();
  return fresh.read([](const PracticeData& p) { return describe(p); });
}

// A write another program has committed is seen by the very next sync: the dashboard
// asks right after a restore or a refresh on another connection, and must not read an
// older copy.
void expectCaughtUp(Practice& practice, store::Database& reference, const std::string& when) {
  // The reference is read before the copy syncs, so every write committed before this call is in
  // both texts.
  const std::string expected = freshRead(reference);
  practice.sync();
  EXPECT_EQ(practice.read([](const PracticeData& p) { return describe(p); }), expected) << when;
}

// Random writes of every kind the workspace makes, by either of two programs.
class RandomWriter {
 public:
  // Two connections to one database stand for two programs; the seed makes every run make the same
  // writes.
  RandomWriter(store::Database& a, store::Database& b, unsigned seed) : dbs_{&a, &b}, random_(seed) {}

  // One write; returns what it did.
  std::string step(int n) {
    // Either connection may make the write, so some changes reach the tested copy only through the
    // other program's notices.
    store::Database& db = *dbs_[pick(2)];
    const std::string who = &db == dbs_[0] ? "[this] " : "[other] ";
    // Until a client exists only kind 0 (add client) is possible. After that kinds 0 and 1 both
    // add a client (2 of 10), 2 to 8 are the cases below, and 9 falls to default.
    const int kind = clients_.empty() ? 0 : pick(10);
    const std::string date = dayOf2026(n);
    if (kind <= 1) {
      // Names repeat and differ only in case or accents, and tags include an empty one (stored as
      // NULL), a list that is only separators, and non-ASCII text.
      static const char* const names[] = {"Ada", "ada", "Émile", "Zoë", "Bob", "Bob", "Çelik", "李娜", " spaced"};
      static const char* const tags[] = {"", "VIP", "Career, VIP", " , ", "Ölçü"};
      const std::string tag = tags[pick(5)];
      clients_.push_back(db.query(
          "INSERT INTO clients (name, birth_date, birth_time, birth_place, tags, status) VALUES ($1, '1990-01-02', "
          "'03:04', 'Paris', $2, $3) RETURNING id",
          Json::array(
              {names[pick(9)], tag.empty() ? Json(nullptr) : Json(tag), pick(3) ? "active" : "passive"}))[0]["id"]);
      return who + "add client";
    }
    // clients_ is never empty here, since kind is 0 when it is, and it holds only ids not yet
    // deleted through this writer.
    const std::string client = clients_[pick(clients_.size())];
    switch (kind) {
      case 2:
        db.query("UPDATE clients SET name = $1, tags = $2 WHERE id = $3",
                 Json::array({"Renamed " + std::to_string(n), pick(2) ? Json("Career") : Json(nullptr), client}));
        return who + "edit client";
      case 3:
        db.query("UPDATE clients SET status = CASE status WHEN 'active' THEN 'passive' ELSE 'active' END WHERE id = $1",
                 Json::array({client}));
        return who + "toggle status";
      case 4:
        db.query("DELETE FROM clients WHERE id = $1", Json::array({client}));
        // Dropped from the list so later steps never pick a deleted client.
        clients_.erase(std::find(clients_.begin(), clients_.end(), client));
        return who + "delete client (cascades)";
      case 5: {
        const Json packages = db.query("SELECT id FROM packages WHERE client_id = $1", Json::array({client}));
        // A session joins one of the client's packages half the time when any exist; the fee is
        // NULL one time in four, otherwise 50 to 249.
        const Json package = packages.empty() || pick(2) ? Json(nullptr) : packages[0]["id"];
        static const char* const currencies[] = {"$", "€", "", "₺"};
        const std::string currency = currencies[pick(4)];
        db.query(
            "INSERT INTO sessions (client_id, session_date, topic, fee, currency, package_id) VALUES ($1, $2, 'T', "
            "$3, $4, $5)",
            Json::array({client, date, pick(4) ? Json(50 + pick(200)) : Json(nullptr),
                         currency.empty() ? Json(nullptr) : Json(currency), package}));
        return who + "log session";
      }
      case 6:
        db.query("DELETE FROM sessions WHERE id = (SELECT id FROM sessions WHERE client_id = $1 LIMIT 1)",
                 Json::array({client}));
        // A write that changes only a text column of the remaining sessions, which the copy must
        // still pick up.
        db.query("UPDATE sessions SET summary = 'text' WHERE client_id = $1", Json::array({client}));
        return who + "delete a session, store a model text";
      case 7:
        db.query(
            "INSERT INTO packages (client_id, name, total_sessions, price, currency, purchased_at) VALUES ($1, "
            "'Pack', 3, $2, $3, $4)",
            Json::array({client, 100 + pick(500), pick(2) ? "$" : "€", date}));
        return who + "sell package";
      case 8: {
        const Json packages = db.query("SELECT id FROM packages WHERE client_id = $1", Json::array({client}));
        if (packages.empty()) return who + "nothing";
        // Sessions are unlinked first, so none still points at the package when it is deleted.
        db.query("UPDATE sessions SET package_id = NULL WHERE package_id = $1", Json::array({packages[0]["id"]}));
        db.query("DELETE FROM packages WHERE id = $1", Json::array({packages[0]["id"]}));
        return who + "delete package";
      }
      // ON CONFLICT DO NOTHING returns no row on a conflict, so the status update is skipped then.
      // Otherwise two of three new rows move from 'pending' to 'contacted' or 'booked', which
      // changes the contacted and booked counts describe prints.
      default: {
        // Outreach rows come in as 'pending' (the scan) and move on by updates.
        const Json row = db.query(
            "INSERT INTO transit_alerts (client_id, transit_name, target_date) VALUES ($1, $2, $3) "
            "ON CONFLICT DO NOTHING RETURNING id",
            Json::array({client, "Saturn ☌ Sun " + std::to_string(n), date}));
        const std::string status = std::vector<std::string>{"pending", "contacted", "booked"}[pick(3)];
        if (!row.empty() && status != "pending")
          db.query("UPDATE transit_alerts SET status = $1, contacted_at = now() WHERE id = $2",
                   Json::array({status, row[0]["id"]}));
        return who + "outreach row";
      }
    }
  }

 private:
  // Uniform over 0 to n-1; n must be at least 1.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
  // A different day for every step, so no two sessions share a date.
  static std::string dayOf2026(int n) {
    // n = 30 gives month 1 + (30/28) % 12 = 2 and day 1 + 30 % 28 = 3. Days are distinct for n
    // below 336 (12 × 28); from there they repeat.
    const int month = 1 + (n / 28) % 12, day = 1 + n % 28;
    char buf[16];
    std::snprintf(buf, sizeof buf, "2026-%02d-%02d", month, day);
    return buf;
  }

  store::Database* dbs_[2];
  std::mt19937 random_;
  // Ids of clients this writer has added and not deleted.
  std::vector<std::string> clients_;
};

TEST(Practice, EqualsAFreshReadAfterRandomWritesOfTwoPrograms) {
  const auto options = TestCluster::get().freshDatabase("practice");
  auto mine = testing::openReady(options);
  auto other = testing::openReady(options);      // a second running instance
  auto reference = testing::openReady(options);  // reads the truth afresh
  Practice practice(*mine);
  practice.sync();

  RandomWriter writer(*mine, *other, 20261216);
  std::string done;
  // The check runs after every third step, so several writes, possibly from both connections, pile
  // up between syncs. done holds those steps for the failure message.
  for (int n = 0; n < 240; ++n) {
    done += writer.step(n) + "; ";
    if (n % 3 == 2) {
      expectCaughtUp(practice, *reference, "after: " + done);
      done.clear();
    }
  }
}

// This program's writes are in its copy when they return, and their change notices are
// not read back; a second program on the same database still gets them.
TEST(Practice, OwnWritesAreAppliedAtOnceAndReachTheOtherProgramByNotice) {
  const auto options = TestCluster::get().freshDatabase("practice-own-writes");
  auto mine = testing::openReady(options);
  auto other = testing::openReady(options);
  auto reference = testing::openReady(options);  // reads the truth afresh (and takes its own notices)
  Practice practice(*mine), elsewhere(*other);
  practice.sync();
  elsewhere.sync();
  const std::string client = mine->query(
      "INSERT INTO clients (name, birth_date, birth_time, birth_place) VALUES "
      "('Ada', '1990-01-02', '03:04', 'Paris') RETURNING id")[0]["id"];
  practice.sync();
  elsewhere.sync();
  const RowId clientId = *rowIdOf(client);

  // Each write names the tables its own call must mark as changed in the copy.
  struct Write {
    const char* what;
    std::function<void()> run;
    bool sessions, packages, clients;
  };
  // Set by earlier writes and used by later ones through the lambdas' captures, so the list must
  // run in its order: the text needs the session, and the deletes need what was created.
  RowId session, package;
  const std::vector<Write> writes = {
      {"sell a package",
       [&] {
         package = practice.sellPackage(clientId, {"Pack", "2", "300", "$", "2026-01-01"}).id;
       },
       false, true, false},
      {"log a session",
       [&] {
         session = practice.logSession(clientId, {"2026-02-01", "Saturn", "n", "", "90", "$"}).id;
       },
       true, false, false},
      {"store a model text", [&] { practice.setSessionText(session, store::SessionText::Comments, "# c"); }, true,
       false, false},
      {"toggle the status", [&] { practice.toggleClientStatus(clientId); }, false, false, true},
      {"delete the package", [&] { practice.deletePackage(package); }, true, true, false},
      {"delete the session", [&] { practice.deleteSession(session); }, true, false, false},
      {"delete the client", [&] { practice.deleteClient(clientId); }, false, false, true},
  };
  for (const Write& w : writes) {
    // Comparing table versions from before and after the call shows which tables the write applied
    // to the copy itself.
    const TableVersions before = practice.versions();
    w.run();
    const ChangedTables applied = changedBetween(before, practice.versions());
    EXPECT_EQ(applied.sessions, w.sessions) << w.what;
    EXPECT_EQ(applied.packages, w.packages) << w.what;
    EXPECT_EQ(applied.clients, w.clients) << w.what;
    EXPECT_EQ(practice.read([](const PracticeData& p) { return describe(p); }), freshRead(*reference)) << w.what;
    // A sync right after this program's own write must report nothing, since the copy already
    // holds the change.
    const ChangedTables echoed = practice.sync();
    EXPECT_FALSE(echoed.clients || echoed.sessions || echoed.packages) << w.what << ": read back from its notices";
    // The second program has only the change notices to go by, and it must still find something
    // changed.
    const ChangedTables noticed = elsewhere.sync();
    EXPECT_TRUE(noticed.clients || noticed.sessions || noticed.packages) << w.what << ": the other program missed it";
    EXPECT_EQ(elsewhere.read([](const PracticeData& p) { return describe(p); }), freshRead(*reference)) << w.what;
  }
}

TEST(Practice, ReportsWhatChangedAndReadsAgainAfterATruncate) {
  const auto options = TestCluster::get().freshDatabase("practice-changes");
  auto db = testing::openReady(options);
  Practice practice(*db);
  // The first sync reads every table, so all four are reported; a second sync with no writes
  // reports none.
  const ChangedTables first = practice.sync();
  EXPECT_TRUE(first.clients && first.sessions && first.packages && first.alerts);
  EXPECT_FALSE(practice.sync().any());

  const std::string id = db->query(
      "INSERT INTO clients (name, birth_date, birth_time, birth_place) VALUES ('Ada', "
      "'1990-01-02', '03:04', 'Paris') RETURNING id")[0]["id"];
  ChangedTables changed = practice.sync();
  EXPECT_TRUE(changed.clients);
  EXPECT_FALSE(changed.sessions || changed.packages || changed.alerts);

  db->query("INSERT INTO sessions (client_id, session_date, fee) VALUES ($1, '2026-02-03', 90)", Json::array({id}));
  changed = practice.sync();
  EXPECT_TRUE(changed.sessions);
  EXPECT_FALSE(changed.clients);
  EXPECT_EQ(practice.read([](const PracticeData& p) { return p.sessions.size(); }), 1u);

  // Emptied at once, as a restore may: no row notices, the whole table is read again.
  db->query("TRUNCATE sessions", Json::array());
  // TRUNCATE sends no row notices, yet the next sync must still see sessions as changed and read
  // them again from empty.
  EXPECT_TRUE(practice.sync().sessions);
  EXPECT_EQ(practice.read([](const PracticeData& p) { return p.sessions.size(); }), 0u);
}

TEST(Practice, FiguresEqualThoseOfTheFullWorkspaceLoad) {
  const auto options = TestCluster::get().freshDatabase("practice-figures");
  auto db = testing::openReady(options);
  auto other = testing::openReady(options);
  Practice practice(*db);
  RandomWriter writer(*db, *other, 7);
  // The copy is never synced during these writes, so the catch-up below is its first read and must
  // see all 150 writes at once. The database itself serves as the reference.
  for (int n = 0; n < 150; ++n) writer.step(n);
  expectCaughtUp(practice, *db, "after the writes");

  // Every date the writer uses is in 2026, so 2025 checks the figures for a year with none of
  // those dates.
  for (const int year : {2025, 2026}) {
    store::WorkspaceLoadInput input;
    input.currentYear = year;
    input.formCurrency = "€";
    input.numberLocale = "de-DE";
    const Json loaded = store::loadWorkspaceData(*db, input)["stats"];
    const Json figures = practice.read([&](const PracticeData& p) { return workspaceStats(p, year, "€", "de-DE"); });
    EXPECT_EQ(figures, loaded) << year;
  }
  // Default input here; only the client rows are used, to build the vocabulary the old way.
  const Json clients = store::loadWorkspaceData(*db, {})["clients"];
  for (const char* locale : {"en-US", "tr-TR"})
    EXPECT_EQ(practice.read([&](const PracticeData& p) { return tagVocabulary(p, locale); }),
              tagVocabulary(clients, locale))
        << locale;
  const Json counts = practice.read([](const PracticeData& p) { return statusCounts(p); });
  // The counts are checked against a direct SQL count over all clients and by status.
  const Json rows = db->query(
      "SELECT COUNT(*) AS \"all\", COUNT(*) FILTER (WHERE status = 'active') AS active, "
      "COUNT(*) FILTER (WHERE status = 'passive') AS passive FROM clients")[0];
  EXPECT_EQ(counts, Json({{"all", rows["all"]}, {"active", rows["active"]}, {"passive", rows["passive"]}}));
}

}  // namespace
}  // namespace orbisk::workspace

namespace orbisk::workspace {
namespace {

TEST(RowId, ReadsAndWritesUuidText) {
  const std::string text = "0661346b-1855-4f3d-9f02-edaac1e69051";
  ASSERT_TRUE(rowIdOf(text));
  EXPECT_EQ(rowIdText(*rowIdOf(text)), text);
  EXPECT_EQ(rowIdText(*rowIdOf("0661346B-1855-4F3D-9F02-EDAAC1E69051")), text);
  // Ordering compares the ids as numbers: a higher digit further left makes the larger id,
  // whatever the digits after it.
  EXPECT_TRUE(*rowIdOf("00000000-0000-0000-0000-000000000001") < *rowIdOf("00000000-0000-0000-0000-000000000010"));
  EXPECT_TRUE(*rowIdOf("0fffffff-ffff-ffff-ffff-ffffffffffff") < *rowIdOf("10000000-0000-0000-0000-000000000000"));
  // Rejected in turn: empty text, no hyphens, a non-hex character, and one digit too many.
  for (const char* bad : {"", "0661346b18554f3d9f02edaac1e69051", "0661346b-1855-4f3d-9f02-edaac1e6905g",
                          "0661346b-1855-4f3d-9f02-edaac1e690511"})
    EXPECT_FALSE(rowIdOf(bad)) << bad;
}

}  // namespace
}  // namespace orbisk::workspace
