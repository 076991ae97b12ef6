// The geocoding client against a local server that answers like the service: what is
// sent, how answers become picks and list rows, and how every kind of failure ends.
#include <gtest/gtest.h>

#include <chrono>

#include "store/diagnostic_log.h"
#include "workspace/fake_geocoder.h"

namespace orbisk::workspace {
namespace {

using orbisk::testing::FakeGeocoder;
using orbisk::testing::GeocoderAnswer;
using orbisk::testing::placeJson;
using orbisk::testing::results;
using Query = std::map<std::string, std::string>;

// Collects diagnostic log lines for the length of a test.
struct LogWatch {
  // Each line the observer receives is appended under the mutex, and all() reads under the same
  // lock, so lines logged from another thread while a request runs are never torn.
  std::vector<std::string> lines;
  std::mutex mutex;
  LogWatch() {
    // Installing the observer on construction and clearing it with an empty function on
    // destruction limits the capture to this object's lifetime; two live watches would replace
    // each other's observer.
    store::setDiagnosticLogObserver([this](const std::string& line) {
      std::lock_guard lock(mutex);
      lines.push_back(line);
    });
  }
  ~LogWatch() { store::setDiagnosticLogObserver({}); }
  std::string all() {
    std::lock_guard lock(mutex);
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
  }
};

// The text is cut at the first comma and trimmed, so the fake, which matches `name` exactly, only
// answers because "  Springfield " became "Springfield"; a single pick asks for count 1, and its
// label stays empty.
TEST(GeocodePlace, SendsOnlyTheTextBeforeTheFirstComma) {
  FakeGeocoder service;
  service.answer("Springfield", results({placeJson("Springfield", 39.80, -89.64, "America/Chicago", "United States")}));
  const auto found = geocodePlace(service.options(), "  Springfield , Illinois, USA");
  ASSERT_TRUE(found);
  EXPECT_DOUBLE_EQ(found->latitude, 39.80);
  EXPECT_DOUBLE_EQ(found->longitude, -89.64);
  EXPECT_EQ(found->timezone, "America/Chicago");
  EXPECT_EQ(found->country, "United States");
  EXPECT_EQ(found->label, "");
  EXPECT_EQ(service.queries(),
            (std::vector<Query>{{{"name", "Springfield"}, {"count", "1"}, {"language", "en"}, {"format", "json"}}}));

  // Nothing before the comma: no request at all.
  EXPECT_FALSE(geocodePlace(service.options(), " , France"));
  EXPECT_FALSE(geocodePlace(service.options(), ""));
  // Still one recorded query: the two calls with nothing before the comma never reached the
  // server.
  EXPECT_EQ(service.queries().size(), 1u);
}

TEST(GeocodePlace, MissingFieldsBecomeEmptyTexts) {
  FakeGeocoder service;
  service.answerOthers(results({R"({"name":"Nowhere","latitude":1.5,"longitude":2})"}));
  const auto found = geocodePlace(service.options(), "Nowhere");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->timezone, "");
  EXPECT_EQ(found->country, "");
}

// The client timeout is 300 ms while the slow case delays 1500 ms, so the 1200 ms bound shows the
// call gives up near its own timeout instead of waiting for the answer; only that network case
// expects the log line.
TEST(GeocodePlace, EveryFailureGivesNothingAndOnlyNetworkFailuresAreLogged) {
  const struct {
    const char* what;
    GeocoderAnswer answer;
    bool logged;
  } cases[] = {
      {"error status", {500, R"({"results":[{"latitude":1,"longitude":2}]})"}, false},
      {"bad request", {400, R"({"error":true,"reason":"x"})"}, false},
      {"malformed JSON", {200, R"({"results":[{"latitude":)"}, false},
      {"not an object", {200, R"([1,2])"}, false},
      {"no results key", {200, R"({"generationtime_ms":0.3})"}, false},
      {"empty results", {200, R"({"results":[]})"}, false},
      {"latitude missing", {200, R"({"results":[{"name":"X","longitude":2}]})"}, false},
      {"latitude as text", {200, R"({"results":[{"name":"X","latitude":"51.5","longitude":2}]})"}, false},
      {"longitude missing", {200, R"({"results":[{"name":"X","latitude":51.5}]})"}, false},
      {"latitude beyond the pole", {200, R"({"results":[{"name":"X","latitude":1000,"longitude":2}]})"}, false},
      {"longitude beyond 180", {200, R"({"results":[{"name":"X","latitude":1,"longitude":1e308}]})"}, false},
      {"longitude not finite", {200, R"({"results":[{"name":"X","latitude":1,"longitude":-1e999}]})"}, false},
      {"no answer in time",
       {200, R"({"results":[{"latitude":1,"longitude":2}]})", std::chrono::milliseconds(1500)},
       true},
  };
  for (const auto& c : cases) {
    // A fresh server per case keeps one case's fallback answer and recorded queries out of the
    // next.
    FakeGeocoder service;
    service.answerOthers(c.answer);
    LogWatch log;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(geocodePlace(service.options(300), "Secret Hometown, Somewhere")) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1200)) << c.what;
    const std::string lines = log.all();
    EXPECT_EQ(lines.find("Geocoding failed:") != std::string::npos, c.logged) << c.what << ": " << lines;
    // Checked for every case, logged or not: no part of the place text may reach any log line.
    EXPECT_EQ(lines.find("Secret"), std::string::npos) << "the place reached the log: " << lines;
  }
}

