// The chart actions as the page calls them: one command per view, the client read from
// the database, and the error codes the page tells apart.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "api/app_test.h"
#include "api/prepared_files.h"
#include "i18n/strings.h"

namespace orbisk::api {
namespace {

// Only the app setup is prepared here; each test builds its own App and its own direct connection.
class ChartCommands : public AppTest {
 protected:
  void SetUp() override { prepareApp("api-chart"); }
};

TEST_F(ChartCommands, EachActionReturnsItsViewOrATellingError) {
  App app(options);
  store::Database direct(store::DatabaseOptions{"", options.databaseUrl, ""});
  ASSERT_TRUE(direct.waitUntilOpened());
  // Inserts a client born in Paris and returns its id; passing null for the latitude gives a
  // client without coordinates.
  const auto add = [&](const char* name, const Json& lat) {
    return direct
        .query(
            "INSERT INTO clients (name, birth_date, birth_time, birth_place, latitude, longitude, "
            "timezone) VALUES ($1, '1985-05-17', '14:20', 'Paris', $2, 2.35, 'Europe/Paris') RETURNING id",
            {name, lat})[0]["id"]
        .get<std::string>();
  };
  const std::string ada = add("Ada", 48.85), bo = add("Bo", nullptr);
  const double now = 1'772'359'200'000;  // 2026-03-01T10:00Z

  // now fixes the moment of the reading: born 1985-05-17 and read on 2026-03-01, the client is 40,
  // which the profection age must match.
  const Json natal = app.commands().call("chartView", {{"kind", "natal"}, {"clientId", ada}, {"now", now}});
  ASSERT_TRUE(natal.contains("result")) << natal.dump();
  EXPECT_EQ(natal["result"]["title"], "Ada · Natal");
  EXPECT_EQ(natal["result"]["chart"]["planets"].size(), 10u);
  EXPECT_EQ(natal["result"]["profection"]["age"], 40);

  // The requested transit date appears in brackets in the title.
  const Json transit =
      app.commands().call("chartView", {{"kind", "transit"}, {"clientId", ada}, {"date", "2026-05-17"}, {"now", now}});
  EXPECT_EQ(transit["result"]["title"], "Ada · Transit Chart (2026-05-17)");
  EXPECT_EQ(transit["result"]["transits"].size(), 10u);

  // Returns an empty string when the reply holds no error, so an unexpected success shows up as an
  // empty code.
  const auto code = [&](const Json& args) {
    return app.commands().call("chartView", args).value("/error/code"_json_pointer, std::string());
  };
  EXPECT_EQ(code({{"kind", "natal"}, {"clientId", bo}}), "missing_coordinates");
  EXPECT_EQ(app.commands().call("chartView", {{"kind", "natal"}, {"clientId", bo}})["error"]["message"],
            "Resolve Client Locations");
  // Synastry is refused when the second person lacks coordinates.
  EXPECT_EQ(code({{"kind", "synastry"}, {"clientId", ada}, {"otherClientId", bo}}), "missing_coordinates");
  // An unknown kind is bad_request.
  EXPECT_EQ(code({{"kind", "tarot"}, {"clientId", ada}}), "bad_request");
  // A malformed id is bad_request, but a well-formed id with no matching row is not_found.
  EXPECT_EQ(code({{"kind", "natal"}, {"clientId", "not-an-id"}}), "bad_request");
  EXPECT_EQ(code({{"kind", "natal"}, {"clientId", "00000000-0000-0000-0000-000000000000"}}), "not_found");
  // Heliocentric needs no coordinates.
  EXPECT_EQ(app.commands().call("chartView", {{"kind", "heliocentric"}, {"clientId", bo}})["result"]["frame"],
            "heliocentric");

  // For sign 4 in month 8 the chart is cast for noon UTC on the first of the month; sign 12 is out
  // of range.
  const Json forecast = app.commands().call("signForecastChart", {{"sign", 4}, {"month", 8}, {"year", 2026}});
  EXPECT_EQ(forecast["result"]["birthUtc"], "2026-08-01T12:00:00.000Z");
  EXPECT_EQ(app.commands().call("signForecastChart", {{"sign", 12}, {"month", 8}, {"year", 2026}})["error"]["code"],
            "bad_request");
}

// The wheel and the time-map come drawn from the core; the page only inserts them.
TEST_F(ChartCommands, WheelAndTimeMapAreDrawnForAClient) {
  App app(options);
  store::Database direct(store::DatabaseOptions{"", options.databaseUrl, ""});
  ASSERT_TRUE(direct.waitUntilOpened());
  // The name holds <, & and >, so the test can see them escaped inside the SVG but raw in the
  // title field.
  const std::string ada =
      direct
          .query(
              "INSERT INTO clients (name, birth_date, birth_time, birth_place, latitude, longitude, timezone) "
              "VALUES ('Ada <&>', '1985-05-17', '14:20', 'Paris', 48.85, 2.35, 'Europe/Paris') RETURNING id")[0]["id"]
          .get<std::string>();
  const double now = 1'772'359'200'000;  // 2026-03-01T10:00Z

  // idPrefix sets the id of the SVG title element, here card1-title, and extras asks for the
  // fortune point to be drawn.
  const Json natal = app.commands().call(
      "chartWheel",
      {{"kind", "natal"}, {"clientId", ada}, {"now", now}, {"idPrefix", "card1"}, {"extras", {"fortune"}}});
  ASSERT_TRUE(natal.contains("result")) << natal.dump();
  const std::string svg = natal["result"]["svg"];
  EXPECT_EQ(natal["result"]["title"], "Ada <&> · Natal");
  EXPECT_NE(svg.find("<title id=\"card1-title\">Ada &lt;&amp;&gt; · Natal</title>"), std::string::npos);
  EXPECT_NE(svg.find("data-body=\"extra:fortune\""), std::string::npos);
  // A natal wheel draws no transiting bodies, and its transits field is null.
  EXPECT_EQ(svg.find("data-body=\"transit:"), std::string::npos);
  EXPECT_EQ(natal["result"]["chart"]["planets"].size(), 10u);
  EXPECT_TRUE(natal["result"]["transits"].is_null());

  // A transit wheel of size 300 gets a 300-by-300 viewBox and draws bodies under the transit:
  // prefix.
  const Json transit =
      app.commands().call("chartWheel", {{"kind", "transit"}, {"clientId", ada}, {"now", now}, {"size", 300}});
  const std::string bi = transit["result"]["svg"];
  EXPECT_NE(bi.find("viewBox=\"0 0 300 300\""), std::string::npos);
  EXPECT_NE(bi.find("data-body=\"transit:Sun\""), std::string::npos);
  EXPECT_EQ(transit["result"]["transits"].size(), 10u);
  // Size 5 is refused.
  EXPECT_EQ(app.commands().call("chartWheel", {{"kind", "natal"}, {"clientId", ada}, {"size", 5}})["error"]["code"],
            "bad_request");

  // One year sampled every three days yields 123 times, with 12 natal points.
  const Json map = app.commands().call("timeMap", {{"clientId", ada}, {"years", 1}, {"now", now}});
  ASSERT_TRUE(map.contains("result")) << map.dump();
  EXPECT_EQ(map["result"]["stepDays"], 3);
  EXPECT_EQ(map["result"]["times"].size(), 123u);
  EXPECT_EQ(map["result"]["natalPoints"].size(), 12u);
  EXPECT_NE(map["result"]["svg"].get<std::string>().find("aria-label=\"Transit time-map\""), std::string::npos);
  // Two years is refused.
  EXPECT_EQ(app.commands().call("timeMap", {{"clientId", ada}, {"years", 2}})["error"]["code"], "bad_request");
}

// What a poppler tool says of a PDF: its text (pdftotext) or its font list (pdffonts).
std::string pdfText(const std::string& pdf, const std::string& tool = "pdftotext -layout") {
  // The PDF goes to a file in the temp directory, the tool's standard output is read until fread
  // returns 0, and the file is removed; standard error is discarded.
  const auto path = std::filesystem::temp_directory_path() / "orbisk-export-report-test.pdf";
  { std::ofstream(path, std::ios::binary) << pdf; }
  std::string text;
  // pdffonts takes no output argument, so the " -" that sends pdftotext's text to standard output
  // is added only for the other tools. If popen fails the text stays empty.
  if (FILE* p =
          popen((tool + " '" + path.string() + "'" + (tool == "pdffonts" ? "" : " -") + " 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    pclose(p);
  }
  std::filesystem::remove(path);
  return text;
}

// The report is made in the core, in the UI language, and handed to the page as an id.
TEST_F(ChartCommands, ExportChartReportPreparesThePdfOfTheView) {
  App app(options);
  store::Database direct(store::DatabaseOptions{"", options.databaseUrl, ""});
  ASSERT_TRUE(direct.waitUntilOpened());
  const std::string ada = direct
                              .query(
                                  "INSERT INTO clients (name, birth_date, birth_time, birth_place, latitude, "
                                  "longitude, timezone) VALUES ('Ada <Lovelace>', '1985-05-17', '14:20', 'Paris', "
                                  "48.85, 2.35, 'Europe/Paris') RETURNING id")[0]["id"]
                              .get<std::string>();
  // The language is set to tr and the astrologer name is given with surrounding spaces; the report
  // should use both, with the name trimmed.
  ASSERT_TRUE(app.commands().call("setPreference", {{"key", "orbisk-lang"}, {"value", "tr"}}).contains("result"));
  ASSERT_TRUE(app.commands()
                  .call("setPreference", {{"key", "orbisk-astrologer-name"}, {"value", "  Ayşe Yıldız "}})
                  .contains("result"));

  const Json made = app.commands().call("exportChartReport", {{"kind", "natal"}, {"clientId", ada}});
  ASSERT_TRUE(made.contains("result")) << made.dump();
  const std::string fileName = made["result"]["fileName"];
  // The first 19 characters are Orbisk_ followed by the client's name, with the angle brackets
  // dropped and the space turned into an underscore.
  EXPECT_EQ(fileName.substr(0, 19), "Orbisk_Ada_Lovelace");
  EXPECT_EQ(fileName.substr(fileName.size() - 4), ".pdf");
  const std::optional<PreparedFile> file = takePreparedFile(made["result"]["fileId"]);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->bytes.substr(0, 5), "%PDF-");
  EXPECT_EQ(file->contentType, "application/pdf");
  const std::string text = pdfText(file->bytes);
  // Empty text means pdftotext could not be run.
  ASSERT_FALSE(text.empty()) << "pdftotext (poppler-utils) is needed";
  // Expected: the name with its brackets as plain text, the Turkish section and house-system
  // labels, and the trimmed astrologer name.
  for (const char* expected : {"Ada <Lovelace>", "Gezegen Konumları", "Placidus (varsayılan)", "Ayşe Yıldız"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

  // Scripts beyond Latin come out as text, in fonts carried inside the file.
  for (const char* language : {"ja", "hi", "th"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(app.commands().call("setPreference", {{"key", "orbisk-lang"}, {"value", language}}).contains("result"));
    // Each language is exported again after the preference changes, and the expected words come
    // from the i18n table rather than from literals.
    const Json again = app.commands().call("exportChartReport", {{"kind", "natal"}, {"clientId", ada}});
    ASSERT_TRUE(again.contains("result")) << again.dump();
    const std::optional<PreparedFile> pdf = takePreparedFile(again["result"]["fileId"]);
    ASSERT_TRUE(pdf);
    // -raw keeps the text in content order.
    const std::string words = pdfText(pdf->bytes, "pdftotext -raw");
    for (const char* key : {"pdfPositions", "houseSystemPlacidus"})
      EXPECT_NE(words.find(i18n::text(language, key)), std::string::npos) << key << "\n" << words;
    const std::string fonts = pdfText(pdf->bytes, "pdffonts");
    // In pdffonts output, " yes yes " marks an embedded subset font, and no " no " may appear
    // anywhere.
    EXPECT_NE(fonts.find(" yes yes "), std::string::npos) << fonts;
    EXPECT_EQ(fonts.find(" no "), std::string::npos) << "a font not embedded:\n" << fonts;
  }

  // An unknown kind is refused.
  EXPECT_EQ(app.commands().call("exportChartReport", {{"kind", "tarot"}, {"clientId", ada}})["error"]["code"],
            "bad_request");
}

}  // namespace
}  // namespace orbisk::api
