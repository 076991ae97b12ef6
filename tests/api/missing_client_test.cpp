// A command asked about a client that does not exist answers not_found, whether it reads
// or writes, and writes nothing.
#include <gtest/gtest.h>

#include "api/app_test.h"
#include "store/database.h"

namespace orbisk::api {
namespace {

class MissingClient : public AppTest {};

TEST_F(MissingClient, EveryCommandNamingAClientAnswersNotFound) {
  prepareApp("missing_client");
  App app(options);
  store::Database direct(store::DatabaseOptions{"", options.databaseUrl, ""});
  ASSERT_TRUE(direct.waitUntilOpened());
  // One client exists, so "not found" cannot come from an empty practice.
  const std::string kept = direct.query(
      "INSERT INTO clients (name, birth_date, birth_time, birth_place) "
      "VALUES ('Ada', '1990-04-05', '07:30', 'London') RETURNING id")[0]["id"];
  const std::string gone = "0b7c1d2e-3f40-4a5b-8c6d-7e8f9a0b1c2d";
  const Json edit = {
      {"id", gone}, {"name", "Bea"}, {"birth_date", "1991-02-03"}, {"birth_time", "08:00"}, {"birth_place", "Oslo"}};
  const Json pick = {
      {"name", "Oslo"}, {"latitude", 59.91}, {"longitude", 10.75}, {"timezone", "Europe/Oslo"}, {"country", "Norway"}};
  struct Case {
    const char* command;
    Json args;
  };
  const std::vector<Case> cases = {
      {"clientRecord", {{"id", gone}}},
      {"updateClient", edit},
      {"toggleClientStatus", {{"id", gone}}},
      {"deleteClient", {{"id", gone}}},
      {"ensureClientCoordinates", {{"id", gone}}},
      {"saveReviewedBirthPlace", {{"id", gone}, {"pick", pick}, {"updatedIds", Json::array()}}},
      {"chartView", {{"clientId", gone}, {"kind", "natal"}}},
      {"sessionHistory", {{"clientId", gone}}},
      {"logSession", {{"clientId", gone}, {"session_date", "2025-01-02"}, {"topic", "Saturn"}, {"fee", "100"}}},
      {"loadClientPackages", {{"clientId", gone}}},
      {"sellPackage",
       {{"clientId", gone}, {"name", "Pack"}, {"sessions", "3"}, {"price", "300"}, {"purchased_at", "2025-01-02"}}},
  };
  for (const auto& c : cases) {
    const Json answer = call(app, c.command, c.args);
    EXPECT_EQ(answer.value("/error/code"_json_pointer, ""), "not_found") << c.command << ": " << answer.dump();
  }
  // Nothing was written for the missing client, and the one that exists is untouched.
  EXPECT_EQ(direct.query("SELECT count(*)::int AS n FROM sessions")[0]["n"], 0);
  EXPECT_EQ(direct.query("SELECT count(*)::int AS n FROM packages")[0]["n"], 0);
  EXPECT_EQ(result(app, "clientRecord", {{"id", kept}})["client"]["name"], "Ada");
}

}  // namespace
}  // namespace orbisk::api