TEST(GeocodePlace, UnreachableServiceIsLoggedWithoutThePlace) {
  GeocodingOptions closed;
  {
    FakeGeocoder gone;
    // The options are copied out while the server is alive; leaving the block runs its destructor,
    // which stops the server, so the request then meets a closed port.
    closed = gone.options(500);
  }  // the port is closed now
  LogWatch log;
  EXPECT_FALSE(geocodePlace(closed, "Secret Hometown"));
  EXPECT_NE(log.all().find("Geocoding failed:"), std::string::npos);
  EXPECT_EQ(log.all().find("Secret"), std::string::npos);
}

// The first results() element joins London with two more objects, so the service returns five
// places: London, "no lat", "off the globe", Lomé, Atlantis.
TEST(SearchPlaces, RowsLabelsFlagsAndDetailLines) {
  FakeGeocoder service;
  service.answer(
      "Lo",
      results({
          placeJson("London", 51.50853, -0.12574, "Europe/London", "United Kingdom", "GB", "England") +
              R"(,{"name":"no lat","longitude":1},{"name":"off the globe","latitude":91,"longitude":1})",
          R"({"name":"Lomé","latitude":6.13748,"longitude":1.21227,"country_code":"tg","population":749700,"country":"Togo"})",
          R"({"name":"Atlantis","latitude":-10,"longitude":-20,"country_code":"XYZ"})",
      }));
  // "  Lo " is trimmed before sending; the third argument becomes the `language` parameter, the
  // fourth sets how numbers are written, and a list search asks for count 8.
  const auto rows = searchPlaces(service.options(), "  Lo ", "de", "de-DE");
  EXPECT_EQ(service.queries(),
            (std::vector<Query>{{{"name", "Lo"}, {"count", "8"}, {"language", "de"}, {"format", "json"}}}));
  ASSERT_EQ(rows.size(), 3u);  // those without a latitude or off the globe are left out
  // The label joins name, admin1 and country with ", ", skipping the parts the place lacks.
  EXPECT_EQ(rows[0].pick.label, "London, England, United Kingdom");
  EXPECT_EQ(rows[0].flag, "🇬🇧");
  // Coordinates are rounded to two decimals: 51.50853 gives 51.51 and -0.12574 gives -0.13, then "
  // · " and the timezone.
  EXPECT_EQ(rows[0].detail, "51.51, -0.13 · Europe/London");
  EXPECT_EQ(rows[0].pick.timezone, "Europe/London");
  EXPECT_EQ(rows[1].pick.label, "Lomé, Togo");
  EXPECT_EQ(rows[1].flag, "🇹🇬");                      // lower-case code
  EXPECT_EQ(rows[1].detail, "6.14, 1.21 · 749.700");  // German digit grouping
  EXPECT_EQ(rows[2].pick.label, "Atlantis");
  // A code that is not two letters, here "XYZ", gets the globe instead of a flag.
  EXPECT_EQ(rows[2].flag, "🌍");
  // With neither timezone nor population, the detail is the coordinates alone.
  EXPECT_EQ(rows[2].detail, "-10.00, -20.00");
}

TEST(SearchPlaces, ShortTextAsksNothingAndFailuresGiveAnEmptyList) {
  FakeGeocoder service;
  // " L " trims to a single character, too short to send any query.
  EXPECT_TRUE(searchPlaces(service.options(), " L ", "en", "en-US").empty());
  EXPECT_TRUE(service.queries().empty());

  service.answerOthers({503, "busy"});
  EXPECT_TRUE(searchPlaces(service.options(), "London", "en", "en-US").empty());
  service.answerOthers({200, "<html>"});
  EXPECT_TRUE(searchPlaces(service.options(), "London", "en", "en-US").empty());
  service.answerOthers({200, R"({"results":[]})", std::chrono::milliseconds(1500)});
  EXPECT_TRUE(searchPlaces(service.options(300), "London", "en", "en-US").empty());
}

// The `&`, `#` and quotes must arrive as one `name` value with `count` still 8, so the client has
// to percent-encode the text rather than splice it into the URL.
TEST(SearchPlaces, HostileTextIsSentEncodedAsOneValue) {
  FakeGeocoder service;
  const std::string hostile = "São Paulo&count=99#<script>\"'";
  searchPlaces(service.options(), hostile, "en", "en-US");
  ASSERT_EQ(service.queries().size(), 1u);
  EXPECT_EQ(service.queries()[0].at("name"), hostile);
  EXPECT_EQ(service.queries()[0].at("count"), "8");
}

}  // namespace
}  // namespace orbisk::workspace
