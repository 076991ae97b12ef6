// The backup file against a real database: the document's shape and value forms, what a
// restore brings back, the files it refuses with the database untouched, a restore that
// the server fails on its last row, a restore beside the outreach refresh, and the demo
// data.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "outreach/alert_refresh.h"
#include "outreach/alert_refresher.h"
#include "store/backup.h"
#include "store/backup_values.h"
#include "store/sample_data.h"
#include "store/test_cluster.h"

namespace orbisk::store {
namespace {

using testing::openReady;
using testing::TestCluster;
using Ordered = nlohmann::ordered_json;

// A fixed export moment, so the file name and the "exportedAt" member come out the same in every
// test that compares exports.
constexpr std::int64_t MAY_1_2026 = 1777638896789;  // 2026-05-01T12:34:56.789Z

// Fixed ids, so rows can be named in expected refusal messages and matched after a restore; each
// passes the restore's id check, which a bare "42" fails.
const char* const C1 = "11111111-1111-4111-8111-111111111111";
const char* const C2 = "22222222-2222-4222-8222-222222222222";
const char* const S1 = "33333333-3333-4333-8333-333333333333";
const char* const S2 = "44444444-4444-4444-8444-444444444444";
const char* const P1 = "55555555-5555-4555-8555-555555555555";

// A complete client row as an export writes it: the birth date is an instant at midnight UTC, the
// form the export uses for DATE columns.
Ordered client(const std::string& id, const std::string& name) {
  return Ordered{{"id", id},
                 {"name", name},
                 {"birth_date", "1990-01-02T00:00:00.000Z"},
                 {"birth_time", "03:04:00"},
                 {"birth_place", "Paris"},
                 {"status", "active"},
                 {"created_at", "2026-01-01T10:00:00.000Z"}};
}
// A minimal session row; the members it leaves out are filled in by the restore's defaults or left
// null.
Ordered session(const std::string& id, const std::string& clientId) {
  return Ordered{{"id", id}, {"client_id", clientId}, {"session_date", "2026-02-03T00:00:00.000Z"}, {"fee", 100}};
}
// Builds a file with only the two required lists: no "version", "exportedAt", "alerts" or
// "packages", which the restore accepts.
std::string fileOf(const Ordered& clients, const Ordered& sessions) {
  return Ordered{{"clients", clients}, {"sessions", sessions}}.dump();
}

// Why a restore of `file` was refused; "restored" when it was not.
std::string refusalOf(Database& db, const std::string& file) {
  // Only a BackupRefusal is turned into text; any other exception, such as a StoreError from the
  // server, leaves the test.
  try {
    restoreBackup(db, file);
    return "restored";
  } catch (const BackupRefusal& e) {
    return e.what();
  }
}

// The export without its moment, to compare the database's content.
std::string contentOf(Database& db) {
  // Parsing into an ordered_json keeps the member order, and the two-space dump makes a failed
  // comparison readable line by line.
  Ordered doc = Ordered::parse(exportBackup(db, MAY_1_2026).text);
  doc.erase("exportedAt");
  return doc.dump(2);
}

class Backup : public ::testing::Test {
 protected:
  // Each test starts from its own fresh database, so rows written by one test are never seen by
  // another.
  void SetUp() override { db = openReady(TestCluster::get().freshDatabase("backup")); }
  std::unique_ptr<Database> db;
};

TEST(BackupValues, InstantsInTheFileFormEitherSideOf1970) {
  // Negative milliseconds must still give a millisecond part from 0 to 999: -1 becomes
  // 23:59:59.999 on the day before, not a negative fraction.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {1, "1970-01-01T00:00:00.001Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
      {-2208988800000, "1900-01-01T00:00:00.000Z"},
      {-2208988799500, "1900-01-01T00:00:00.500Z"},
      {1781617991123, "2026-06-16T13:53:11.123Z"},
  };
  for (const auto& [ms, iso] : cases) EXPECT_EQ(isoOfMillis(ms), iso) << ms;
}

// The file's texts are written without the JSON library: the same bytes as its dump.
TEST(BackupValues, TextsAreWrittenAsTheJsonLibraryDumpsThem) {
  std::string controls;
  // Every control byte from 1 to 0x1f; NUL is tried on its own in the next list.
  for (char c = 1; c < 0x20; ++c) controls += c;
  const std::string cases[] = {"",
                               "plain",
                               std::string("nul \0 inside", 12),
                               controls,
                               "\"quoted\" \\ / \x7f",
                               "Ä ş 日本 🌙 שלום",
                               "tab\tcr\r\nend"};
  for (const std::string& text : cases) {
    std::string out;
    appendJsonString(out, text);
    // The expected bytes are the JSON library's own escaping, so the writer must match it for
    // quotes, backslashes, control bytes and non-ASCII text alike.
    EXPECT_EQ(out, Json(text).dump()) << text;
  }
  // Plain text is skipped eight bytes at a time: each kind of byte that needs a look is
  // placed at every offset of a long plain run, so every position in a word is tried.
  const std::string special[] = {"\"", "\\", "\n", std::string(1, '\0'), "\x1f", "\x7f", "ş", "🌙", " ", "!",
                                 "#",  "[",  "]"};
  for (const std::string& odd : special)
    for (std::size_t at = 0; at <= 17; ++at) {
      // The text is always 18 bytes plus the odd one, so with at from 0 to 17 the odd byte falls
      // on every offset of the first three 8-byte words; for example at = 9 puts it at offset 1 of
      // the second word.
      const std::string text = std::string(at, 'a') + odd + std::string(17 - at, 'b');
      std::string out;
      appendJsonString(out, text);
      EXPECT_EQ(out, Json(text).dump()) << at;
    }
  // Invalid UTF-8 must be refused; the last case puts the bad byte after sixteen plain bytes, past
  // two words of the fast skip.
  for (const std::string broken : {"\xff", "a\xc3", "\xed\xa0\x80", "\xc0\xaf", "0123456789abcdef\xff"}) {
    std::string out;
    EXPECT_THROW(appendJsonString(out, broken), StoreError) << broken;
  }
}

TEST_F(Backup, EmptyDatabaseGivesFourEmptyListsInOrderAndTheDatedFileName) {
  const BackupFile file = exportBackup(*db, MAY_1_2026);
  // The name carries the UTC date of the export moment.
  EXPECT_EQ(file.fileName, "orbisk-backup-2026-05-01.json");
  // The exact text fixes the member order (moment, version, then the four lists) and the two-space
  // layout with empty lists written as [].
  EXPECT_EQ(file.text,
            "{\n  \"exportedAt\": \"2026-05-01T12:34:56.789Z\",\n  \"version\": \"1.1\",\n  \"clients\": [],\n"
            "  \"sessions\": [],\n  \"alerts\": [],\n  \"packages\": []\n}");
}

TEST_F(Backup, RowsKeepTableColumnOrderAndTheValueForms) {
  // Only some columns are set, so the export must still write every column, unset ones as null.
  db->query(
      "INSERT INTO clients (id, name, birth_date, birth_time, birth_place, status, created_at, latitude, longitude, "
      "timezone, country, tags) VALUES ($1, 'Ada', '1990-01-02', '03:04', 'Paris', 'passive', "
      "'2026-01-01 10:00:00.123456', 48.8566, 2.3522, 'Europe/Paris', 'France', 'VIP')",
      {C1});
  db->query("INSERT INTO transit_alerts (client_id, transit_name, target_date) VALUES ($1, 'Saturn', '2026-07-01')",
            {C1});
  const Ordered doc = Ordered::parse(exportBackup(*db, MAY_1_2026).text);
  const Ordered& c = doc["clients"][0];
  std::vector<std::string> names;
  for (const auto& item : c.items()) names.push_back(item.key());
  // Members follow the table's column order, not the order of the INSERT or any sorting by name.
  EXPECT_EQ(names, (std::vector<std::string>{"id", "name", "birth_date", "birth_time", "birth_place", "email", "phone",
                                             "referral_source", "status", "created_at", "latitude", "longitude",
                                             "timezone", "country", "tags", "birth_utc_offset"}));
  EXPECT_TRUE(c["birth_utc_offset"].is_null());
  EXPECT_EQ(c["birth_date"], "1990-01-02T00:00:00.000Z");
  EXPECT_EQ(c["birth_time"], "03:04:00");
  // The stored microseconds (.123456) are cut to milliseconds in the file.
  EXPECT_EQ(c["created_at"], "2026-01-01T10:00:00.123Z");
  EXPECT_EQ(c["latitude"], 48.8566);
  EXPECT_TRUE(c["email"].is_null());
  const Ordered& a = doc["alerts"][0];
  EXPECT_EQ(a["target_date"], "2026-07-01T00:00:00.000Z");
  // The alert was inserted with neither dismissed nor status, so these are the table's defaults.
  EXPECT_EQ(a["dismissed"], false);
  EXPECT_EQ(a["status"], "pending");
}

// The Part's restore cases, each a file and what the database holds afterwards.
// The command line writes the file in pieces as the rows come: the same bytes as the
// whole text, whether a piece ends inside a table or not.
TEST_F(Backup, PiecesMakeTheSameFileAsTheWholeText) {
  Ordered sessions = Ordered::array();
  for (const char* id : {S1, S2}) {
    Ordered s = session(id, C1);
    s["notes"] = std::string(3u << 20, 'n') + "\n\"end\"";  // two rows pass a piece's size
    sessions.push_back(s);
  }
  restoreBackup(*db, fileOf(Ordered::array({client(C1, "Ada")}), sessions));
  std::string pieced;
  std::size_t pieces = 0;
  // With a callback the export hands over its text in pieces and returns only the file name;
  // joined in order, the pieces must equal the whole text.
  const std::string name = exportBackup(*db, MAY_1_2026, [&](std::string_view piece) {
    pieced += piece;
    ++pieces;
  });
  const BackupFile whole = exportBackup(*db, MAY_1_2026);
  EXPECT_EQ(name, whole.fileName);
  // More than one piece proves the callback was used to split the output, not called once with
  // everything.
  EXPECT_GT(pieces, 1u);
  EXPECT_EQ(pieced, whole.text);
}

TEST_F(Backup, RestoreBringsBackTheFileWithItsDefaults) {
  Ordered c1 = client(C1, "Ada");
  // A latitude of zero must come back as 0, not be treated as missing.
  c1["latitude"] = 0;
  c1["longitude"] = -122.4194;
  c1["timezone"] = "America/Los_Angeles";
  c1["country"] = "United States";
  Ordered withFeeZero = session(S1, C1);
  withFeeZero["fee"] = 0;
  // An empty currency is stored as the default "$", as the assertions below check.
  withFeeZero["currency"] = "";
  withFeeZero["summary"] = "A summary";
  withFeeZero["session_time"] = "14:30";
  withFeeZero["appt_status"] = "confirmed";
  withFeeZero["package_id"] = P1;   // no package in the file: kept, the column has no key
  c1["birth_utc_offset"] = -25200;  // the first of two readings of a repeated hour
  Ordered withoutFee = session(S2, C1);
  // A session without "fee" is stored with a fee of 120, as the assertions below check.
  withoutFee.erase("fee");
  // Zoe's row is as files were written before the offset was kept: it has no such member.
  restoreBackup(*db, fileOf(Ordered::array({c1, client(C2, "Zoe")}), Ordered::array({withFeeZero, withoutFee})));

  // Ordered by name, so row 0 is Ada (C1) and row 1 is Zoe.
  const Json clients = db->query("SELECT * FROM clients ORDER BY name");
  ASSERT_EQ(clients.size(), 2u);
  EXPECT_EQ(clients[0]["id"], C1);
  EXPECT_EQ(clients[0]["latitude"], 0);
  EXPECT_EQ(clients[0]["longitude"], -122.4194);
  EXPECT_EQ(clients[0]["timezone"], "America/Los_Angeles");
  EXPECT_EQ(clients[0]["country"], "United States");
  EXPECT_EQ(clients[0]["birth_date"], "1990-01-02");
  EXPECT_EQ(clients[0]["birth_utc_offset"], -25200);
  EXPECT_TRUE(clients[1]["birth_utc_offset"].is_null());
  const Json sessions = db->query("SELECT * FROM sessions ORDER BY id");
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0]["fee"], 0);
  EXPECT_EQ(sessions[0]["currency"], "$");
  EXPECT_EQ(sessions[0]["package_id"], P1);
  EXPECT_EQ(sessions[0]["summary"], "A summary");
  EXPECT_EQ(sessions[0]["session_time"], "14:30");
  EXPECT_EQ(sessions[0]["appt_status"], "confirmed");
  // The fee left out of S2's row takes the default 120, while S1's explicit zero is kept at 0.
  EXPECT_EQ(sessions[1]["fee"], 120);
  EXPECT_EQ(sessions[1]["currency"], "$");
  EXPECT_TRUE(sessions[1]["package_id"].is_null());
  EXPECT_EQ(db->query("SELECT COUNT(*) AS n FROM packages")[0]["n"], 0);

  // Empty lists wipe everything and restore nothing.
  restoreBackup(*db, R"({"clients": [], "sessions": []})");
  // After the wipe the content must match that of a database that never held any rows.
  EXPECT_EQ(contentOf(*db), contentOf(*openReady(TestCluster::get().freshDatabase("backup-empty"))));
}

