// The chart dialog's calls against a real database and a local fake model service: the
// whole dialog in one answer (view, wheel with toggled extras, panels), the monthly sign
// forecast, and the chart kinds of askModel, whose data come from the core's own view.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "ai/fake_model_server.h"
#include "api/app_test.h"
#include "chart/zodiac.h"
#include "store/database.h"

namespace orbisk::api {
namespace {

using orbisk::testing::answerWithParts;
using orbisk::testing::FakeModelServer;

// The model URL variable points at the local fake server, and two clients with full birth data are
// seeded.
class ChartDialogCommands : public AppTest {
 protected:
  void SetUp() override {
    prepareApp("chart-dialog");
    ::setenv("ORBISK_GEMINI_URL", fake.url().c_str(), 1);
    // The App is built after the variable is set, so the fake URL is in place when the App is
    // created.
    app = std::make_unique<App>(options);
    direct = std::make_unique<store::Database>(store::DatabaseOptions{"", options.databaseUrl, ""});
    ASSERT_TRUE(direct->waitUntilOpened());
    const auto add = [&](const char* name, const char* date) {
      return direct
          ->query(
              "INSERT INTO clients (name, birth_date, birth_time, birth_place, latitude, longitude, timezone) "
              "VALUES ($1, $2, '14:20', 'Paris', 48.85, 2.35, 'Europe/Paris') RETURNING id",
              Json::array({name, date}))[0]["id"]
          .get<std::string>();
    };
    ada = add("Ada", "1985-05-17");
    bo = add("Bo", "1979-02-03");
  }
  // The variable is removed so later fixtures do not reach the fake server.
  void TearDown() override {
    direct.reset();
    app.reset();
    ::unsetenv("ORBISK_GEMINI_URL");
    AppTest::TearDown();
  }
  Json call(const char* name, const Json& args) { return AppTest::call(*app, name, args); }
  // Builds the arguments of one view: the first client, the second as the other person, and the
  // fixed moment. It serves both as chartDialog arguments and as askModel's view.
  Json view(const char* kind) { return Json{{"kind", kind}, {"clientId", ada}, {"otherClientId", bo}, {"now", NOW}}; }
  // Reads the user text of the last request the fake received: the first part of the first
  // content.
  std::string sentText() { return Json::parse(fake.seen().back().body)["contents"][0]["parts"][0]["text"]; }

