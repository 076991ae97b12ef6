// The migration batch: the shape it creates, that a second run changes nothing, and
// that databases of earlier releases gain what they lack with the right defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "store/test_cluster.h"

namespace orbisk::store {
namespace {

using testing::openReady;
using testing::TestCluster;

// Every column with its type, nullability and default, by table and name (columns added
// later by the batch come last in position order, which is no concern of the readers).
Json columnsOf(Database& db) {
  // Lists every public column, ordered by table and then by column. Missing defaults and lengths
  // are coalesced to '' and 0, so each field compares as a plain string or number.
  return db.query(
      "SELECT table_name || '.' || column_name AS col, data_type AS type, is_nullable AS nullable, "
      "coalesce(column_default, '') AS def, coalesce(character_maximum_length, 0) AS len "
      "FROM information_schema.columns WHERE table_schema = 'public' ORDER BY table_name, column_name");
}

// Constraints by table with their full definition (checks, keys, cascades).
Json constraintsOf(Database& db) {
  // regclass::text turns the table's oid into its name. Ordering by all three columns makes two
  // runs over the same schema return identical JSON.
  return db.query(
      "SELECT conrelid::regclass::text AS tbl, contype, pg_get_constraintdef(oid) AS def FROM pg_constraint "
      "WHERE connamespace = 'public'::regnamespace ORDER BY 1, 2, 3");
}

// No length field; only the two currency columns have one, and it is checked separately below.
struct Column {
  const char* col;
  const char* type;
  bool nullable;
  const char* def;
};

// The full shape, as the workspace and every later feature expect it.
const std::vector<Column> kExpectedColumns = {
    {"clients.id", "uuid", false, "gen_random_uuid()"},
    {"clients.name", "text", false, ""},
    {"clients.birth_date", "date", false, ""},
    {"clients.birth_time", "time without time zone", false, ""},
    {"clients.birth_place", "text", false, ""},
    {"clients.email", "text", true, ""},
    {"clients.phone", "text", true, ""},
    {"clients.referral_source", "text", true, ""},
    {"clients.status", "text", true, "'active'::text"},
    {"clients.created_at", "timestamp without time zone", true, "CURRENT_TIMESTAMP"},
    {"clients.latitude", "double precision", true, ""},
    {"clients.longitude", "double precision", true, ""},
    {"clients.birth_utc_offset", "integer", true, ""},
    {"clients.timezone", "text", true, ""},
    {"clients.country", "text", true, ""},
    {"clients.tags", "text", true, ""},
    {"packages.id", "uuid", false, "gen_random_uuid()"},
    {"packages.client_id", "uuid", true, ""},
    {"packages.name", "text", false, ""},
    {"packages.total_sessions", "integer", false, ""},
    {"packages.price", "integer", true, "0"},
    {"packages.currency", "character varying", true, "'$'::character varying"},
    {"packages.purchased_at", "date", false, ""},
    {"packages.created_at", "timestamp without time zone", true, "CURRENT_TIMESTAMP"},
    {"sessions.id", "uuid", false, "gen_random_uuid()"},
    {"sessions.client_id", "uuid", true, ""},
    {"sessions.session_date", "date", false, ""},
    {"sessions.topic", "text", true, ""},
    {"sessions.notes", "text", true, ""},
    {"sessions.next_session_focus", "text", true, ""},
    {"sessions.fee", "integer", true, "120"},
    {"sessions.currency", "character varying", true, "'$'::character varying"},
    {"sessions.created_at", "timestamp without time zone", true, "CURRENT_TIMESTAMP"},
    {"sessions.summary", "text", true, ""},
    {"sessions.suggestions", "text", true, ""},
    {"sessions.comments", "text", true, ""},
    {"sessions.session_time", "text", true, ""},
    {"sessions.package_id", "uuid", true, ""},
    {"sessions.appt_status", "text", true, ""},
    {"transit_alerts.id", "uuid", false, "gen_random_uuid()"},
    {"transit_alerts.client_id", "uuid", true, ""},
    {"transit_alerts.transit_name", "text", false, ""},
    {"transit_alerts.target_date", "date", false, ""},
    {"transit_alerts.dismissed", "boolean", true, "false"},
    {"transit_alerts.status", "text", true, "'pending'::text"},
    {"transit_alerts.contacted_at", "timestamp without time zone", true, ""},
    {"transit_alerts.snooze_until", "date", true, ""},
};

// The expected list is sorted by its "table.column" text to line up with the query's order. The
// count is ASSERTed first, so the indexed loop can never run past either list.
void expectFullShape(Database& db) {
  const Json cols = columnsOf(db);
  std::vector<Column> expected = kExpectedColumns;
  // Written in table order, not name order, so it has to be sorted before a position-by-position
  // comparison.
  std::sort(expected.begin(), expected.end(),
            [](const Column& a, const Column& b) { return std::string(a.col) < std::string(b.col); });
  ASSERT_EQ(cols.size(), expected.size()) << cols.dump(1);
  for (size_t i = 0; i < cols.size(); ++i) {
    const Column& want = expected[i];
    SCOPED_TRACE(want.col);
    EXPECT_EQ(cols[i]["col"], std::string(want.col));
    EXPECT_EQ(cols[i]["type"], std::string(want.type));
    EXPECT_EQ(cols[i]["nullable"], want.nullable ? "YES" : "NO");
    EXPECT_EQ(cols[i]["def"], std::string(want.def));
  }
  // Both currency columns must be character varying limited to 10 characters.
  for (const char* currencyCol : {"sessions.currency", "packages.currency"})
    for (const auto& c : cols) {
      if (c["col"] == currencyCol) {
        EXPECT_EQ(c["len"], 10) << currencyCol;
      }
    }

  const Json cons = constraintsOf(db);
  std::vector<std::string> defs;
  // Joins each table name with its constraint definition, so one string identifies both.
  for (const auto& c : cons) defs.push_back(c["tbl"].get<std::string>() + " " + c["def"].get<std::string>());
  const std::vector<std::string> expectedConstraints = {
      "clients CHECK ((status = ANY (ARRAY['active'::text, 'passive'::text])))",
      "clients PRIMARY KEY (id)",
      "sessions FOREIGN KEY (client_id) REFERENCES clients(id) ON DELETE CASCADE",
      "sessions PRIMARY KEY (id)",
      "transit_alerts FOREIGN KEY (client_id) REFERENCES clients(id) ON DELETE CASCADE",
      "transit_alerts PRIMARY KEY (id)",
      "transit_alerts UNIQUE (client_id, transit_name, target_date)",
      "packages FOREIGN KEY (client_id) REFERENCES clients(id) ON DELETE CASCADE",
      "packages PRIMARY KEY (id)",
  };
  // Compared as sets, because the query orders by table name while the list above does not. A
  // duplicate would also collapse into one entry.
  EXPECT_EQ(std::set<std::string>(defs.begin(), defs.end()),
            std::set<std::string>(expectedConstraints.begin(), expectedConstraints.end()));
}

TEST(Migration, FirstRunCreatesTheFourTablesWithEveryColumn) {
  // openReady on an empty database runs the batch, which has to create all four tables from
  // nothing.
  auto db = openReady(TestCluster::get().freshDatabase("first-run"));
  expectFullShape(*db);
}

// Opening a second time must leave the columns and constraints the same, and each table's
// relfilenode unchanged, along with the row stored in between.
TEST(Migration, SecondRunChangesNothing) {
  const auto options = TestCluster::get().freshDatabase("second-run");
  Json columns, constraints, tables;
  const char* kTables =
      "SELECT relname, relfilenode FROM pg_class WHERE relnamespace = 'public'::regnamespace ORDER BY relname";
  {
    auto db = openReady(options);
    // A row stored before the second run; the check at the end shows it survives.
    db->query(
        "INSERT INTO clients (name, birth_date, birth_time, birth_place) VALUES ('Ada', '1990-01-02', "
        "'03:04', 'Paris')");
    columns = columnsOf(*db);
    constraints = constraintsOf(*db);
    tables = db->query(kTables);  // a rewritten table would get a new file
  }
  // Reopening runs the batch again over a database that already has the full shape.
  auto again = openReady(options);
  EXPECT_EQ(columnsOf(*again), columns);
  EXPECT_EQ(constraintsOf(*again), constraints);
  EXPECT_EQ(again->query(kTables), tables);
  EXPECT_EQ(again->query("SELECT name FROM clients"), Json::parse(R"([{"name":"Ada"}])"));
}

// Earlier releases: each fixture builds an older shape with rows in it; opening the
// database must reach the full shape and give the old rows the defaults.
struct OldRelease {
  const char* name;
  std::vector<const char*> setup;
  const char* check;  // one row of booleans, every one must be true
};

// The first fixture lacks packages and transit_alerts along with the later columns. The second
// lacks sessions and packages, and has transit_alerts without status, contacted_at and
// snooze_until. The checks expect fee 120, currency $, a status of 'active' or 'pending', and NULL
// in every other added column.
const std::vector<OldRelease> kOldReleases = {
    {"first generation: clients and sessions only, no later columns",
     {"CREATE TABLE clients (id UUID PRIMARY KEY DEFAULT gen_random_uuid(), name TEXT NOT NULL, birth_date DATE "
      "NOT NULL, birth_time TIME NOT NULL, birth_place TEXT NOT NULL, email TEXT, phone TEXT, referral_source "
      "TEXT, status TEXT DEFAULT 'active' CHECK (status IN ('active', 'passive')), created_at TIMESTAMP DEFAULT "
      "CURRENT_TIMESTAMP)",
      "CREATE TABLE sessions (id UUID PRIMARY KEY DEFAULT gen_random_uuid(), client_id UUID REFERENCES "
      "clients(id) ON DELETE CASCADE, session_date DATE NOT NULL, topic TEXT, notes TEXT, next_session_focus "
      "TEXT, created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP)",
      "INSERT INTO clients (name, birth_date, birth_time, birth_place) VALUES ('Old', '1980-05-06', '07:08', "
      "'Rome')",
      "INSERT INTO sessions (client_id, session_date, topic) SELECT id, '2020-01-01', 'first' FROM clients"},
     "SELECT s.fee = 120 AS fee, s.currency = '$' AS currency, s.summary IS NULL AND s.session_time IS NULL AND "
     "s.package_id IS NULL AND s.appt_status IS NULL AS nulls, c.latitude IS NULL AND c.tags IS NULL AS "
     "client_nulls, c.status = 'active' AS status, (SELECT count(*) = 0 FROM packages) AS packages FROM sessions s "
     "JOIN clients c ON c.id = s.client_id"},
    {"outreach table from before the pipeline states",
     {"CREATE TABLE clients (id UUID PRIMARY KEY DEFAULT gen_random_uuid(), name TEXT NOT NULL, birth_date DATE "
      "NOT NULL, birth_time TIME NOT NULL, birth_place TEXT NOT NULL, email TEXT, phone TEXT, referral_source "
      "TEXT, status TEXT DEFAULT 'active' CHECK (status IN ('active', 'passive')), created_at TIMESTAMP DEFAULT "
      "CURRENT_TIMESTAMP)",
      "CREATE TABLE transit_alerts (id UUID PRIMARY KEY DEFAULT gen_random_uuid(), client_id UUID REFERENCES "
      "clients(id) ON DELETE CASCADE, transit_name TEXT NOT NULL, target_date DATE NOT NULL, dismissed BOOLEAN "
      "DEFAULT FALSE, UNIQUE (client_id, transit_name, target_date))",
      "INSERT INTO clients (name, birth_date, birth_time, birth_place) VALUES ('Old', '1980-05-06', '07:08', "
      "'Rome')",
      "INSERT INTO transit_alerts (client_id, transit_name, target_date) SELECT id, 'Saturn square Sun', "
      "'2025-03-01' FROM clients"},
     "SELECT status = 'pending' AS status, contacted_at IS NULL AND snooze_until IS NULL AS nulls, NOT dismissed "
     "AS kept FROM transit_alerts WHERE transit_name = 'Saturn square Sun'"},
};

TEST(Migration, OlderDatabasesGainMissingTablesAndColumnsWithDefaults) {
  for (const auto& release : kOldReleases) {
    SCOPED_TRACE(release.name);
    // Each release starts from its own fresh database, so no table survives from the previous
    // fixture.
    const auto options = TestCluster::get().freshDatabase("old");
    {
      // Creates the database, then replaces its tables with the old release's shape.
      auto db = openReady(options);
      // Dropped in one statement, so the foreign keys between these tables do not block the drop.
      db->query("DROP TABLE transit_alerts, packages, sessions, clients");
      for (const char* sql : release.setup) db->query(sql);
    }
    // This second open runs the batch over the old shape, which must add what is missing without
    // touching the old rows.
    auto db = openReady(options);
    expectFullShape(*db);
    const Json check = db->query(release.check);
    // The first check joins one session to one client, so exactly one row is expected. ASSERT
    // stops before check[0] is read from an empty result.
    ASSERT_EQ(check.size(), 1u);
    // Each column of the row is a named boolean; a failure prints its name.
    for (const auto& [name, ok] : check[0].items()) EXPECT_EQ(ok, true) << name;
  }
}

}  // namespace
}  // namespace orbisk::store