TEST_F(Backup, TextsSurviveExportRestoreExportByteForByte) {
  // Quotes, CR/LF, control bytes, emoji, right-to-left text and bidirectional marks, and
  // backslashes, all in the same value so every text column is tested at once.
  const std::string tricky =
      "O'Brien, \"Ada\"\nline two\r\n\ttab \x01\x1f bell\x07 🌙✨ שלום عربي ‮rtl‬ 日本語 \\ back/slash";
  db->query(
      "INSERT INTO clients (id, name, birth_date, birth_time, birth_place, referral_source, tags, latitude, "
      "longitude, birth_utc_offset) VALUES ($1, $2, '0001-01-01', '23:59:59', $2, $2, $2, -89.99999, 179.123456789, "
      "7016)",
      {C1, tricky});
  db->query(
      "INSERT INTO packages (id, client_id, name, total_sessions, price, currency, purchased_at) "
      "VALUES ($1, $2, $3, 5, 500, '€', '2026-03-01')",
      {P1, C1, tricky});
  db->query(
      "INSERT INTO sessions (id, client_id, session_date, topic, notes, next_session_focus, summary, fee, "
      "currency, package_id) VALUES ($1, $2, '2999-12-31', $3, $3, $3, $3, 0, '₺', $4)",
      {S1, C1, tricky, P1});
  const BackupFile first = exportBackup(*db, MAY_1_2026);
  // The file is written directly; its bytes are the JSON library's two-space dump.
  EXPECT_EQ(Ordered::parse(first.text).dump(2), first.text);
  restoreBackup(*db, first.text);
  // A second export after the restore must give the very same bytes; texts, dates and numbers all
  // come back unchanged.
  EXPECT_EQ(exportBackup(*db, MAY_1_2026).text, first.text);
  EXPECT_EQ(db->query("SELECT name FROM clients")[0]["name"], tricky);
}

