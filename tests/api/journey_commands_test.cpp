// buildJourney through the command table against a real database and a local fake
// geocoder: what it reads (sessions as stored, the outreach list's rows of the client),
// the place lookup it makes first, and its refusals.
#include <gtest/gtest.h>

#include "api/app_test.h"
#include "store/database.h"
#include "workspace/fake_geocoder.h"

namespace orbisk::api {
namespace {

using orbisk::testing::FakeGeocoder;

// NOW is in milliseconds since the epoch, the unit buildJourney takes as "now" and answers in as
// nowMs, startMs and endMs, so the expectations below add and subtract whole days of 86,400,000
// ms.
constexpr double NOW = 1'797'379'200'000;  // 2026-12-16T00:00:00Z
// T is appended after every sign and planet glyph in the expected return rows, so those strings
// match the reply byte for byte.
const std::string T = "\xEF\xB8\x8E";      // text presentation after a glyph

class JourneyCommands : public AppTest {
 protected:
  // Everything the App relies on is prepared before it is built. That means the database, the
  // fake's one answer for Rome, and the environment variable carrying the fake's address. No
  // answer is given for any other place.
  void SetUp() override {
    prepareApp("journey");
    geocoder.answer("Rome", {200, R"({"results":[{"name":"Rome","latitude":41.89,"longitude":12.51,)"
                                  R"("timezone":"Europe/Rome","country":"Italy","country_code":"IT"}]})"});
    ::setenv("ORBISK_GEOCODING_URL", geocoder.options().baseUrl.c_str(), 1);
    app = std::make_unique<App>(options);
    // direct is a second connection to the same database. The tests use it to seed rows the
    // commands then read, and to read back what the commands wrote.
    direct = std::make_unique<store::Database>(store::DatabaseOptions{"", options.databaseUrl, ""});
    // An ASSERT in SetUp ends the test at once if the connection never opens, instead of failing
    // later on a null query result.
    ASSERT_TRUE(direct->waitUntilOpened());
  }
  // Teardown runs in the reverse order of SetUp: the direct connection and the App go first, then
  // the environment variable, then the base class.
  void TearDown() override {
    direct.reset();
    app.reset();
    ::unsetenv("ORBISK_GEOCODING_URL");
    AppTest::TearDown();
  }

  // A passive client: the outreach scan leaves it alone, so its list rows are the test's.
  std::string addClient(const char* name, const char* place, const Json& lat, const Json& lon, const Json& zone) {
    // Returns the new row's id as text. Latitude, longitude and zone may be Json null, which gives
    // a client with no coordinates and makes buildJourney look the place up.
    return direct->query(
        "INSERT INTO clients (name, birth_date, birth_time, birth_place, latitude, longitude, timezone, "
        "status) VALUES ($1, '1988-03-21', '14:20', $2, $3, $4, $5, 'passive') RETURNING id",
        Json::array({name, place, lat, lon, zone}))[0]["id"];
  }

  // rows flattens each timeline entry to "dateStr kind title (detail)". The parenthesis is left
  // off when detail is null, so a whole list can be compared in one EXPECT.
  std::vector<std::string> rows(const Json& list) {
    std::vector<std::string> out;
    for (const Json& e : list)
      out.push_back(e["dateStr"].get<std::string>() + " " + e["kind"].get<std::string>() + " " +
                    e["title"].get<std::string>() +
                    (e["detail"].is_null() ? "" : " (" + e["detail"].get<std::string>() + ")"));
    return out;
  }