  static constexpr double NOW = 1'772'359'200'000;  // 2026-03-01T10:00Z
  FakeModelServer fake;
  std::unique_ptr<App> app;
  std::unique_ptr<store::Database> direct;
  std::string ada, bo;
};

TEST_F(ChartDialogCommands, TheWholeDialogComesInOneAnswer) {
  Json args = view("natal");
  // The unknown extra is dropped, so only fortune appears in extras.
  args["extras"] = {"fortune", "nonsense"};
  const Json reply = call("chartDialog", args);
  ASSERT_TRUE(reply.contains("result")) << reply.dump();
  const Json& r = reply["result"];
  EXPECT_EQ(r["view"]["title"], "Ada · Natal");
  EXPECT_NE(r["wheel"]["svg"].get<std::string>().find("data-body=\"extra:fortune\""), std::string::npos);
  EXPECT_EQ(r["extras"][0]["key"], "fortune");
  ASSERT_GE(r["panels"].size(), 3u);
  EXPECT_EQ(r["panels"][0]["kind"], "synthesis");
  EXPECT_EQ(r["panels"][1]["kind"], "profection");

  Json missing = view("natal");
  // This client has no coordinates.
  missing["clientId"] = direct->query(
      "INSERT INTO clients (name, birth_date, birth_time, birth_place) VALUES ('Cy', '1990-01-01', '12:00', "
      "'Nowhere') RETURNING id")[0]["id"];
  EXPECT_EQ(call("chartDialog", missing)["error"]["code"], "missing_coordinates");
  // With coordinates but no time zone the birth time would be read as UTC: refused, saying why.
  direct->query("UPDATE clients SET latitude = 10, longitude = 20 WHERE id = $1", Json::array({missing["clientId"]}));
  // Now the code is missing_fields, with a message that names the client.
  const Json noZone = call("chartDialog", missing);
  EXPECT_EQ(noZone["error"]["code"], "missing_fields");
  EXPECT_EQ(noZone["error"]["message"],
            "The time zone of Cy's birth place is unknown, so the birth time cannot be read "
            "correctly. Re-pick the birth city under Review Birth Places.");
  // timeMap refuses the same client the same way.
  EXPECT_EQ(call("timeMap", {{"clientId", missing["clientId"]}, {"years", 1}})["error"]["code"], "missing_fields");

  const Json choices = call("secondPersonChoices", {{"clientId", ada}});
  ASSERT_TRUE(choices.contains("result")) << choices.dump();
  ASSERT_EQ(choices["result"]["clients"].size(), 2u);  // Bo and Cy, not Ada
  EXPECT_EQ(choices["result"]["clients"][0]["name"], "Bo");
  EXPECT_EQ(choices["result"]["clients"][0]["birth_date"], "1979-02-03");

  // The title passed in appears inside the wheel's SVG.
  const Json forecast =
      call("signForecastDialog", {{"sign", 4}, {"month", 8}, {"year", 2026}, {"title", "♌ Leo · August 2026"}});
  ASSERT_TRUE(forecast.contains("result")) << forecast.dump();
  EXPECT_NE(forecast["result"]["wheel"]["svg"].get<std::string>().find("♌ Leo · August 2026"), std::string::npos);
  // Sign 12 is refused here as well.
  EXPECT_EQ(call("signForecastDialog", {{"sign", 12}, {"month", 8}, {"year", 2026}, {"title", "x"}})["error"]["code"],
            "bad_request");
}

// The page shows signs and degrees but computes none: each placed body, angle and extra
// point carries its sign's name or glyph, and the glyphs the page lists are the wheel's.
TEST_F(ChartDialogCommands, EveryPlacementCarriesItsSign) {
  Json args = view("natal");
  args["extras"] = {"fortune"};
  const Json reply = call("chartDialog", args);
  ASSERT_TRUE(reply.contains("result")) << reply.dump();
  const Json& r = reply["result"];
  // Normalizes a longitude to the 0–360 range and maps it to a sign index for SIGN_NAMES and
  // SIGN_GLYPHS.
  const auto signAt = [](const Json& longitude) {
    return static_cast<std::size_t>(chart::signOf(chart::normalize360(longitude.get<double>())));
  };
  const Json& angles = r["wheel"]["chart"]["angles"];
  EXPECT_EQ(angles["ascendantSignName"], chart::SIGN_NAMES[signAt(angles["ascendant"])]);
  EXPECT_EQ(angles["mcSignName"], chart::SIGN_NAMES[signAt(angles["mc"])]);
  const Json& planets = r["wheel"]["chart"]["planets"];
  ASSERT_FALSE(planets.empty());
  EXPECT_EQ(planets[0]["key"], "Sun");
  EXPECT_EQ(planets[0]["signName"], "Taurus");  // Ada, 17 May 1985
  EXPECT_EQ(planets[0]["signGlyph"], "♉");
  for (const Json& body : planets) {
    EXPECT_EQ(body["signName"], chart::SIGN_NAMES[signAt(body["longitude"])]) << body.dump();
    EXPECT_EQ(body["signGlyph"], chart::SIGN_GLYPHS[signAt(body["longitude"])]) << body.dump();
  }
  ASSERT_FALSE(r["extras"].empty());
  for (const Json& extra : r["extras"]) {
    const double lon = chart::normalize360(extra["longitude"].get<double>());
    EXPECT_EQ(extra["signGlyph"], chart::SIGN_GLYPHS[signAt(extra["longitude"])]) << extra.dump();
    // degInSign is the normalized longitude modulo 30, so 65.5 gives 5.5.
    EXPECT_NEAR(extra["degInSign"].get<double>(), std::fmod(lon, 30.0), 1e-9) << extra.dump();
  }

  // The glyph list the page uses, read from the source tree, must match the core's list item by
  // item.
  std::ifstream table(ORBISK_ROOT "/src/i18n/fixed-texts.json");
  const Json glyphs = Json::parse(table).at("signGlyphs");
  ASSERT_EQ(glyphs.size(), chart::SIGN_GLYPHS.size());
  for (std::size_t i = 0; i < glyphs.size(); ++i) EXPECT_EQ(glyphs[i], chart::SIGN_GLYPHS[i]) << i;
}

TEST_F(ChartDialogCommands, EachChartKindSendsTheCoresOwnData) {
  // A model key is stored through preferences, so askModel goes on to send a request.
  ASSERT_TRUE(call("setPreference", {{"key", "orbisk-gemini-api-key"}, {"value", "KEY-1"}}).contains("result"));
  struct Case {
    Json args;
    std::string start;  // the beginning of the user text sent
  };
  // Each case pairs a kind and its arguments with the start of the prompt the core builds from its
  // own view.
  const Case cases[] = {
      {{{"kind", "chartPanel"}, {"panelKind", "sect"}, {"view", view("natal")}},
       "CLIENT: Ada\nCHART: Natal\nTECHNIQUE PANEL: Sect\n"},
      {{{"kind", "chartPanel"}, {"panelKind", "synastry"}, {"view", view("synastry")}},
       "CLIENT: Ada\nCHART: Synastry\nTECHNIQUE PANEL: Synastry aspects: Ada × Bo\nAda's "},
      {{{"kind", "chartElement"}, {"focus", {{"type", "body"}, {"id", "natal:Sun"}}}, {"view", view("natal")}},
       "CLIENT: Ada\nCHART: Natal\nPLACEMENT TO INTERPRET: Sun in Taurus at 26°, in house "},
      {{{"kind", "chartElement"}, {"focus", {{"type", "body"}, {"id", "extra:fortune"}}}, {"view", view("natal")}},
       "CLIENT: Ada\nCHART: Natal\nPLACEMENT TO INTERPRET: Part of Fortune in "},
      {{{"kind", "chartSynthesis"}, {"view", view("draconic")}},
       "CLIENT: Ada\nCHART: Draconic\nPLACEMENTS:\n  Sun in "},
      {{{"kind", "chartProfection"}, {"view", view("natal")}},
       "CLIENT: Ada\nPROFECTION YEAR: age 40, profected to house 5"},
  };
  for (const Case& c : cases) {
    // The fake answers with text padded by spaces, and the reply must carry it trimmed.
    fake.answer({200, answerWithParts({"  Reading.  "})});
    const Json reply = call("askModel", c.args);
    ASSERT_TRUE(reply.contains("result")) << c.args.dump() << " → " << reply.dump();
    EXPECT_EQ(reply["result"]["text"], "Reading.");
    // Only the prefix is compared; the rest of the prompt is free.
    EXPECT_EQ(sentText().substr(0, c.start.size()), c.start) << sentText();
  }
  // Request count so far, so the refusals below can be shown to send nothing.
  const std::size_t sent = fake.seen().size();
  // Refused before any request: a panel the view does not show, an element it lacks.
  EXPECT_EQ(
      call("askModel", {{"kind", "chartPanel"}, {"panelKind", "synastry"}, {"view", view("natal")}})["error"]["code"],
      "bad_request");
  // A natal view has no transiting Sun.
  EXPECT_EQ(call("askModel", {{"kind", "chartElement"},
                              {"focus", {{"type", "body"}, {"id", "transit:Sun"}}},
                              {"view", view("natal")}})["error"]["code"],
            "bad_request");
  // A synthesis is refused for a synastry view.
  EXPECT_EQ(call("askModel", {{"kind", "chartSynthesis"}, {"view", view("synastry")}})["error"]["code"], "bad_request");
  EXPECT_EQ(fake.seen().size(), sent);
}

}  // namespace
}  // namespace orbisk::api
