// Clients and their birth places through the commands the page calls, against a real
// database and a local stand-in for the geocoding service.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>

#include "api/app_test.h"
#include "store/diagnostic_log.h"
#include "store/test_cluster.h"
#include "workspace/fake_geocoder.h"

namespace orbisk::api {
namespace {

using orbisk::testing::FakeGeocoder;
using orbisk::testing::placeJson;
using orbisk::testing::results;

// Fixture giving each test an App whose geocoding requests go to the local geocoder, plus a second
// Database connection on the same URL. Through that connection tests read, seed and alter rows
// behind the commands' back. The fixture also collects every diagnostic log line so tests can
// check what reached the log.
class ClientCommands : public AppTest {
 protected:
  void SetUp() override {
    prepareApp("clients");
    ::setenv("ORBISK_GEOCODING_URL", geocoder.options().baseUrl.c_str(), 1);
    app = std::make_unique<App>(options);
    store::DatabaseOptions directOptions;
    directOptions.databaseUrl = options.databaseUrl;
    // A separate connection reads rows as stored, not as a command reports them, so tests can tell
    // the command's answer from the real table contents.
    direct = std::make_unique<store::Database>(directOptions);
    // A fatal assertion in SetUp skips the test body, so no test runs against a database that
    // never opened.
    ASSERT_TRUE(direct->waitUntilOpened());
    // The observer runs on whatever thread logs, so appends are serialised by logMutex. It
    // captures this, which is why TearDown removes it before any member goes away.
    store::setDiagnosticLogObserver([this](const std::string& line) {
      std::lock_guard lock(logMutex);
      log += line + "\n";
    });
  }
  // The order matters: the observer is detached first so no late log line touches a destroyed
  // string or mutex. Both connections close before the base teardown, and the variable is unset so
  // the next test does not inherit this geocoder's URL.
  void TearDown() override {
    store::setDiagnosticLogObserver({});
    direct.reset();
    app.reset();
    ::unsetenv("ORBISK_GEOCODING_URL");
    AppTest::TearDown();
  }

  // Keeps the whole reply, so refusals can be read under /error; the tests that expect success use
  // result, which is read as the command's result part.
  Json call(const char* name, const Json& args) { return AppTest::call(*app, name, args); }
  Json result(const char* name, const Json& args) { return AppTest::result(*app, name, args); }
  // Returns null rather than failing when the id has no row, which lets tests check deletion with
  // row(id) == nullptr.
  Json row(const std::string& id) {
    const Json rows = direct->query("SELECT * FROM clients WHERE id = $1", Json::array({id}));
    return rows.empty() ? Json(nullptr) : rows[0];
  }
  // The four mandatory fields with fixed date and time; update() overwrites matching keys, so
  // extra can replace any of them (e.g. birth_date) or add id, pick, tags or language.
  static Json form(const std::string& name, const std::string& place, Json extra = Json::object()) {
    Json f = {{"name", name}, {"birth_date", "1990-04-05"}, {"birth_time", "07:30"}, {"birth_place", place}};
    f.update(extra);
    return f;
  }
  // The four place columns of a row, as one value for comparisons.
  Json placeColumns(const std::string& id) {
    // Element order is latitude, longitude, timezone, country, matching the JSON arrays the tests
    // compare against.
    const Json r = row(id);
    return {r["latitude"], r["longitude"], r["timezone"], r["country"]};
  }
  // Goes through result, so a refused add fails the calling test instead of returning an id.
  std::string addClient(const Json& args) { return result("addClient", args)["client"]["id"]; }
  // Returns a copy taken under the lock, so callers can search it while logging continues.
  std::string logText() {
    std::lock_guard lock(logMutex);
    return log;
  }