// Each file is refused before anything is touched, saying why.
TEST_F(Backup, RefusedFilesLeaveTheDatabaseAsItWas) {
  // Puts known content in place so each refused file can be checked against it.
  restoreBackup(*db, fileOf(Ordered::array({client(C1, "Ada")}), Ordered::array({session(S1, C1)})));
  const std::string before = contentOf(*db);

  // Builds a file whose only client Zoe has one member changed; a null value removes the member,
  // except for "status", where the null itself is written.
  auto with = [](const char* member, Ordered value) {
    Ordered c = client(C2, "Zoe");
    if (value.is_null() && std::string(member) != "status")
      c.erase(member);
    else
      c[member] = std::move(value);
    return fileOf(Ordered::array({c}), Ordered::array());
  };
  // The session names C2, but the file holds only C1.
  Ordered dangling = session(S1, C2);
  Ordered noDate = session(S1, C1);
  // A date in the right format for a day that does not exist.
  noDate["session_date"] = "2026-02-30T00:00:00.000Z";
  Ordered fractionalFee = session(S1, C1);
  fractionalFee["fee"] = 12.5;
  Ordered hugeFee = session(S1, C1);
  // A whole number that is too large for the fee column.
  hugeFee["fee"] = 1e300;
  const std::string valid = fileOf(Ordered::array({client(C1, "Ada")}), Ordered::array({session(S1, C1)}));
  struct Case {
    const char* what;
    std::string file;
    std::string says;
  };
  const std::vector<Case> cases{
      {"not JSON", "name,birth_date\nAda,1990-01-02", "not valid JSON"},
      {"truncated", valid.substr(0, valid.size() / 2), "not valid JSON"},
      {"no sessions", R"({"clients": []})", "no 'clients' or no 'sessions'"},
      {"clients false", R"({"clients": false, "sessions": []})", "no 'clients' or no 'sessions'"},
      {"clients not a list", R"({"clients": {"a": 1}, "sessions": []})", "'clients' must be a list"},
      {"packages not a list", R"({"clients": [], "sessions": [], "packages": 3})", "'packages' must be a list"},
      {"row not an object", R"({"clients": [7], "sessions": []})", "clients row 1: is not an object"},
      {"name a number", with("name", 42), "'name' must be text"},
      {"name missing", with("name", nullptr), "'name' is missing"},
      {"bad status", with("status", "archived"), "'status' must be 'active' or 'passive'"},
      {"date that does not parse", with("birth_date", "21/03/1988"), "'birth_date' is not a date"},
      {"date that does not exist", with("birth_date", "1990-02-29"), "'birth_date' is not a date"},
      {"birth outside the engine's range", with("birth_date", "3000-01-01"), "must lie between 0001-01-01"},
      {"clock time", with("birth_time", "25:00"), "'birth_time' is not a clock time"},
      {"timestamp", with("created_at", "yesterday"), "'created_at' is not a date and time"},
      {"latitude", with("latitude", 90.5), "'latitude' must lie between -90 and 90"},
      {"longitude", with("longitude", "east"), "'longitude' must be a number"},
      {"offset not whole", with("birth_utc_offset", 3600.5), "'birth_utc_offset' must be a whole number"},
      {"offset as text", with("birth_utc_offset", "+01:00"), "'birth_utc_offset' must be a whole number"},
      {"offset beyond 18 hours", with("birth_utc_offset", 64801), "'birth_utc_offset' must lie between -64800"},
      {"NUL", with("tags", std::string("a\0b", 3)), "NUL character"},
      {"id not an id", with("id", "42"), "'id' is not an id"},
      {"duplicate client ids", fileOf(Ordered::array({client(C1, "Ada"), client(C1, "Bea")}), Ordered::array()),
       "clients row 2 (id " + std::string(C1) + "): the id appears twice"},
      {"duplicate session ids",
       fileOf(Ordered::array({client(C1, "Ada")}), Ordered::array({session(S1, C1), session(S1, C1)})),
       "the id appears twice"},
      {"dangling client_id", fileOf(Ordered::array({client(C1, "Ada")}), Ordered::array({dangling})),
       "'client_id' names no client in the file"},
      {"session date", fileOf(Ordered::array({client(C1, "Ada")}), Ordered::array({noDate})),
       "'session_date' is not a date"},
      {"fractional fee", fileOf(Ordered::array({client(C1, "Ada")}), Ordered::array({fractionalFee})),
       "'fee' must be a whole number"},
      {"fee beyond INTEGER", fileOf(Ordered::array({client(C1, "Ada")}), Ordered::array({hugeFee})),
       "'fee' is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each file is tried against the same database; a refusal must name the cause and leave the
    // content equal to "before".
    const std::string why = refusalOf(*db, c.file);
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    EXPECT_EQ(contentOf(*db), before);
  }
}

// What the forms refuse, a backup cannot bring in either: each row is refused by name,
// with its value cut short, and the database stays as it was.
TEST_F(Backup, RestoreRefusesWhatTheFormsRefuse) {
  restoreBackup(*db, fileOf(Ordered::array({client(C1, "Ada")}), Ordered::array({session(S1, C1)})));
  const std::string before = contentOf(*db);
  // Each helper changes one member of an otherwise valid row, so the expected message can only
  // come from that member.
  const auto clientWith = [](const char* member, Ordered value) {
    Ordered c = client(C2, "Zoe");
    c[member] = std::move(value);
    return fileOf(Ordered::array({c}), Ordered::array());
  };
  const auto sessionWith = [](const char* member, Ordered value) {
    Ordered s = session(S2, C1);
    s[member] = std::move(value);
    return fileOf(Ordered::array({client(C1, "Ada")}), Ordered::array({s}));
  };
  const auto packageWith = [](const char* member, Ordered value) {
    Ordered p{{"id", P1},
              {"client_id", C1},
              {"name", "3-Session Pack"},
              {"total_sessions", 3},
              {"price", 300},
              {"currency", "$"},
              {"purchased_at", "2026-01-05T00:00:00.000Z"}};
    p[member] = std::move(value);
    // Packages are only checked when the file has a "packages" list, so this helper adds one next
    // to the two required lists.
    return Ordered{{"clients", Ordered::array({client(C1, "Ada")})},
                   {"sessions", Ordered::array()},
                   {"packages", Ordered::array({p})}}
        .dump();
  };
  // A 10,000-character value; the message must hold only its first 40 characters followed by an
  // ellipsis.
  const std::string longZone(10'000, 'Z');
  struct Case {
    const char* what;
    std::string file;
    std::string says;
  };
  const std::vector<Case> cases{
      {"empty name", clientWith("name", ""), "clients row 1 (id " + std::string(C2) + "): 'name' is empty"},
      {"blank name", clientWith("name", "  \t"), "'name' is empty"},
      {"name of 121 characters", clientWith("name", std::string(121, 'n')), "'name' is longer than 120 characters"},
      {"empty birth place", clientWith("birth_place", ""), "'birth_place' is empty"},
      {"unknown time zone", clientWith("timezone", "Mars/Olympus"), "'timezone' is not a known time zone"},
      {"10 kB time zone", clientWith("timezone", longZone), "not a known time zone: " + longZone.substr(0, 40) + "…"},
      {"date with a tail", clientWith("birth_date", "1990-01-02 BC"), "'birth_date' is not a date"},
      {"birth at the end of time", clientWith("birth_date", "9999-12-31"), "must lie between 0001-01-01"},
      {"no package sessions", packageWith("total_sessions", 0),
       "packages row 1 (id " + std::string(P1) + "): 'total_sessions' must be at least 1"},
      {"negative package sessions", packageWith("total_sessions", -3), "'total_sessions' must be at least 1"},
      {"negative price", packageWith("price", -100), "'price' must be at least 0"},
      {"empty package name", packageWith("name", ""), "'name' is empty"},
      {"long package name", packageWith("name", std::string(300, 'p')), "'name' is longer than 200"},
      {"appointment status", sessionWith("appt_status", "hacked"),
       "sessions row 1 (id " + std::string(S2) + "): 'appt_status' must be 'scheduled', 'confirmed' or 'no_show'"},
      {"fee below zero", sessionWith("fee", -2147483648.0), "'fee' must be at least 0"},
      {"session time", sessionWith("session_time", "zz:zz"), "'session_time' is not a time HH:MM: zz:zz"},
      {"session time past midnight", sessionWith("session_time", "24:00"), "'session_time' is not a time"},
      {"session date with a tail", sessionWith("session_date", "2026-01-10 allballs"), "'session_date' is not a date"},
      {"model answer over 256 KB", sessionWith("summary", std::string(256 * 1024 + 1, 's')),
       "'summary' is longer than 256 KB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string why = refusalOf(*db, c.file);
    EXPECT_NE(why.find(c.says), std::string::npos) << why.substr(0, 300);
    // Messages stay short even when a value is huge, as the 10 kB zone and the 256 KB summary
    // cases show.
    EXPECT_LT(why.size(), 400u);
    EXPECT_EQ(contentOf(*db), before);
  }
  // What the forms take, the restore takes too.
  Ordered kept = client(C2, std::string(120, 'n'));
  kept["timezone"] = "Europe/Istanbul";
  Ordered booked = session(S2, C2);
  booked["appt_status"] = "no_show";
  booked["session_time"] = "23:59";
  booked["summary"] = std::string(256 * 1024, 's');
  restoreBackup(*db, fileOf(Ordered::array({kept}), Ordered::array({booked})));
  EXPECT_EQ(db->query("SELECT timezone FROM clients")[0]["timezone"], "Europe/Istanbul");
}

// A long session list is checked in two halves at once: a file refused there names the
// same first row as a short one, and a good one restores every row in its order.
TEST_F(Backup, LongSessionListsAreRefusedAtTheirFirstBadRow) {
  // 9000 rows are split into halves at row 4500; rows 6000 and 7000 are in the second half, row 10
  // and row 100 in the first.
  constexpr int ROWS = 9000;
  const auto sessionId = [](int i) {
    char id[40];
    // The row number is zero-padded in the first and last groups, so ordering by id gives the rows
    // in their number order.
    std::snprintf(id, sizeof id, "%08d-0000-4000-8000-%012d", i, i);
    return std::string(id);
  };
  const auto sessionsWith = [&](const std::map<int, Ordered>& changed) {
    Ordered sessions = Ordered::array();
    for (int i = 0; i < ROWS; ++i) {
      const auto it = changed.find(i);
      sessions.push_back(it != changed.end() ? it->second : session(sessionId(i), C1));
    }
    return fileOf(Ordered::array({client(C1, "Ada")}), sessions);
  };
  Ordered badDate = session(sessionId(7000), C1);
  badDate["session_date"] = "soon";
  Ordered badFee = session(sessionId(100), C1);
  badFee["fee"] = "many";
  const struct {
    const char* what;
    std::map<int, Ordered> changed;
    std::string says;
  } cases[] = {
      {"an id of the first half again in the second",
       {{6000, session(sessionId(10), C1)}},
       "sessions row 6001 (id " + sessionId(10) + "): the id appears twice"},
      {"that before a bad row of the second half",
       {{6000, session(sessionId(10), C1)}, {7000, badDate}},
       "sessions row 6001 (id " + sessionId(10) + "): the id appears twice"},
      {"a bad row in each half",
       {{100, badFee}, {7000, badDate}},
       "sessions row 101 (id " + sessionId(100) + "): 'fee'"},
      {"a bad row in the second half",
       {{7000, badDate}},
       "sessions row 7001 (id " + sessionId(7000) + "): 'session_date'"},
  };
  // Given several bad rows, the message must name the first one in file order, whichever half
  // found it: the duplicate at 6001 before the bad date at 7001, and the fee at 101 before 7001.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // checkBackup works on the text alone, with no database.
      checkBackup(sessionsWith(c.changed));
      ADD_FAILURE() << "accepted";
    } catch (const BackupRefusal& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(restoreBackup(*db, sessionsWith({})).sessions, std::size_t{ROWS});
  const Json ids = db->query("SELECT id FROM sessions ORDER BY id");
  ASSERT_EQ(ids.size(), std::size_t{ROWS});
  // Tests the first and last rows and both sides of the split at 4500 to show that the halves are
  // written back in order.
  for (int i : {0, ROWS / 2 - 1, ROWS / 2, ROWS - 1}) EXPECT_EQ(ids[i]["id"], sessionId(i));
}

TEST_F(Backup, FileOverTheSizeLimitIsRefusedBeforeParsing) {
  // One byte over the limit; the content does not matter, since the refusal comes from the size.
  const std::string huge(MAX_BACKUP_BYTES + 1, ' ');
  EXPECT_THROW(restoreBackup(*db, huge), BackupRefusal);
}

// A row the checks pass but the server refuses: the wipe and the earlier rows are undone.
TEST_F(Backup, RestoreThatFailsOnItsLastRowChangesNothing) {
  db->query(
      "INSERT INTO clients (id, name, birth_date, birth_time, birth_place) VALUES ($1, 'Old', '1980-05-05', "
      "'05:05', 'Rome')",
      {C2});
  db->query("INSERT INTO sessions (client_id, session_date, topic) VALUES ($1, '2025-01-01', 'kept')", {C2});
  // The server refuses a 'boom' topic even though the backup's own checks pass it, so the failure
  // comes only when the last session row is written.
  db->query("ALTER TABLE sessions ADD CONSTRAINT no_boom CHECK (topic IS DISTINCT FROM 'boom')");
  const std::string before = contentOf(*db);
  Ordered last = session(S2, C1);
  last["topic"] = "boom";
  const std::string file = fileOf(Ordered::array({client(C1, "Ada")}), Ordered::array({session(S1, C1), last}));
  // The failure comes from the server, so it arrives as a StoreError rather than a BackupRefusal.
  EXPECT_THROW(restoreBackup(*db, file), StoreError);
  EXPECT_EQ(contentOf(*db), before);
}

// Refreshes writing outreach rows the whole time: the restore neither deadlocks nor
// fails, and the refresh after it finds the new clients.
TEST_F(Backup, RestoreBesideOutreachRefreshes) {
  Ordered clients = Ordered::array(), newClients = Ordered::array();
  for (int i = 0; i < 40; ++i) {
    char id[40];
    std::snprintf(id, sizeof id, "%08d-0000-4000-8000-%012d", i, i);
    Ordered c = client(id, "Client " + std::to_string(i));
    // The dates vary with i; for example i = 12 gives "1962-04-13".
    c["birth_date"] = std::to_string(1950 + i) + "-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 9);
    (i < 20 ? clients : newClients).push_back(c);
  }
  restoreBackup(*db, fileOf(clients, Ordered::array()));
  outreach::AlertRefresher alerts(*db);
  std::atomic<bool> stop{false};
  // Refreshes run one after another for the whole time the restores are running.
  std::thread refresher([&] {
    while (!stop) alerts.refreshAlerts();
  });
  for (int round = 0; round < 4; ++round) {
    // Rounds alternate new and old clients (round 0 new, round 3 old), so the first twenty are the
    // final content.
    EXPECT_NO_THROW(restoreBackup(*db, fileOf(round % 2 ? clients : newClients, Ordered::array())));
  }
  stop = true;
  refresher.join();
  // One refresh after the last restore, so its results can be checked against the final content.
  alerts.refreshAlerts();
  // No alert may point to a client that a restore removed.
  const Json stray = db->query(
      "SELECT COUNT(*) AS n FROM transit_alerts a WHERE NOT EXISTS (SELECT 1 FROM clients c WHERE c.id = a.client_id)");
  EXPECT_EQ(stray[0]["n"], 0);
  const Json covered = db->query("SELECT COUNT(DISTINCT client_id) AS n FROM transit_alerts");
  EXPECT_GT(covered[0]["n"].get<int>(), 0);
}

// The command line's restore writes the outreach scan's rows itself: they must be the
// rows a whole refresh at the same moment writes for the restored practice.
TEST(BackupScan, RestoreWithItsScanWritesWhatAWholeRefreshWould) {
  constexpr std::int64_t NOW = 1'772'359'200'000;  // 2026-03-01T10:00:00Z
  // No clock is passed here; the refresher below is built with its own clock at NOW.
  auto db = std::make_unique<Database>(TestCluster::get().freshDatabase("restorescan"));
  ASSERT_TRUE(db->waitUntilOpened());
  outreach::AlertRefresher alerts(*db, [] { return NOW; });
  // Waits for the refresher's first refresh, so it cannot write rows after the restore has written
  // its own.
  alerts.waitForRefreshes();
  Ordered clients = Ordered::array();
  const struct {
    const char* status;  // nullptr: none in the file
    const char* date;
    const char* zone;
  } rows[] = {{"active", "1985-05-17", nullptr},           {"active", "1972-11-03T00:00:00.000Z", "Asia/Tokyo"},
              {"passive", "1990-01-02", nullptr},          {nullptr, "1961-07-30", "Europe/Paris"},
              {"active", "1999-12-31", "Pacific/Chatham"}, {"active", "2004-02-29", "America/New_York"}};
  int i = 0;
  for (const auto& r : rows) {
    char id[40];
    std::snprintf(id, sizeof id, "%08d-0000-4000-8000-%012d", i, i);
    Ordered c = client(id, "Client " + std::to_string(i++));
    c["birth_date"] = r.date;
    if (r.status)
      c["status"] = r.status;
    else
      c.erase("status");
    if (r.zone) c["timezone"] = r.zone;
    clients.push_back(c);
  }
  const RestoreCounts counts =
      restoreBackup(*db, checkBackup(fileOf(clients, Ordered::array()), outreach::restoreScan(NOW)));
  EXPECT_TRUE(counts.alertsWritten);
  const char* const ALERTS =
      "SELECT client_id, transit_name, target_date, status, dismissed FROM transit_alerts ORDER BY 1, 2, 3";
  const Json restored = db->query(ALERTS);
  EXPECT_GT(restored.size(), 10u);
  // The alerts are cleared and rewritten by a whole refresh at the same moment; both lists are
  // sorted the same way before being compared.
  db->query("DELETE FROM transit_alerts");
  alerts.refreshAlerts();
  EXPECT_EQ(restored, db->query(ALERTS));
}

TEST_F(Backup, DemoDataReplacesThePracticeInTheInterfaceLanguage) {
  // A row that is already there, which loading the demo data must replace: the count below is
  // exactly three.
  db->query(
      "INSERT INTO clients (name, birth_date, birth_time, birth_place) VALUES ('Old', '1980-05-05', '05:05', "
      "'Rome')");
  struct Case {
    const char* language;
    const char* firstTopic;
    const char* referral;
  };
  // "de" gets the English texts, the same as "en".
  for (const Case& c : {Case{"en", "Saturn Square & Building Resilience", "Referred by a client"},
                        Case{"tr", "Satürn Karesi & Dayanıklılık", "Danışan Tavsiyesi"},
                        Case{"de", "Saturn Square & Building Resilience", "Referred by a client"}}) {
    SCOPED_TRACE(c.language);
    loadSampleData(*db, c.language);
    // Ordered by birth date, newest first, so row 0 is the youngest client.
    const Json clients = db->query("SELECT * FROM clients ORDER BY birth_date DESC");
    ASSERT_EQ(clients.size(), 3u);
    EXPECT_EQ(clients[0]["name"], "Giulia Ferrante");
    EXPECT_EQ(clients[0]["status"], "passive");
    EXPECT_EQ(clients[0]["email"], "giulia.ferrante@example.com");
    EXPECT_EQ(clients[2]["referral_source"], c.referral);
    EXPECT_TRUE(clients[0]["latitude"].is_null());
    const Json sessions =
        db->query("SELECT s.*, c.name FROM sessions s JOIN clients c ON c.id = s.client_id ORDER BY session_date DESC");
    ASSERT_EQ(sessions.size(), 4u);
    EXPECT_EQ(sessions[0]["topic"], c.firstTopic);
    EXPECT_EQ(sessions[0]["name"], "Linnea Holloway");
    EXPECT_EQ(sessions[0]["fee"], 160);
    EXPECT_EQ(sessions[3]["currency"], "€");
    EXPECT_TRUE(sessions[3]["package_id"].is_null());
    EXPECT_TRUE(sessions[3]["session_time"].is_null());
  }
}

}  // namespace
}  // namespace orbisk::store