  FakeGeocoder geocoder;
  std::unique_ptr<App> app;
  std::unique_ptr<store::Database> direct;
};

// Sessions and alerts are seeded for two clients, and the alerts are in several states. Only the
// first client's live rows may reach the journey.
TEST_F(JourneyCommands, ReadsStoredSessionsAndTheClientsOutreachRows) {
  const std::string id = addClient("Linnea", "London", 51.5, -0.13, "Europe/London");
  const std::string other = addClient("Other", "London", 51.5, -0.13, "Europe/London");
  direct->query(
      "INSERT INTO sessions (client_id, session_date, topic, fee, currency) VALUES "
      "($1, '2026-04-28', 'Saturn square', 160, '€'), ($1, '2026-02-10', NULL, NULL, NULL), "
      "($2, '2026-05-05', 'Not hers', 1, '$')",
      Json::array({id, other}));
  // The first client gets one open alert, one dismissed, one snoozed ten days ahead, and one more
  // belongs to the other client. Only the open alert shows up in upcoming.
  direct->query(
      "INSERT INTO transit_alerts (client_id, transit_name, target_date, dismissed, snooze_until) VALUES "
      "($1, 'Saturn conjunct Sun', '2027-01-05', FALSE, NULL), ($1, 'Dismissed', '2027-01-06', TRUE, NULL), "
      "($1, 'Sleeping', '2027-01-07', FALSE, CURRENT_DATE + 10), ($2, 'Not hers', '2027-01-08', FALSE, NULL)",
      Json::array({id, other}));
  // refreshAlerts runs first, so the alert rows inserted behind the App's back are taken into the
  // outreach list that buildJourney reads.
  result(*app, "refreshAlerts");

  const Json j = result(*app, "buildJourney", {{"clientId", id}, {"language", "en"}, {"now", NOW}});
  EXPECT_EQ(j["clientName"], "Linnea");
  EXPECT_EQ(j["nowMs"], NOW);
  // past is newest first, with the stored solar return between the two sessions. The session with
  // null topic, fee and currency reads "No Topic Specified" and "$0", and a fee is shown as its
  // currency sign before the amount.
  EXPECT_EQ(rows(j["past"]), (std::vector<std::string>{
                                 "2026-04-28 session Saturn square (€160)",
                                 "2026-03-21 return Solar Return (house 3 ♎" + T + " · Lord of the Year ♀" + T + ")",
                                 "2026-02-10 session No Topic Specified ($0)",
                             }));
  // upcoming holds the one live alert and the next solar return. The return's house moves on from
  // 3 to 4 a year later.
  EXPECT_EQ(rows(j["upcoming"]),
            (std::vector<std::string>{
                "2027-01-05 transit Saturn conjunct Sun",
                "2027-03-21 return Solar Return (house 4 ♏" + T + " · Lord of the Year ♂" + T + ")",
            }));
  EXPECT_EQ(j["past"][0]["day"], "Apr 28, 2026");
  EXPECT_EQ(j["past"][0]["colour"], "#1D2320");
  // The counts add up from the lists above: two sessions, one transit, and two returns, one past
  // and one upcoming.
  EXPECT_EQ(j["counts"], (Json{{"session", 2}, {"transit", 1}, {"return", 2}}));
  EXPECT_EQ(j["startMs"], 1'770'681'600'000 - 30 * 86'400'000.0);  // 2026-02-10 minus 30 days
  ASSERT_EQ(j["legend"].size(), 3u);
  EXPECT_EQ(j["legend"][1], (Json{{"kind", "return"}, {"label", "Solar returns"}, {"colour", "#C99A75"}}));
  EXPECT_NE(j["svg"].get<std::string>().find("aria-label=\"Client journey timeline\""), std::string::npos);
  // The client has stored coordinates and a zone, so the fake geocoder must not have been asked
  // anything.
  EXPECT_TRUE(geocoder.queries().empty()) << "a located client needs no lookup";
}

TEST_F(JourneyCommands, LooksThePlaceUpFirstAndShowsWhatItCanWithout) {
  // The first client's place has an answer from the fake, and the second client's place has none.
  const std::string rome = addClient("Giulia", "Rome", nullptr, nullptr, nullptr);
  const std::string lost = addClient("Lost", "Atlantis", nullptr, nullptr, nullptr);

  const Json found = result(*app, "buildJourney", {{"clientId", rome}, {"now", NOW}});
  EXPECT_EQ(found["counts"]["return"], 4);  // two years back to next year
  // The lookup wrote the coordinates and zone into the client row, which the next lines read back
  // through direct. That write is why the reply flags clients as changed.
  EXPECT_EQ(found["changed"]["clients"], true) << "the page shows the client with its new place";
  const Json stored = direct->query("SELECT latitude, longitude, timezone FROM clients WHERE id = $1", {rome})[0];
  EXPECT_DOUBLE_EQ(stored["latitude"].get<double>(), 41.89);
  EXPECT_EQ(stored["timezone"], "Europe/Rome");

  // A place the geocoder cannot find is no error. No returns can be computed, nothing is written,
  // and the window falls back to 30 days either side of now.
  const Json missing = result(*app, "buildJourney", {{"clientId", lost}, {"now", NOW}});
  EXPECT_EQ(missing["counts"], (Json{{"session", 0}, {"transit", 0}, {"return", 0}}));
  EXPECT_EQ(missing["changed"]["clients"], false);
  EXPECT_EQ(missing["startMs"], NOW - 30 * 86'400'000.0);
  EXPECT_EQ(missing["endMs"], NOW + 30 * 86'400'000.0);
  EXPECT_TRUE(missing["past"].empty());
  EXPECT_TRUE(missing["upcoming"].empty());
}

TEST_F(JourneyCommands, RefusesUnknownClientsAndAsksForAKeyBeforeTheStory) {
  // An id of the right shape that matches no row answers not_found.
  EXPECT_EQ(call(*app, "buildJourney", {{"clientId", "00000000-0000-0000-0000-000000000000"}})["error"]["code"],
            "not_found");
  // A value that is not shaped like an id is refused as bad_request instead.
  EXPECT_EQ(call(*app, "buildJourney", {{"clientId", "x'; DROP TABLE clients; --"}})["error"]["code"], "bad_request");
  const std::string id = addClient("Linnea", "London", 51.5, -0.13, "Europe/London");
  // The journey story needs a model key, and none has been saved in this test, so askModel refuses
  // with missing_key.
  const Json story = call(*app, "askModel", {{"kind", "journey"}, {"clientId", id}, {"nowMs", NOW}});
  EXPECT_EQ(story["error"]["code"], "missing_key");
}

}  // namespace
}  // namespace orbisk::api