  // Declared before app so it is built first (SetUp needs its baseUrl) and destroyed after the
  // App.
  FakeGeocoder geocoder;
  std::unique_ptr<App> app;
  std::unique_ptr<store::Database> direct;
  std::mutex logMutex;
  // Every diagnostic line since SetUp, each ending in a newline; guarded by logMutex.
  std::string log;
};

// A complete pick as the place search returns it; tests copy it and change single fields to probe
// how each is stored or refused.
const Json LONDON_PICK = {{"label", "London, England, United Kingdom"},
                          {"latitude", 51.50853},
                          {"longitude", -0.12574},
                          {"timezone", "Europe/London"},
                          {"country", "United Kingdom"}};

// Covers the three sources of place columns on insert: the pick's values, a lookup's first result,
// or NULLs when the lookup finds nothing.
TEST_F(ClientCommands, AddTakesThePickOrTheFallbackLookup) {
  geocoder.answer("Springfield", results({placeJson("Springfield", 39.8, -89.6, "America/Chicago", "United States")}));
  geocoder.answer("Nowhere", results({}));

  // The very first command of the run: its answer still names what it changed, whether
  // the practice was read into memory before or after the write.
  const Json first = result("addClient", form("Ada", "London, England, United Kingdom", {{"pick", LONDON_PICK}}));
  // The answer carries a per-table changed map; clients must be true even on the run's first
  // command.
  EXPECT_TRUE(first["changed"]["clients"]) << first["changed"];
  const std::string picked = first["client"]["id"];
  // The pick's coordinates, zone and country are stored exactly as given, with no lookup to
  // confirm them.
  EXPECT_EQ(placeColumns(picked), Json::parse(R"([51.50853, -0.12574, "Europe/London", "United Kingdom"])"));
  EXPECT_TRUE(geocoder.queries().empty()) << "a pick needs no lookup";

  // No pick, so the place text is looked up once and the first result's four values are stored.
  const std::string looked = addClient(form("Bea", "Springfield, Illinois, USA"));
  EXPECT_EQ(placeColumns(looked), Json::parse(R"([39.8, -89.6, "America/Chicago", "United States"])"));
  ASSERT_EQ(geocoder.queries().size(), 1u);
  EXPECT_EQ(geocoder.queries()[0].at("name"), "Springfield");

  // A pick without time zone or country keeps them as empty text on insert.
  Json bare = LONDON_PICK;
  bare["timezone"] = "";
  bare["country"] = "";
  const std::string barePick = addClient(form("Cem", "Somewhere", {{"pick", bare}}));
  EXPECT_EQ(placeColumns(barePick), Json::parse(R"([51.50853, -0.12574, "", ""])"));

  // "Nowhere, Land" looks up "Nowhere", which has no results; all four columns stay NULL. That
  // differs from the empty strings a bare pick stores.
  const std::string unknown = addClient(form("Dan", "Nowhere, Land"));
  EXPECT_EQ(placeColumns(unknown), Json::parse("[null, null, null, null]"));

  // Defaults on insert: status starts as active, and optional fields not sent are NULL rather than
  // empty text.
  const Json dan = row(unknown);
  EXPECT_EQ(dan["status"], "active");
  EXPECT_EQ(dan["email"], nullptr);
  EXPECT_EQ(dan["phone"], nullptr);
  EXPECT_EQ(dan["referral_source"], nullptr);
  EXPECT_EQ(dan["tags"], nullptr);
  // The time is stored with seconds, so "07:30" reads back as "07:30:00".
  EXPECT_EQ(dan["birth_time"], "07:30:00");
}

// The offset picked for a birth time the clocks skipped or repeated is kept with the client
// while it is one of that time's readings in the client's zone, and the charts use it.
TEST_F(ClientCommands, ClockChangePicksAreKeptWhileTheyMeanSomething) {
  // A pick carrying Berlin's zone, used so the clock change of that zone decides which offsets are
  // valid readings.
  const Json berlin = {{"label", "Berlin, Germany"},
                       {"latitude", 52.52},
                       {"longitude", 13.41},
                       {"timezone", "Europe/Berlin"},
                       {"country", "Germany"}};
  // Reads the natal chart's UTC birth instant, which shows which offset the charts actually
  // applied.
  const auto natalUtc = [&](const std::string& id) {
    return result("chartView", {{"kind", "natal"}, {"clientId", id}})["chart"]["birthUtc"];
  };
  // The repeated 02:30 of 31 October 2021, read at its first (summer-time) offset.
  Json fold =
      form("Ute", "Berlin, Germany",
           {{"pick", berlin}, {"birth_date", "2021-10-31"}, {"birth_time", "02:30"}, {"birth_utc_offset", 7200}});
  const std::string id = addClient(fold);
  EXPECT_EQ(row(id)["birth_utc_offset"], 7200);
  EXPECT_EQ(natalUtc(id), "2021-10-31T00:30:00.000Z");
  // Asks how the typed time reads in the zone with the stored pick, without saving anything.
  const Json read = result("readBirthTime", {{"birth_date", "2021-10-31"},
                                             {"birth_time", "02:30"},
                                             {"timezone", "Europe/Berlin"},
                                             {"birth_utc_offset", 7200}});
  // A repeated time has two candidate readings. The rule's own choice is +01:00, yet used reflects
  // the pick (00:30Z), and picked says a pick decided it.
  EXPECT_EQ(read["kind"], "repeated");
  EXPECT_EQ(read["candidates"].size(), 2u);
  EXPECT_EQ(read["rule"]["offset"], "+01:00");
  EXPECT_EQ(read["used"]["utc"], "2021-10-31T00:30:00.000Z");
  EXPECT_EQ(read["picked"], true);

  // One edit per case: the change merged into the fold's form, the offset expected in the row
  // afterwards, and the natal UTC the chart should then show.
  struct Case {
    const char* what;
    Json change;
    Json kept;  // the stored offset afterwards
    const char* natalUtc;
  } cases[] = {
      {"the other reading", {{"birth_utc_offset", 3600}}, 3600, "2021-10-31T01:30:00.000Z"},
      {"an offset neither reading has", {{"birth_utc_offset", 3 * 3600}}, nullptr, "2021-10-31T01:30:00.000Z"},
      {"an ordinary time", {{"birth_time", "14:30"}, {"birth_utc_offset", 7200}}, nullptr, "2021-10-31T13:30:00.000Z"},
      {"no pick", {{"birth_utc_offset", nullptr}}, nullptr, "2021-10-31T01:30:00.000Z"},
  };
  // Each edit restarts from fold and sends its own offset, so no case depends on what the previous
  // one stored. Worked: 3600 gives 02:30−1h = 01:30Z; 3*3600 matches neither reading and is
  // dropped (NULL) with the rule's +01:00 taking over; 14:30 is not repeated, so 7200 is dropped
  // and 14:30−1h = 13:30Z.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Json edit = fold;
    edit.update(c.change);
    edit["id"] = id;
    result("updateClient", edit);
    EXPECT_EQ(row(id)["birth_utc_offset"], c.kept);
    EXPECT_EQ(natalUtc(id), c.natalUtc);
  }
  // The offset must be a number of seconds; the text form "+01:00" is refused outright.
  EXPECT_EQ(
      call("addClient", form("Vic", "Berlin", {{"pick", berlin}, {"birth_utc_offset", "+01:00"}}))["error"]["code"],
      "bad_request");
}

// Covers when an edit keeps, looks up, clears or overwrites the four place columns, and how tags
// are normalised.
TEST_F(ClientCommands, EditKeepsChangesOrClearsThePlaceColumns) {
  geocoder.answer("Paris", results({placeJson("Paris", 48.85, 2.35, "Europe/Paris", "France")}));
  geocoder.answer("Atlantis", results({}));
  const std::string id = addClient(form("Ada", "London, UK", {{"pick", LONDON_PICK}}));
  const Json london = placeColumns(id);
  // Counts every lookup since the test began, so each step checks the running total.
  const auto lookups = [&] { return geocoder.queries().size(); };

  // Untouched place (spaces aside): all four kept, nothing looked up.
  result("updateClient",
         form("Ada Lovelace", "  London, UK ", {{"id", id}, {"tags", Json::array({"VIP, vip", "Career,, "})}}));
  EXPECT_EQ(placeColumns(id), london);
  EXPECT_EQ(lookups(), 0u);
  EXPECT_EQ(row(id)["name"], "Ada Lovelace");
  // Untouched for the lookup decision, yet the text itself is saved as typed, spaces included.
  EXPECT_EQ(row(id)["birth_place"], "  London, UK ");
  EXPECT_EQ(row(id)["tags"], "VIP, Career");

  // New text, no pick: looked up once.
  result("updateClient", form("Ada", "Paris, France", {{"id", id}}));
  EXPECT_EQ(placeColumns(id), Json::parse(R"([48.85, 2.35, "Europe/Paris", "France"])"));
  EXPECT_EQ(lookups(), 1u);
  EXPECT_EQ(row(id)["tags"], nullptr) << "removing every tag stores NULL";

  // New text the service does not know: all four become NULL.
  result("updateClient", form("Ada", "Atlantis", {{"id", id}}));
  EXPECT_EQ(placeColumns(id), Json::parse("[null, null, null, null]"));
  EXPECT_EQ(lookups(), 2u);

  // A pick wins; on edit an empty country is stored as NULL.
  Json pick = LONDON_PICK;
  pick["country"] = "";
  result("updateClient", form("Ada", "Atlantis", {{"id", id}, {"pick", pick}}));
  EXPECT_EQ(placeColumns(id), Json::parse(R"([51.50853, -0.12574, "Europe/London", null])"));
  EXPECT_EQ(lookups(), 2u);

  // With no pick and unchanged text, only the email changes; the changed map names every table and
  // marks only clients.
  const Json answer = result("updateClient", form("Ada", "Atlantis", {{"id", id}, {"email", "ada@example.com"}}));
  EXPECT_EQ(answer["client"]["email"], "ada@example.com");
  EXPECT_EQ(answer["changed"], Json::parse(R"({"clients":true,"sessions":false,"packages":false,"alerts":false})"));
}

// Refusals of incomplete or malformed input must write nothing and log nothing. Accepted text is
// stored byte for byte, whatever markup, quotes or scripts it holds.
TEST_F(ClientCommands, MandatoryFieldsHostileTextAndTheLog) {
  const std::string hostile = " \"O'Brien\" <script>alert('x')</script> שלום 🌙" + std::string(60, 'A') + " ";
  const std::string place = "Ankara'; DROP TABLE clients; --";
  // Any name not given its own answer gets no results, so adds here never get coordinates.
  geocoder.answerOthers(results({}));

  // Each mandatory field missing in turn: the alert, nothing written.
  for (const char* field : {"name", "birth_date", "birth_time", "birth_place"}) {
    Json args = form(hostile, place);
    args[field] = "";
    const Json reply = call("addClient", args);
    EXPECT_EQ(reply.value("/error/code"_json_pointer, ""), "missing_fields") << field;
    EXPECT_EQ(reply.value("/error/message"_json_pointer, ""), "Please fill in all mandatory (*) fields.") << field;
  }
  // The language field selects the message's language; the code stays the same.
  Json turkish = form("", place);
  turkish["language"] = "tr";
  EXPECT_EQ(call("addClient", turkish).value("/error/message"_json_pointer, ""),
            "Lütfen zorunlu yıldızlı (*) alanları doldurun.");
  // None of the refused adds wrote a row.
  EXPECT_EQ(direct->query("SELECT COUNT(*) AS n FROM clients")[0]["n"], 0);

  // Stored exactly as typed, untrimmed.
  const std::string id =
      addClient(form(hostile, place, {{"email", "secret@example.com"}, {"tags", Json::array({"<b>x</b>"})}}));
  EXPECT_EQ(row(id)["name"], hostile);
  EXPECT_EQ(row(id)["birth_place"], place);
  EXPECT_EQ(row(id)["tags"], "<b>x</b>");

  // A day its month does not have is refused before any statement: the log keeps no
  // trace of what the user typed.
  const Json bad =
      call("addClient", form(hostile, place, {{"birth_date", "1990-02-31"}, {"email", "secret@example.com"}}));
  EXPECT_EQ(bad.value("/error/code"_json_pointer, ""), "bad_request");
  // A refused edit leaves the stored time unchanged (still 07:30:00 from the form).
  const Json badEdit = call("updateClient", form(hostile, place, {{"id", id}, {"birth_time", "25:99"}}));
  EXPECT_EQ(badEdit.value("/error/code"_json_pointer, ""), "bad_request");
  EXPECT_EQ(row(id)["birth_time"], "07:30:00");

  const std::string logged = logText();
  EXPECT_EQ(logged.find("SQL query error:"), std::string::npos) << logged;
  for (const char* secret : {"O'Brien", "script", "secret@", "DROP TABLE", "AAAAAAAA"})
    EXPECT_EQ(logged.find(secret), std::string::npos) << secret << " reached the log:\n" << logged;

  // An id that is not of the expected form is refused as bad_request rather than matching any
  // rows.
  EXPECT_EQ(call("updateClient", form("x", "y", {{"id", "x' OR '1'='1"}})).value("/error/code"_json_pointer, ""),
            "bad_request");
}

// Status toggles both ways, and deleting a client also removes its sessions, packages and transit
// alerts while leaving another client's rows alone.
TEST_F(ClientCommands, StatusFlipsAndDeleteTakesEverythingOfTheClient) {
  geocoder.answerOthers(results({}));
  const std::string gone = addClient(form("Ada", "Paris"));
  const std::string kept = addClient(form("Bea", "Rome"));
  // Each client gets two sessions, one package and one alert written directly, so only the delete
  // can remove them.
  for (const auto& id : {gone, kept}) {
    direct->query("INSERT INTO sessions (client_id, session_date) VALUES ($1, '2024-01-01'), ($1, '2024-02-01')",
                  Json::array({id}));
    direct->query(
        "INSERT INTO packages (client_id, name, total_sessions, purchased_at) VALUES ($1, 'P', 3, '2024-01-01')",
        Json::array({id}));
    direct->query("INSERT INTO transit_alerts (client_id, transit_name, target_date) VALUES ($1, 'T', '2030-01-01')",
                  Json::array({id}));
  }

  // Each toggle flips between active and passive, and the answer reports the state now stored.
  EXPECT_EQ(result("toggleClientStatus", {{"id", gone}})["status"], "passive");
  EXPECT_EQ(row(gone)["status"], "passive");
  EXPECT_EQ(result("toggleClientStatus", {{"id", gone}})["status"], "active");
  EXPECT_EQ(row(gone)["status"], "active");

  result("deleteClient", {{"id", gone}});
  EXPECT_EQ(row(gone), nullptr);
  // After the delete, each table has rows for one client only, and that client is the kept one.
  for (const char* table : {"sessions", "packages", "transit_alerts"}) {
    const Json counts =
        direct->query(std::string("SELECT client_id, COUNT(*) AS n FROM ") + table + " GROUP BY client_id");
    ASSERT_EQ(counts.size(), 1u) << table;
    EXPECT_EQ(counts[0]["client_id"], kept) << table;
  }
  // Workspace totals reflect the delete: one client and that client's two sessions.
  const Json load = result("loadWorkspaceData", Json::object());
  EXPECT_EQ(load["stats"]["totalClients"], 1);
  EXPECT_EQ(load["stats"]["totalSessions"], 2);
}

// Sidebar filtering, counts, the tag vocabulary across all clients, and the pixel windowing that
// decides which entries are sent.
TEST_F(ClientCommands, SidebarListAndTagVocabulary) {
  geocoder.answerOthers(results({}));
  const std::string zed = addClient(form("Zed", "Caracas, Venezuela"));
  const std::string ada = addClient(form("Ada", "Oslo", {{"tags", Json::array({"Career", "vip"})}}));
  const std::string cem = addClient(form("Cem", "Rome", {{"tags", Json::array({"VIP", "Ölçü"})}}));
  // Every listed client, through a viewport tall enough for all of them.
  const auto listed = [&](Json args) {
    args["window"] = {{"scrollTop", 0}, {"viewportHeight", 10000}, {"entryHeight", 60}, {"taggedEntryHeight", 84}};
    const Json answer = result("sidebarClients", args);
    Json ids = Json::array();
    for (const Json& entry : answer["entries"]) ids.push_back(entry["id"]);
    return ids;
  };

  // Without a window no entries are sent, yet the total and counts still cover every client.
  Json all = result("sidebarClients", {{"searchText", ""}, {"language", "en"}});
  EXPECT_EQ(all["entries"], Json::array());  // no viewport, no entries
  EXPECT_EQ(all["total"], 3);
  EXPECT_EQ(all["counts"], Json::parse(R"({"all":3,"active":3,"passive":0})"));
  // One spelling kept for VIP/vip across clients. Ölçü sorts before vip, so the order is not raw
  // byte order, in which Ö would follow v.
  EXPECT_EQ(all["tagVocabulary"], Json::parse(R"(["Career", "Ölçü", "vip"])"));
  // Entries are ordered by name: Ada, Cem, Zed, whatever the insert order.
  EXPECT_EQ(listed({{"searchText", ""}}), Json::array({ada, cem, zed}));
  // "car" matches Ada through her tag Career and Zed through Caracas in the birth place, so search
  // covers tags and place, case-insensitively.
  EXPECT_EQ(listed({{"searchText", "car"}}), Json::array({ada, zed}));
  // The tag filter ignores case: VIP matches Ada's "vip" and Cem's "VIP".
  EXPECT_EQ(listed({{"tag", "VIP"}, {"status", "active"}}), Json::array({ada, cem}));
  result("toggleClientStatus", {{"id", cem}});
  EXPECT_EQ(listed({{"status", "passive"}}), Json::array({cem}));
  // The counts ignore the status filter: all three clients are counted though only passive ones
  // are listed.
  EXPECT_EQ(result("sidebarClients", {{"status", "passive"}})["counts"],
            Json::parse(R"({"all":3,"active":2,"passive":1})"));
  // A status outside the known ones is refused rather than matching nothing.
  EXPECT_EQ(call("sidebarClients", {{"status", "asleep"}}).value("/error/code"_json_pointer, ""), "bad_request");

  // The window: full rows, tagged entries taller, positions in pixels.
  const Json window =
      result("sidebarClients",
             {{"window", {{"scrollTop", 70}, {"viewportHeight", 10}, {"entryHeight", 60}, {"taggedEntryHeight", 84}}}});
  EXPECT_EQ(window["totalHeight"], 84 + 84 + 60);
  EXPECT_EQ(window["firstIndex"], 0);
  ASSERT_EQ(window["entries"].size(), 1u);
  EXPECT_EQ(window["entries"][0]["name"], "Ada");
  EXPECT_EQ(window["entries"][0]["birth_place"], "Oslo");
  // From 90 to 100 lies inside Cem's 84–168, so the first entry sent is index 1, whose top is at
  // 84.
  const Json second =
      result("sidebarClients",
             {{"window", {{"scrollTop", 90}, {"viewportHeight", 10}, {"entryHeight", 60}, {"taggedEntryHeight", 84}}}});
  EXPECT_EQ(second["firstIndex"], 1);
  EXPECT_EQ(second["firstTop"], 84);
  // A scroll position given as text and a zero entry height are both refused.
  for (const Json& bad :
       {Json{{"scrollTop", "0"}},
        Json{{"scrollTop", 0}, {"viewportHeight", 10}, {"entryHeight", 0}, {"taggedEntryHeight", 84}}})
    EXPECT_EQ(call("sidebarClients", {{"window", bad}}).value("/error/code"_json_pointer, ""), "bad_request");

  // After deletion the single-record command reports not_found rather than an empty client.
  EXPECT_EQ(result("clientRecord", {{"id", ada}})["client"]["name"], "Ada");
  result("deleteClient", {{"id", ada}});
  EXPECT_EQ(call("clientRecord", {{"id", ada}}).value("/error/code"_json_pointer, ""), "not_found");
}

// ensureClientCoordinates fills one client's place only when latitude or longitude is missing, and
// resolveClientLocations does the same for every such client. Places the service cannot find stay
// unresolved.
TEST_F(ClientCommands, CoordinatesFilledBeforeChartsAndForEveryClient) {
  geocoder.answer("Paris", results({placeJson("Paris", 48.85, 2.35, "Europe/Paris", "")}));
  geocoder.answer("Rome", results({placeJson("Rome", 41.9, 12.5, "Europe/Rome", "Italy")}));
  geocoder.answerOthers(results({}));
  const std::string located = addClient(form("Ada", "London", {{"pick", LONDON_PICK}}));
  // A null pick counts as no pick, so "Rome" is looked up.
  const std::string rome = addClient(form("Bea", "Rome, Italy", {{"pick", nullptr}}));
  // Clears the place columns of every client, then gives only the London client latitude and
  // longitude, leaving its zone and country NULL.
  direct->query("UPDATE clients SET latitude = NULL, longitude = NULL, timezone = NULL, country = NULL");
  direct->query("UPDATE clients SET latitude = 1, longitude = 2 WHERE id = $1", Json::array({located}));
  const std::string paris = addClient(form("Cem", "Paris, France"));
  // Paris now lacks only its latitude, which is enough to count as missing coordinates.
  direct->query("UPDATE clients SET latitude = NULL WHERE id = $1", Json::array({paris}));
  const std::string lost = addClient(form("Dan", "Atlantis"));
  // Lookups from the adds above are excluded from the counts that follow.
  const std::size_t before = geocoder.queries().size();

  // A client with coordinates comes back as it is, without a lookup.
  EXPECT_EQ(result("ensureClientCoordinates", {{"id", located}})["client"]["latitude"], 1);
  EXPECT_EQ(geocoder.queries().size(), before);
  // Missing: looked up, stored, returned; an empty country is stored as NULL.
  const Json filled = result("ensureClientCoordinates", {{"id", paris}})["client"];
  EXPECT_EQ(filled["latitude"], 48.85);
  EXPECT_EQ(placeColumns(paris), Json::parse(R"([48.85, 2.35, "Europe/Paris", null])"));
  // Not found: unchanged.
  EXPECT_EQ(result("ensureClientCoordinates", {{"id", lost}})["client"]["latitude"], nullptr);

  // Every client lacking latitude or longitude, one lookup each.
  direct->query("UPDATE clients SET longitude = NULL WHERE id = $1", Json::array({paris}));
  const std::size_t start = geocoder.queries().size();
  EXPECT_EQ(result("resolveClientLocations", Json::object())["count"], 2);  // Rome and Paris, not Atlantis
  EXPECT_EQ(geocoder.queries().size() - start, 3u);
  EXPECT_EQ(placeColumns(rome), Json::parse(R"([41.9, 12.5, "Europe/Rome", "Italy"])"));
  // Only the coordinates decide, so the London client keeps its NULL zone and country.
  EXPECT_EQ(placeColumns(located), Json::parse("[1, 2, null, null]"));
}

// Review badges and which client to show first, then saving picks from the review and stepping to
// the next client not yet updated.
TEST_F(ClientCommands, BirthPlaceReviewBadgesSelectionAndSaving) {
  geocoder.answerOthers(results({}));
  Json ukPick = LONDON_PICK;
  // A pick without a label; its country France is named in "Paris, France", so the entry counts as
  // resolved.
  const std::string ada = addClient(form(
      "Ada", "Paris, France",
      {{"pick", {{"latitude", 48.85}, {"longitude", 2.35}, {"timezone", "Europe/Paris"}, {"country", "France"}}}}));
  // The stored country (United Kingdom) is not named in "London, Ontario", which gives the
  // mismatch badge.
  const std::string bea = addClient(form("Bea", "London, Ontario", {{"pick", ukPick}}));
  const std::string cem = addClient(form("Cem", "Atlantis"));
  const std::string dan = addClient(form("Dan", "Mu"));

  // Entries come in name order; the first client needing attention is Bea, ahead of the two
  // without coordinates.
  Json review = result("birthPlaceReview", {{"updatedIds", Json::array()}});
  Json badges = Json::array();
  for (const auto& e : review["entries"]) badges.push_back({e["client"]["name"], e["badge"]});
  EXPECT_EQ(badges,
            Json::parse(R"([["Ada","resolved"],["Bea","mismatch"],["Cem","noCoordinates"],["Dan","noCoordinates"]])"));
  EXPECT_EQ(review["firstClientId"], bea);

  // Picking the label already stored: only the four place columns change.
  Json ontario = {{"label", "London, Ontario"},
                  {"latitude", 42.98},
                  {"longitude", -81.23},
                  {"timezone", "America/Toronto"},
                  {"country", "Canada"}};
  // The label equals the stored birth place, so the text is kept. The next client is Cem, the next
  // one after Bea needing attention.
  Json saved = result("saveReviewedBirthPlace", {{"id", bea}, {"pick", ontario}, {"updatedIds", Json::array()}});
  EXPECT_EQ(saved["nextClientId"], cem);
  EXPECT_EQ(row(bea)["birth_place"], "London, Ontario");
  EXPECT_EQ(placeColumns(bea), Json::parse(R"([42.98, -81.23, "America/Toronto", "Canada"])"));

  // A new label rewrites the birth place; the next client skips those already updated.
  Json atlantis = {{"label", "Atlantis, Ocean"}, {"latitude", 1}, {"longitude", 2}, {"timezone", ""}, {"country", ""}};
  // Bea is in updatedIds, and a label that differs replaces the birth place. An empty zone is
  // stored as "" but an empty country as NULL, giving [1, 2, "", null].
  saved = result("saveReviewedBirthPlace", {{"id", cem}, {"pick", atlantis}, {"updatedIds", Json::array({bea})}});
  EXPECT_EQ(saved["client"]["birth_place"], "Atlantis, Ocean");
  EXPECT_EQ(placeColumns(cem), Json::parse(R"([1, 2, "", null])"));
  EXPECT_EQ(saved["nextClientId"], dan);
  // With Bea and Cem updated and Dan just saved, no client is left to step to.
  saved = result("saveReviewedBirthPlace", {{"id", dan}, {"pick", atlantis}, {"updatedIds", Json::array({bea, cem})}});
  EXPECT_EQ(saved["nextClientId"], nullptr);

  // Ids in updatedIds show the updated badge; Dan, now with coordinates and no country, counts as
  // resolved.
  review = result("birthPlaceReview", {{"updatedIds", Json::array({bea, cem})}});
  badges = Json::array();
  for (const auto& e : review["entries"]) badges.push_back(e["badge"]);
  EXPECT_EQ(badges, Json::parse(R"(["resolved","updated","updated","resolved"])"));
  // "London, Ontario" does not name Canada either: still the first to look at.
  EXPECT_EQ(review["firstClientId"], bea);
  // Once the text names Canada, Bea no longer needs attention.
  direct->query("UPDATE clients SET birth_place = 'London, Ontario, Canada' WHERE id = $1", Json::array({bea}));
  EXPECT_EQ(result("birthPlaceReview", Json::object())["firstClientId"], ada) << "nothing to fix: the first client";

  // A review with no updatedIds still lists every client.
  EXPECT_EQ(result("birthPlaceReview", Json::object())["entries"].size(), 4u);
  direct->query("DELETE FROM clients");
  // With no clients there is no first client to show.
  EXPECT_EQ(result("birthPlaceReview", Json::object())["firstClientId"], nullptr);
}

// The answer's error, as {code, message}.
Json errorOf(const Json& reply) { return reply.value("error", Json()); }

// Dates outside 0001-01-01 to 2999-12-31, or not in YYYY-MM-DD form, are refused with a message
// naming the range. Both commands refuse the same inputs.
TEST_F(ClientCommands, BirthDatesTheChartsCannotComputeAreRefusedSayingTheRange) {
  const std::string id = addClient(form("Ada", "London", {{"pick", LONDON_PICK}}));
  const std::string english =
      "The birth date must be between 0001-01-01 and 2999-12-31: charts cannot be computed "
      "outside these dates.";
  for (const char* date :
       {"9999-12-31", "3000-01-01", "0000-06-15", "infinity", "1990-05-17 BC", "17.05.1990", "1990-13-01"}) {
    // Both commands get identical arguments. An id is included so updateClient targets Ada, and no
    // refused edit may change her row.
    for (const char* command : {"addClient", "updateClient"}) {
      const Json reply =
          call(command, form("Bea", "London", {{"birth_date", date}, {"pick", LONDON_PICK}, {"id", id}}));
      EXPECT_EQ(errorOf(reply), Json({{"code", "bad_request"}, {"message", english}})) << command << " " << date;
    }
  }
  // In the user's language, still naming the range.
  const Json german = call("addClient", form("Bea", "London", {{"birth_date", "9999-12-31"}, {"language", "de"}}));
  EXPECT_NE(errorOf(german)["message"].get<std::string>().find("zwischen 0001-01-01 und 2999-12-31"), std::string::npos)
      << german;
  EXPECT_EQ(direct->query("SELECT COUNT(*) AS n FROM clients")[0]["n"], 1);
  EXPECT_EQ(row(id)["name"], "Ada");
  EXPECT_EQ(row(id)["birth_date"], "1990-04-05");
  EXPECT_TRUE(geocoder.queries().empty()) << "refused before any lookup";

  // Both ends are accepted.
  for (const char* date : {"0001-01-01", "2999-12-31"})
    EXPECT_EQ(result("addClient",
                     form("Cem", "London", {{"birth_date", date}, {"pick", LONDON_PICK}}))["client"]["birth_date"],
              date);
}

// Times must be two-digit hours 00–23 and two-digit minutes 00–59, with optional two-digit seconds
// up to 59. 24:00, single-digit hours, 12-hour forms and other separators are refused.
TEST_F(ClientCommands, BirthTimesOffTheTwentyFourHourClockAreRefused) {
  const std::string id = addClient(form("Ada", "London", {{"pick", LONDON_PICK}}));
  const Json hint = {{"code", "bad_request"}, {"message", "Use the 24-hour clock, for example 14:30."}};
  for (const char* time : {"24:00", "25:00", "9:30", "09:60", "2:30 PM", "09:30:60", "0930", "09-30"}) {
    for (const char* command : {"addClient", "updateClient"}) {
      const Json reply =
          call(command, form("Bea", "London", {{"birth_time", time}, {"pick", LONDON_PICK}, {"id", id}}));
      EXPECT_EQ(errorOf(reply), hint) << command << " " << time;
    }
  }
  // Midnight, the last minute and a time with seconds are all accepted.
  for (const char* time : {"00:00", "23:59", "14:30:15"})
    EXPECT_EQ(
        result("addClient", form("Cem", "London", {{"birth_time", time}, {"pick", LONDON_PICK}}))["client"]["name"],
        "Cem")
        << time;
}

// A mistyped email or a name over 120 characters is refused on both commands with a message saying
// why. Valid ones are saved.
TEST_F(ClientCommands, AMistypedEmailOrAnOverlongNameIsRefusedWithItsReason) {
  const std::string id = addClient(form("Ada", "London", {{"pick", LONDON_PICK}}));
  const std::string email = "Please enter a valid e-mail address, for example name@example.com.";
  const std::string tooLong = "The name is too long: at most 120 characters.";
  const std::string longest(120, 'x');
  std::string longCyrillic;
  // 121 letters of two UTF-8 bytes each: 242 bytes.
  for (int i = 0; i < 121; ++i) longCyrillic += "Ж";
  struct Case {
    std::string name, email, refusal;  // an empty refusal: saved
  };
  // Cases run in order on add and edit alike. Each accepted edit renames Ada, so her row ends with
  // the last accepted name.
  const Case cases[] = {
      {"Bea", "not-an-email", email},
      {"Bea", "bea@", email},
      {"Bea", "@example.com", email},
      {"Bea", "bea@example", email},
      {"Bea", "bea @example.com", email},
      {"Bea", "bea@@example.com", email},
      {"Bea", "bea@example.com", ""},
      {"Bea", "b.o'neil+astro@mail.example.co.uk", ""},
      {"Bea", "", ""},
      {longest, "", ""},  // 120 characters are kept
      {longest + "x", "", tooLong},
      {longCyrillic, "", tooLong},  // counted in characters, not bytes
  };
  for (const auto& c : cases) {
    for (const char* command : {"addClient", "updateClient"}) {
      SCOPED_TRACE(std::string(command) + " " + c.name.substr(0, 8) + " <" + c.email + ">");
      // An empty email is accepted, so email is optional and only checked when given.
      const Json reply = call(command, form(c.name, "London", {{"email", c.email}, {"pick", LONDON_PICK}, {"id", id}}));
      if (c.refusal.empty()) {
        EXPECT_EQ(reply["result"]["client"]["name"], c.name);
      } else {
        EXPECT_EQ(errorOf(reply), Json({{"code", "bad_request"}, {"message", c.refusal}}));
      }
    }
  }
  // The refused edits after the last saved one left its row as it was.
  EXPECT_EQ(row(id)["name"], longest);
}

// Coordinates outside latitude −90..90 or longitude −180..180 are refused on add, edit and review
// save. Geocoder results outside those ranges are ignored as if no place was found.
TEST_F(ClientCommands, CoordinatesOffTheGlobeAreRefusedWhereverTheyEnter) {
  const std::string id = addClient(form("Ada", "London", {{"pick", LONDON_PICK}}));
  const Json stored = placeColumns(id);
  const double inf = std::numeric_limits<double>::infinity();
  // Pairs of latitude and longitude; 1e308 is finite but far out of range, and infinities are
  // tried in both coordinates.
  const std::pair<Json, Json> offGlobe[] = {{1000, 0}, {0, 1e308}, {-90.5, 0}, {0, 180.5}, {inf, 0}, {0, -inf}};
  for (const auto& [lat, lon] : offGlobe) {
    Json pick = LONDON_PICK;
    pick["latitude"] = lat;
    pick["longitude"] = lon;
    // Each off-globe pair goes through all three commands that accept a pick.
    for (const auto& [command, args] :
         {std::pair{"addClient", form("Bea", "London", {{"pick", pick}})},
          std::pair{"updateClient", form("Ada", "London", {{"id", id}, {"pick", pick}})},
          std::pair{"saveReviewedBirthPlace", Json{{"id", id}, {"pick", pick}, {"updatedIds", Json::array()}}}}) {
      const Json error = errorOf(call(command, args));
      EXPECT_EQ(error["code"], "bad_request") << command << " " << lat << ", " << lon;
      EXPECT_EQ(error["message"],
                "The birth place's coordinates are not valid: latitude must be between −90 and 90, longitude between "
                "−180 and 180.")
          << command;
    }
  }
  // No refused add created a row and no refused edit or save touched the place columns.
  EXPECT_EQ(direct->query("SELECT COUNT(*) AS n FROM clients")[0]["n"], 1);
  EXPECT_EQ(placeColumns(id), stored);

  // The poles and the date line are on the globe.
  Json edge = LONDON_PICK;
  edge["latitude"] = -90;
  edge["longitude"] = 180;
  result("updateClient", form("Ada", "London", {{"id", id}, {"pick", edge}}));
  EXPECT_EQ(placeColumns(id), Json::parse(R"([-90, 180, "Europe/London", "United Kingdom"])"));

  // The geocoder's answers off the globe count as no answer: nothing is stored from them.
  geocoder.answer("Paris", results({placeJson("Paris", 1000, 2.35, "Europe/Paris", "France")}));
  geocoder.answer("Rome", results({placeJson("Rome", 41.9, 1e308, "Europe/Rome", "Italy")}));
  const std::string paris = addClient(form("Cem", "Paris, France"));
  EXPECT_EQ(placeColumns(paris), Json::parse("[null, null, null, null]"));
  result("updateClient", form("Cem", "Rome", {{"id", paris}}));
  EXPECT_EQ(placeColumns(paris), Json::parse("[null, null, null, null]"));
  // Neither the single-client fill nor the bulk resolve stores the out-of-range answers; the bulk
  // count is 0.
  EXPECT_EQ(result("ensureClientCoordinates", {{"id", paris}})["client"]["latitude"], nullptr);
  EXPECT_EQ(result("resolveClientLocations", Json::object())["count"], 0);
  EXPECT_EQ(placeColumns(paris), Json::parse("[null, null, null, null]"));
}

// A NUL character in any text field of any writing command refuses the whole write. The text is
// neither cut at the NUL nor stored.
TEST_F(ClientCommands, TextWithANulCharacterIsRefusedAndNothingIsCut) {
  const std::string id = addClient(form("Ada", "London", {{"pick", LONDON_PICK}}));
  const std::string nul(1, '\0');
  const std::string english =
      "A text contains a NUL character (code 0), which cannot be saved. Remove it and try again.";
  // Each entry puts a NUL in a different place: inside a name, as the whole name, in a tag, in a
  // pick's zone, in an edited birth place, in a review label, in a preference value.
  const std::pair<const char*, Json> writes[] = {
      {"addClient", form("a" + nul + "b", "London")},
      {"addClient", form(nul, "London")},  // not an empty name passing as a name
      {"addClient", form("Bea", "London", {{"tags", Json::array({"VIP", "x" + nul})}})},
      {"addClient",
       form("Bea", "London", {{"pick", {{"label", "L"}, {"latitude", 1}, {"longitude", 2}, {"timezone", nul}}}})},
      {"updateClient", form("Ada", "Lon" + nul + "don", {{"id", id}})},
      {"saveReviewedBirthPlace", {{"id", id}, {"pick", {{"label", nul}, {"latitude", 1}, {"longitude", 2}}}}},
      {"setPreference", {{"key", "orbisk-astrologer-name"}, {"value", "Ada" + nul}}},
  };
  // Every write gets the same code and message, whichever field holds the NUL.
  for (const auto& [command, args] : writes)
    EXPECT_EQ(errorOf(call(command, args)), Json({{"code", "bad_request"}, {"message", english}}))
        << command << args.dump();
  Json turkish = form(nul, "London");
  turkish["language"] = "tr";
  EXPECT_EQ(errorOf(call("addClient", turkish))["message"],
            "Bir metin NUL karakteri (kod 0) içeriyor ve bu karakter kaydedilemez. Karakteri silip yeniden deneyin.");
  // Only the original Ada row exists, unchanged.
  EXPECT_EQ(direct->query("SELECT name, birth_place, latitude FROM clients"),
            Json::parse(R"([{"name":"Ada","birth_place":"London","latitude":51.50853}])"));
  // The edited place "Lon\0don" has no pick, so it would be looked up if accepted; no lookup was
  // made.
  EXPECT_TRUE(geocoder.queries().empty());
}

// Search rows are built from the geocoder's answer. The label joins place, region and country, the
// flag comes from the country code, and the detail rounds coordinates to two decimals: 51.50853 to
// 51.51, −0.12574 to −0.13.
TEST_F(ClientCommands, PlaceSearchCommandRows) {
  geocoder.answer(
      "Lo", results({placeJson("London", 51.50853, -0.12574, "Europe/London", "United Kingdom", "GB", "England")}));
  const Json rows = result("searchPlaces", {{"text", "Lo"}, {"language", "en"}})["results"];
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], Json::parse(R"({"label":"London, England, United Kingdom","latitude":51.50853,"longitude":-0.12574,
    "timezone":"Europe/London","country":"United Kingdom","flag":"🇬🇧","detail":"51.51, -0.13 · Europe/London"})"));
  // One-letter text gives no rows.
  EXPECT_EQ(result("searchPlaces", {{"text", "L"}})["results"], Json::array());
}

