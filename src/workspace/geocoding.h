// The birth-place lookups: the type-ahead place search of the client forms and the single
// fallback lookup used when no result was picked. Both ask one geocoding search service;
// only the place text is ever sent.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orbisk::workspace {

inline constexpr const char* DEFAULT_GEOCODING_URL = "https://geocoding-api.open-meteo.com";

struct GeocodingOptions {
  std::string baseUrl = DEFAULT_GEOCODING_URL;  // scheme and host; the path is fixed
  long timeoutMs = 8000;
};

// $ORBISK_GEOCODING_URL, when set, replaces the service's address.
GeocodingOptions geocodingOptionsFromEnvironment();

// The result of choosing a place. `label` is empty for the fallback lookup.
struct PlacePick {
  std::string label;
  double latitude = 0;
  double longitude = 0;
  std::string timezone;  // empty when the service gave none
  std::string country;   // empty when the service gave none
};

// Latitude in [-90, 90] and longitude in [-180, 180], both finite. Coordinates outside
// them are refused wherever they enter: every chart of the client would fail.
bool validCoordinates(double latitude, double longitude);
bool validCoordinates(const PlacePick& pick);
// A pick as the page sends it: throws a Refusal for coordinates off the globe or a time
// zone that is neither empty nor one the system knows.
void checkPick(const PlacePick& pick);

// One row of the place search's list.
struct PlaceResult {
  PlacePick pick;      // label: name, admin1 and country, the present ones joined with ", "
  std::string flag;    // regional-indicator pair from a two-letter country_code, else 🌍
  std::string detail;  // "lat, lon · timezone · population"
};

// The type-ahead search: `text` trimmed (under 2 characters gives nothing), count 8, in
// the UI language; keeps the results with numeric, valid coordinates. Any failure gives an empty
// list (a network failure is logged). `localeTag` groups the population's digits.
std::vector<PlaceResult> searchPlaces(const GeocodingOptions& options, const std::string& text,
                                      const std::string& language, const std::string& localeTag);

// The fallback lookup: the text before the first comma, trimmed; count 1, English. Gives
// nothing for empty text, a non-success answer, no first result or coordinates that are
// not numeric or not valid.
std::optional<PlacePick> geocodePlace(const GeocodingOptions& options, const std::string& placeText);

// The flag emoji of a two-letter country code, 🌍 otherwise.
std::string countryFlag(const std::string& countryCode);

}  // namespace orbisk::workspace
