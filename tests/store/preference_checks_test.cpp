// Load-time checks of every preference key, and the normalisation of written values.
#include <gtest/gtest.h>

#include "store/preference_checks.h"
#include "store/preference_keys.h"

namespace orbisk::store {
namespace {

// Passed as the last argument of every checkedPreferences call, and expected back whole whenever
// the stored aspect text is absent, unparsable or holds nothing usable. Here the five major
// aspects are enabled and the five minor ones are disabled with orb 2 or 3.
const Json kAspectDefaults = Json::parse(R"({
  "conjunction": {"orb": 8, "enabled": true}, "sextile": {"orb": 5, "enabled": true},
  "square": {"orb": 6, "enabled": true}, "trine": {"orb": 7, "enabled": true},
  "opposition": {"orb": 8, "enabled": true}, "semisextile": {"orb": 2, "enabled": false},
  "semisquare": {"orb": 2, "enabled": false}, "quintile": {"orb": 2, "enabled": false},
  "sesquiquadrate": {"orb": 2, "enabled": false}, "quincunx": {"orb": 3, "enabled": false}})");

// The tax value expected whenever the stored text is unusable: every field is present, with false,
// "exclusive", an empty list or an empty string.
const Json kTaxDefaults =
    Json::parse(R"({"enabled":false,"mode":"exclusive","components":[],"taxNumber":"","businessAddress":""})");

// Builds the expected aspect map: the defaults with one entry swapped out whole. The stored entry
// is not merged into the default, so a stored trine of only {"enabled":false} loses the default
// orb 7.
Json aspectsWith(const char* key, Json entry) {
  Json j = kAspectDefaults;
  j[key] = std::move(entry);
  return j;
}

// Each case stores at most one key, loads every preference through checkedPreferences and compares
// only that key. Several cases show the load-time rules: language and tax mode match
// case-sensitively ("DE" gives "en", "INCLUSIVE" gives "exclusive"), and the name keeps its spaces
// on load, since trimming happens when a value is written. The monthly target's amount comes back
// as text ("0", not 0), and tax rates are clamped, so 150 becomes 100.
TEST(PreferenceChecks, EveryKeyFallsBackOrKeepsItsValue) {
  // stored is std::nullopt when the key must be missing from the map entirely, which is different
  // from an empty string (compare "empty model" with "absent astrologer name").
  struct Case {
    const char* what;
    std::string_view key;
    StoredText stored;
    Json want;
  };
  // In "damaged rates", the entries 5 and null are dropped. The object with a numeric label and a
  // text rate is kept as label "" and rate 0. The GST entry's 150 is clamped to 100, and its
  // compound 1 and enabled true both come out as booleans.
  const std::vector<Case> cases = {
      {"absent language", PREF_LANG, std::nullopt, "en"},
      {"known language", PREF_LANG, "tr", "tr"},
      {"language outside the thirteen", PREF_LANG, "xx", "en"},
      {"language in another case", PREF_LANG, "DE", "en"},
      {"known house system", PREF_HOUSE_SYSTEM, "whole-sign", "whole-sign"},
      {"unknown house system", PREF_HOUSE_SYSTEM, "campanus", "placidus"},
      {"empty model", PREF_GEMINI_MODEL, "", "gemini-2.5-flash"},
      {"stored model", PREF_GEMINI_MODEL, "gemini-pro", "gemini-pro"},
      {"astrologer name used unchanged", PREF_ASTROLOGER_NAME, " Jane ", " Jane "},
      {"absent astrologer name", PREF_ASTROLOGER_NAME, std::nullopt, ""},
      {"tax: unparsable keeps every default", PREF_TAX_CONFIG, "{enabled: true", kTaxDefaults},
      {"tax: not an object", PREF_TAX_CONFIG, "null", kTaxDefaults},
      {"tax: INCLUSIVE in capitals loads as exclusive", PREF_TAX_CONFIG, R"({"enabled":true,"mode":"INCLUSIVE"})",
       Json::parse(R"({"enabled":true,"mode":"exclusive","components":[],"taxNumber":"","businessAddress":""})")},
      {"tax: full configuration", PREF_TAX_CONFIG,
       R"({"enabled":1,"mode":"inclusive","components":[{"label":"VAT","rate":20,"compound":false}],
           "taxNumber":"DE123","businessAddress":"Main St 1"})",
       Json::parse(R"({"enabled":true,"mode":"inclusive","components":[{"label":"VAT","rate":20,"compound":false}],
                      "taxNumber":"DE123","businessAddress":"Main St 1"})")},
      {"tax: damaged rates load in the form's shape", PREF_TAX_CONFIG,
       R"({"enabled":true,"components":[5,null,{"label":3,"rate":"x"},{"label":"GST","rate":150,"compound":1}]})",
       Json::parse(R"({"enabled":true,"mode":"exclusive","components":[{"label":"","rate":0,"compound":false},
                      {"label":"GST","rate":100,"compound":true}],"taxNumber":"","businessAddress":""})")},
      {"tax: components not a list, enabled falsy", PREF_TAX_CONFIG, R"({"enabled":"","components":{"a":1}})",
       kTaxDefaults},
      {"target: saved 0 shows as 0", PREF_MONTHLY_TARGET, R"({"amount":0,"currency":"€"})",
       Json::parse(R"({"amount":"0","currency":"€"})")},
      {"target: empty currency is $", PREF_MONTHLY_TARGET, R"({"amount":2500,"currency":""})",
       Json::parse(R"({"amount":"2500","currency":"$"})")},
      {"target: no amount stored", PREF_MONTHLY_TARGET, R"({"currency":"£"})",
       Json::parse(R"({"amount":"","currency":"£"})")},
      {"target: unparsable", PREF_MONTHLY_TARGET, "2500", Json::parse(R"({"amount":"","currency":"$"})")},
      {"aspects: absent", PREF_ASPECT_ORBS, std::nullopt, kAspectDefaults},
      {"aspects: only square stored", PREF_ASPECT_ORBS, R"({"square":{"orb":4,"enabled":true}})",
       aspectsWith("square", {{"orb", 4}, {"enabled", true}})},
      {"aspects: stored entry replaces the default whole", PREF_ASPECT_ORBS, R"({"trine":{"enabled":false}})",
       aspectsWith("trine", {{"enabled", false}})},
      {"aspects: unknown keys and non-object entries ignored", PREF_ASPECT_ORBS,
       R"({"novile":{"orb":1,"enabled":true},"sextile":3})", kAspectDefaults},
      {"aspects: unparsable", PREF_ASPECT_ORBS, "{", kAspectDefaults},
      {"dismissed: used unchanged", PREF_DISMISSED_OPS, R"({"dormant:42":"2026-01-05"})",
       Json::parse(R"({"dormant:42":"2026-01-05"})")},
      {"dismissed: unparsable", PREF_DISMISSED_OPS, "[oops", Json::object()},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::string> stored;
    // The key is a string_view and the map wants a std::string, so it is copied here and again
    // when indexing the result.
    if (c.stored) stored[std::string(c.key)] = *c.stored;
    // The result holds every preference key, so keys that this case did not store take their own
    // fallbacks and are simply not looked at.
    const Json all = checkedPreferences(stored, kAspectDefaults);
    EXPECT_EQ(all[std::string(c.key)], c.want) << c.what;
  }
}