// A pick's time zone is checked against the system's zone list before anything is written.
TEST_F(ClientCommands, PicksWithUnknownTimeZonesAreRefused) {
  const std::string client = addClient(form("Ada", "London", {{"pick", LONDON_PICK}}));
  // A pick with coordinates and zone but no label or country, so only the zone can cause a
  // refusal.
  const auto add = [&](const std::string& zone) {
    return call("addClient", {{"name", "Bo"},
                              {"birth_date", "1990-04-05"},
                              {"birth_time", "07:30"},
                              {"birth_place", "Olympus Mons"},
                              {"pick", {{"latitude", 18.65}, {"longitude", -133.8}, {"timezone", zone}}}});
  };
  const std::string refused =
      "The birth place's time zone is not a known time zone. Pick the birth city from the "
      "list again.";
  // An unknown area, a 10000-character name, a path-shaped string, and known zones with a trailing
  // space or newline, the last two proving no trimming takes place.
  for (const std::string& zone :
       {std::string("Mars/Olympus"), std::string("restmark") + std::string(10'000, 'r'),
        std::string("../../etc/passwd"), std::string("Europe/Paris "), std::string("UTC\n")}) {
    SCOPED_TRACE(zone.substr(0, 20));
    EXPECT_EQ(add(zone).value("/error"_json_pointer, Json()), Json({{"code", "bad_request"}, {"message", refused}}));
  }
  // None of the refused adds wrote a row.
  EXPECT_EQ(direct->query("SELECT COUNT(*) AS n FROM clients")[0]["n"], 1);
  // The review save checks the zone the same way and leaves the stored zone untouched.
  const Json review =
      call("saveReviewedBirthPlace",
           {{"id", client}, {"pick", {{"latitude", 1}, {"longitude", 2}, {"timezone", "Mars/Olympus"}}}});
  EXPECT_EQ(review.value("/error/message"_json_pointer, ""), refused);
  EXPECT_EQ(row(client)["timezone"], "Europe/London");
  // Known zones, and none at all, are taken.
  EXPECT_TRUE(add("America/Argentina/Buenos_Aires").contains("result"));
  EXPECT_TRUE(add("").contains("result"));
}

}  // namespace
}  // namespace orbisk::api
