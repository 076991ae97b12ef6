// The store's commands as the page calls them through the command table: shapes,
// argument checks, preferences surviving a restart, and the database opening at start.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "api/app_test.h"

namespace orbisk::api {
namespace {

namespace fs = std::filesystem;

// Only the options are prepared. Each test builds its own App, so one can be dropped and rebuilt
// to check what survives a restart.
class StoreCommands : public AppTest {
 protected:
  void SetUp() override { prepareApp("api"); }

  std::string errorCode(App& app, const char* name, const Json& args) {
    // A reply without an error gives "none" rather than throwing on the missing key.
    return call(app, name, args).value("/error/code"_json_pointer, std::string("none"));
  }
};

TEST_F(StoreCommands, WorkspaceLoadShapeAndArgumentChecks) {
  App app(options);
  // A second connection seeds a client while the App's own commands are checked.
  store::Database direct(store::DatabaseOptions{"", options.databaseUrl, ""});
  ASSERT_TRUE(direct.waitUntilOpened());
  const std::string id = direct.query(
      "INSERT INTO clients (name, birth_date, birth_time, birth_place) VALUES "
      "('Ada', '1990-01-02', '03:04', 'Paris') RETURNING id")[0]["id"];

  const Json plain = result(app, "loadWorkspaceData");
  for (const char* key : {"clients", "sessions", "packages", "stats"}) EXPECT_TRUE(plain.contains(key)) << key;
  EXPECT_EQ(plain["stats"]["totalClients"], 1);
  // No sessions or packages have been sold, so revenue is zero, with "$" when no form currency is
  // sent.
  EXPECT_EQ(plain["stats"]["annualRevenue"], "$0");
  EXPECT_FALSE(plain.contains("selectedClient"));

  // formCurrency sets the revenue prefix, so the figure reads "€0".
  const Json selected = result(app, "loadWorkspaceData", {{"selectedClientId", id}, {"formCurrency", "€"}});
  EXPECT_EQ(selected["selectedClient"]["name"], "Ada");
  // A client with nothing logged gets empty arrays, not null.
  EXPECT_EQ(selected["selectedSessions"], Json::array());
  EXPECT_EQ(selected["selectedPackages"], Json::array());
  EXPECT_EQ(selected["stats"]["annualRevenue"], "€0");

  // A numeric id and a text that is not an id are both refused before any lookup result is
  // returned.
  EXPECT_EQ(errorCode(app, "loadWorkspaceData", {{"selectedClientId", 7}}), "bad_request");
  EXPECT_EQ(errorCode(app, "loadWorkspaceData", {{"selectedClientId", "x' OR '1'='1"}}), "bad_request");
  // The refresh scans Ada (active) and lists what it found, with her name.
  const Json alerts = result(app, "refreshAlerts")["transitAlerts"];
  // The list may be empty; each entry found must name the seeded client.
  ASSERT_TRUE(alerts.is_array());
  for (const Json& a : alerts) EXPECT_EQ(a["client_name"], "Ada");
  const Json opened = result(app, "databaseState");
  EXPECT_EQ(opened["loading"], false);
  EXPECT_EQ(opened["error"], nullptr);
}

TEST_F(StoreCommands, PreferencesDefaultsWritesAndRestart) {
  // The masked form shows only the last four characters, 5678, and the reply must hold no other
  // part of this text.
  const std::string key = "AIzaSy-page-never-sees-this-5678";
  {
    App app(options);
    const Json defaults = result(app, "getPreferences");
    EXPECT_EQ(defaults["orbisk-lang"], "en");
    EXPECT_EQ(defaults["orbisk-gemini-model"], "gemini-2.5-flash");
    EXPECT_EQ(defaults["orbisk-gemini-api-key"], Json::parse(R"({"set":false,"masked":""})"));
    EXPECT_EQ(defaults["keyring"], Json::parse(R"({"available":false})"));
    EXPECT_EQ(defaults["orbisk-aspect-orbs"]["square"], Json::parse(R"({"orb":6,"enabled":true})"));
    EXPECT_EQ(defaults["orbisk-aspect-orbs"]["quincunx"], Json::parse(R"({"orb":3,"enabled":false})"));
    // The key, language, model and aspect orbs are among the ten entries checked above.
    EXPECT_EQ(defaults.size(), 10u);  // nine keys and the keyring flag

    // The key is sent with spaces around it, and the target amount is empty. Only "square" is
    // given among the orbs. The tax number is padded and the address is blank.
    const Json writes = Json::array({
        {{"key", "orbisk-lang"}, {"value", "ja"}},
        {{"key", "orbisk-house-system"}, {"value", "equal"}},
        {{"key", "orbisk-gemini-api-key"}, {"value", " " + key + " "}},
        {{"key", "orbisk-monthly-target"}, {"value", {{"amount", ""}, {"currency", "£"}}}},
        {{"key", "orbisk-aspect-orbs"}, {"value", {{"square", {{"orb", 4}, {"enabled", true}}}}}},
        {{"key", "orbisk-tax-config"},
         {"value", Json::parse(R"({"enabled": true, "mode": "inclusive", "taxNumber": "  TR-123  ",
                                   "businessAddress": "   ",
                                   "components": [{"label": "VAT", "rate": 20, "compound": false},
                                                  {"label": "City", "rate": 1.5, "compound": true}]})")}},
    });
    // Each accepted write replies with an empty object.
    for (const auto& w : writes) EXPECT_EQ(result(app, "setPreference", w), Json::object()) << w.dump();

    // An unknown key, a tax setting sent as a string instead of an object, and a write with no
    // value are each refused.
    EXPECT_EQ(errorCode(app, "setPreference", {{"key", "orbisk-theme"}, {"value", "dark"}}), "bad_request");
    EXPECT_EQ(errorCode(app, "setPreference", {{"key", "orbisk-tax-config"}, {"value", "{}"}}), "bad_request");
    EXPECT_EQ(errorCode(app, "setPreference", {{"key", "orbisk-lang"}}), "bad_request");
  }
  // A new App on the same options reads back what the first one stored.
  App restarted(options);
  const Json loaded = result(restarted, "getPreferences");
  EXPECT_EQ(loaded["orbisk-lang"], "ja");
  EXPECT_EQ(loaded["orbisk-house-system"], "equal");
  // The empty amount comes back as "0".
  EXPECT_EQ(loaded["orbisk-monthly-target"], Json::parse(R"({"amount":"0","currency":"£"})"));
  EXPECT_EQ(loaded["orbisk-aspect-orbs"]["square"], Json::parse(R"({"orb":4,"enabled":true})"));
  // trine was not written, so it keeps its default of 7, enabled.
  EXPECT_EQ(loaded["orbisk-aspect-orbs"]["trine"], Json::parse(R"({"orb":7,"enabled":true})"));
  const Json& tax = loaded["orbisk-tax-config"];
  EXPECT_EQ(tax["enabled"], true);
  EXPECT_EQ(tax["mode"], "inclusive");
  // Stored trimmed.
  EXPECT_EQ(tax["taxNumber"], "TR-123");
  // The blank address comes back empty or absent, and either passes.
  EXPECT_EQ(tax.value("businessAddress", ""), "");
  EXPECT_EQ(tax["components"], Json::parse(R"([{"label": "VAT", "rate": 20, "compound": false},
                                               {"label": "City", "rate": 1.5, "compound": true}])"));
  EXPECT_EQ(loaded["orbisk-gemini-api-key"], Json::parse(R"({"set":true,"masked":"••••5678"})"));
  // No part of the raw key is in the reply.
  EXPECT_EQ(loaded.dump().find("never-sees"), std::string::npos);
}

TEST_F(StoreCommands, UnreachableServerReportsTheErrorAndLoadsNothing) {
  // The socket directory does not exist, so the connection cannot open.
  options.databaseUrl = "host=/nonexistent/orbisk port=5432 user=orbisk";
  App app(options);
  const Json loaded = result(app, "loadWorkspaceData");
  // The load returns only loadError, with no clients or stats.
  EXPECT_EQ(loaded, Json::parse(R"({"loadError":"Database not initialized"})"));
  const Json state = result(app, "databaseState");
  EXPECT_EQ(state["loading"], false);
  // The failure is reported as text, and no full disk is reported.
  EXPECT_TRUE(state["error"].is_string());
  EXPECT_EQ(state["diskFull"], false);
  // Where the page tells the user to look.
  EXPECT_EQ(state["logPath"], options.dataDir + "/orbisk.log");
}

TEST_F(StoreCommands, PrivateClusterOpensWhenTheProgramStartsNotOnFirstRequest) {
  // With no URL, the App runs its own server under the data directory.
  options.databaseUrl.clear();
  App app(options);
  // Only the state is read (it never opens anything) until the opening has finished.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  // Polls every 50 ms for up to 90 seconds, and stops as soon as loading turns false.
  while (result(app, "databaseState")["loading"] == true && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(result(app, "databaseState"), Json({{"loading", false},
                                                {"error", nullptr},
                                                {"diskFull", false},
                                                {"dataDir", options.dataDir},
                                                {"logPath", options.dataDir + "/orbisk.log"}}));
  // PG_VERSION shows the cluster was created; the socket in run/ shows the server is listening on
  // 5432.
  EXPECT_TRUE(fs::exists(options.dataDir + "/pgdata/PG_VERSION"));
  EXPECT_TRUE(fs::exists(options.dataDir + "/run/.s.PGSQL.5432"));
  EXPECT_TRUE(fs::exists(options.dataDir + "/orbisk.log"));
  // The new cluster starts with no clients.
  EXPECT_EQ(result(app, "loadWorkspaceData")["stats"]["totalClients"], 0);
}

}  // namespace
}  // namespace orbisk::api