// preferenceTextToStore turns a key and its JSON value into the exact text that is written,
// trimming or converting on the way. It throws std::invalid_argument for what may not be stored.
TEST(PreferenceChecks, WrittenValuesAreNormalised) {
  // want is compared as a string, so spacing and key order matter. The tax case expects
  // alphabetical keys with no spaces, and the blank taxNumber absent.
  struct Case {
    const char* what;
    std::string_view key;
    Json value;
    std::string want;
  };
  // Worked amount: " 0120.9x" skips the leading space, reads base-10 digits so the leading zero is
  // not octal, stops at '.', and gives 120. An empty amount is stored as the number 0.
  const std::vector<Case> cases = {
      {"name trimmed", PREF_ASTROLOGER_NAME, "  Jane Star \n", "Jane Star"},
      {"model trimmed", PREF_GEMINI_MODEL, " gemini-2.5-pro ", "gemini-2.5-pro"},
      {"language stored as picked", PREF_LANG, "de", "de"},
      {"empty target amount is 0",
       PREF_MONTHLY_TARGET,
       {{"amount", ""}, {"currency", "€"}},
       R"({"amount":0,"currency":"€"})"},
      {"target amount read as base-10 integer",
       PREF_MONTHLY_TARGET,
       {{"amount", " 0120.9x"}, {"currency", "$"}},
       R"({"amount":120,"currency":"$"})"},
      {"tax number and address trimmed or dropped",
       PREF_TAX_CONFIG,
       {{"enabled", true},
        {"mode", "exclusive"},
        {"components", Json::array()},
        {"taxNumber", "  "},
        {"businessAddress", " 1 Main St "}},
       R"({"businessAddress":"1 Main St","components":[],"enabled":true,"mode":"exclusive"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(preferenceTextToStore(std::string(c.key), c.value), c.want) << c.what;

  // A key outside the known preference keys is refused, not stored under its own name.
  EXPECT_THROW(preferenceTextToStore("orbisk-theme", "dark"), std::invalid_argument);
  // The language must be a JSON string; the number 5 is refused.
  EXPECT_THROW(preferenceTextToStore(std::string(PREF_LANG), 5), std::invalid_argument);
  // The value here is the JSON string "{}", not an object, and it is refused for the aspect key.
  EXPECT_THROW(preferenceTextToStore(std::string(PREF_ASPECT_ORBS), "{}"), std::invalid_argument);
  // Tax rates outside 0..100 or not numbers are refused, never stored.
  for (const Json& rate : {Json(-1), Json(100.5), Json("abc"), Json(nullptr)})
    EXPECT_THROW(preferenceTextToStore(std::string(PREF_TAX_CONFIG),
                                       Json{{"enabled", true}, {"components", {{{"label", "VAT"}, {"rate", rate}}}}}),
                 std::invalid_argument)
        << rate;
  // Both bounds, 0 and 100, are accepted. So is a tax value holding only components, without
  // enabled or mode.
  EXPECT_NO_THROW(
      preferenceTextToStore(std::string(PREF_TAX_CONFIG),
                            Json{{"components", {{{"label", "A"}, {"rate", 0}}, {{"label", "B"}, {"rate", 100}}}}}));
}

}  // namespace
}  // namespace orbisk::store
