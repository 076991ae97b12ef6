/*
 * Asks a geocoding search service for places and turns its answers into picks and list rows.
 * search builds the GET URL from the configured base, sends it through httpGet and returns the
 * answer's results array. searchPlaces and geocodePlace both go through search and keep only
 * results with valid numeric coordinates. pickOf copies coordinates, time zone and country from a
 * result and drops a zone the system does not know; checkPick applies the same rules to a pick
 * coming back from the page.
 */
#include "workspace/geocoding.h"

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <nlohmann/json.hpp>

#include "chart/timezone.h"
#include "store/diagnostic_log.h"
#include "workspace/http_get.h"
#include "workspace/refusal.h"
#include "workspace/tags.h"

namespace orbisk::workspace {

namespace {

using Json = nlohmann::json;

// GET /v1/search; the answer's "results" array, or nullopt for a non-success answer or
// a body that is not JSON. Network failures are logged without the query.
std::optional<Json> search(const GeocodingOptions& options, const std::string& name, int count,
                           const std::string& language) {
  std::string base = options.baseUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // The name and the language are both percent-encoded, so commas, spaces or ampersands in typed
  // text cannot break the query.
  const std::string url = base + "/v1/search?name=" + urlEncode(name) + "&count=" + std::to_string(count) +
                          "&language=" + urlEncode(language) + "&format=json";
  HttpAnswer answer;
  try {
    answer = httpGet(url, options.timeoutMs);
  } catch (const NetworkError& e) {
    store::logDiagnostic("Geocoding failed:", e.what());
    return std::nullopt;
  }
  if (answer.status < 200 || answer.status > 299) return std::nullopt;
  // Parsing with exceptions turned off gives a discarded value for a malformed body instead of
  // throwing, and the next line turns that into nullopt.
  const Json body = Json::parse(answer.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return std::nullopt;
  const auto results = body.find("results");
  // An object without a results array means no places were found: it gives an empty list, not a
  // failure.
  if (results == body.end() || !results->is_array()) return Json::array();
  return *results;
}

std::string textField(const Json& result, const char* key) {
  const auto it = result.find(key);
  return (it != result.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

double numberField(const Json& result, const char* key) {
  const auto it = result.find(key);
  return (it != result.end() && it->is_number()) ? it->get<double>() : 0.0;
}

// A result whose place can be charted: numeric coordinates on the globe.
bool hasUsableCoordinates(const Json& result) {
  if (!result.is_object()) return false;
  const auto lat = result.find("latitude");
  const auto lon = result.find("longitude");
  return lat != result.end() && lat->is_number() && lon != result.end() && lon->is_number() &&
         validCoordinates(lat->get<double>(), lon->get<double>());
}

std::string twoDecimals(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", value);
  return buf;
}

std::string groupedDigits(double value, const std::string& localeTag) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> format(
      icu::NumberFormat::createInstance(icu::Locale::forLanguageTag(localeTag, status), status));
  // When ICU cannot build a formatter for the tag, the value is cut to an integer with no
  // grouping, so 1234.7 becomes "1234".
  if (U_FAILURE(status) || !format) return std::to_string(static_cast<long long>(value));
  format->setMaximumFractionDigits(3);
  icu::UnicodeString text;
  format->format(value, text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

PlacePick pickOf(const Json& result) {
  PlacePick pick;
  pick.latitude = numberField(result, "latitude");
  pick.longitude = numberField(result, "longitude");
  // A zone the system does not know would be stored and read as UTC: none is kept.
  pick.timezone = textField(result, "timezone");
  if (!chart::isKnownTimeZone(pick.timezone)) pick.timezone.clear();
  pick.country = textField(result, "country");
  return pick;
}

}  // namespace

GeocodingOptions geocodingOptionsFromEnvironment() {
  GeocodingOptions options;
  // An empty variable counts as unset, and the default address stays.
  if (const char* url = std::getenv("ORBISK_GEOCODING_URL"); url && *url) options.baseUrl = url;
  return options;
}

bool validCoordinates(double latitude, double longitude) {
  return std::isfinite(latitude) && std::isfinite(longitude) && latitude >= -90 && latitude <= 90 &&
         longitude >= -180 && longitude <= 180;
}

bool validCoordinates(const PlacePick& pick) { return validCoordinates(pick.latitude, pick.longitude); }

void checkPick(const PlacePick& pick) {
  // Coordinates are checked first, so a pick with both faults is refused for its coordinates.
  if (!validCoordinates(pick)) throw Refusal("coordinatesOutOfRange");
  if (!pick.timezone.empty() && !chart::isKnownTimeZone(pick.timezone)) throw Refusal("timezoneUnknown");
}

std::string countryFlag(const std::string& code) {
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (code.size() != 2 || !isLetter(code[0]) || !isLetter(code[1])) return "🌍";
  std::string flag;
  for (char c : code) {
    // Clearing bit 0x20 upper-cases an ASCII letter, so "gb" and "GB" give the same flag; 'G' is 6
    // after 'A', which gives U+1F1EC.
    const char32_t symbol = 0x1F1E6 + (static_cast<char>(c & ~0x20) - 'A');  // U+1F1E6 = 🇦
    // Each regional indicator is written as four UTF-8 bytes; for U+1F1E6 these are F0 9F 87 A6.
    flag += static_cast<char>(0xF0 | (symbol >> 18));
    flag += static_cast<char>(0x80 | ((symbol >> 12) & 0x3F));
    flag += static_cast<char>(0x80 | ((symbol >> 6) & 0x3F));
    flag += static_cast<char>(0x80 | (symbol & 0x3F));
  }
  return flag;
}

std::vector<PlaceResult> searchPlaces(const GeocodingOptions& options, const std::string& text,
                                      const std::string& language, const std::string& localeTag) {
  std::vector<PlaceResult> out;
  const std::string name(trimText(text));
  icu::UnicodeString units = icu::UnicodeString::fromUTF8(name);
  if (units.length() < 2) return out;  // counted as the page counts characters
  const std::optional<Json> results = search(options, name, 8, language);
  if (!results) return out;
  for (const auto& result : *results) {
    if (!hasUsableCoordinates(result)) continue;
    PlaceResult row;
    row.pick = pickOf(result);
    // For a result with name Lyon, admin1 Auvergne-Rhône-Alpes and no country, the label is "Lyon,
    // Auvergne-Rhône-Alpes"; the separator is added only when a part is already present.
    for (const char* part : {"name", "admin1", "country"}) {
      const std::string value = textField(result, part);
      if (value.empty()) continue;
      if (!row.pick.label.empty()) row.pick.label += ", ";
      row.pick.label += value;
    }
    row.flag = countryFlag(textField(result, "country_code"));
    // Coordinates are shown with two decimals, followed by the zone and the population only when
    // each is present.
    row.detail = twoDecimals(row.pick.latitude) + ", " + twoDecimals(row.pick.longitude);
    if (!row.pick.timezone.empty()) row.detail += " · " + row.pick.timezone;
    if (const auto population = result.find("population"); population != result.end() && population->is_number())
      row.detail += " · " + groupedDigits(population->get<double>(), localeTag);
    out.push_back(std::move(row));
  }
  return out;
}

std::optional<PlacePick> geocodePlace(const GeocodingOptions& options, const std::string& placeText) {
  // find gives npos when there is no comma, and substr then keeps the whole text; "Lyon, France"
  // searches for "Lyon".
  const std::string city(trimText(std::string_view(placeText).substr(0, placeText.find(','))));
  if (city.empty()) return std::nullopt;
  const std::optional<Json> results = search(options, city, 1, "en");
  // Only one result is requested and checked, so unusable coordinates on it mean no pick at all.
  if (!results || results->empty() || !hasUsableCoordinates(results->front())) return std::nullopt;
  return pickOf(results->front());
}

}  // namespace orbisk::workspace
