/*
 * Works in both directions for the stored preferences. The check functions turn possibly damaged
 * stored text into usable values, falling back to defaults field by field, and checkedPreferences
 * runs them over the stored key map. preferenceTextToStore validates and normalises a value before
 * it is written and throws std::invalid_argument on bad input. The helpers copy how the page's
 * script treats truthiness, number printing and form-field integers.
 */
#include "store/preference_checks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "base/text_limits.h"
#include "store/preference_keys.h"

namespace orbisk::store {

namespace {

template <size_t N>
bool oneOf(const std::array<std::string_view, N>& allowed, const std::string& v) {
  return std::find(allowed.begin(), allowed.end(), v) != allowed.end();
}

// Absent text gives a discarded value, just as unreadable text does, so callers test only
// is_object() for both cases.
Json parsed(const StoredText& stored) {
  if (!stored) return Json(Json::value_t::discarded);
  return Json::parse(*stored, nullptr, false);
}

// Truthiness as the page's script language has it.
bool truthy(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) {
    const double d = v.get<double>();
    // 0 and NaN are false; any other number is true.
    return d != 0 && !std::isnan(d);
  }
  if (v.is_string()) return !v.get<std::string>().empty();
  return v.is_object() || v.is_array();
}

// A number written as text the way the page's script would print it.
std::string numberText(const Json& v) {
  if (v.is_number_integer()) return v.dump();
  const double d = v.get<double>();
  // An integral double below 1e15 loses its decimal point, so 1500.0 prints as "1500", while 12.5
  // keeps its JSON text "12.5".
  if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
  return v.dump();
}

// Base-10 integer prefix of a text (leading blanks, optional sign, digits), as a form
// field is read; nullopt when there are no digits.
std::optional<long long> integerPrefix(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long value = 0;
  size_t digits = 0;
  // At most 18 digits are read, which keeps value inside long long; further digits are ignored, so
  // twenty nines read as eighteen nines.
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && digits < 18) {
    value = value * 10 + (s[i++] - '0');
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return negative ? -value : value;
}

std::string stringOr(const Json& obj, const char* name, const std::string& fallback) {
  auto it = obj.find(name);
  // Only a string member counts; a number or null under the name gives the fallback.
  return (it != obj.end() && it->is_string()) ? it->get<std::string>() : fallback;
}

}  // namespace

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\n\r\f\v");
  if (first == std::string::npos) return "";
  // The blanks are the six C whitespace characters; an all-blank text gives "" because
  // find_first_not_of returns npos.
  return s.substr(first, s.find_last_not_of(" \t\n\r\f\v") - first + 1);
}

std::string checkLanguage(const StoredText& stored) {
  // The match is exact and case-sensitive, so "EN" or " en" falls back to the default.
  return stored && oneOf(LANGUAGE_CODES, *stored) ? *stored : std::string(DEFAULT_LANG);
}

std::string checkHouseSystem(const StoredText& stored) {
  return stored && oneOf(HOUSE_SYSTEMS, *stored) ? *stored : std::string(DEFAULT_HOUSE_SYSTEM);
}

std::string checkText(const StoredText& stored, const std::string& fallback) {
  // An empty stored text counts as absent, but a text made only of blanks is kept.
  return stored && !stored->empty() ? *stored : fallback;
}

Json checkTaxConfig(const StoredText& stored) {
  Json tax = {{"enabled", false},
              {"mode", "exclusive"},
              {"components", Json::array()},
              {"taxNumber", ""},
              {"businessAddress", ""}};
  const Json v = parsed(stored);
  if (!v.is_object()) return tax;  // unreadable: every tax default stays
  // Any truthy value turns the flag on: 1 or "yes" give true, while 0 or "" give false.
  tax["enabled"] = v.contains("enabled") && truthy(v["enabled"]);
  tax["mode"] = stringOr(v, "mode", "") == "inclusive" ? "inclusive" : "exclusive";
  // Each rate as the settings edit it: an object with a text label, a number from 0 to 100
  // and a compound flag; anything else in the list is dropped, so a damaged value never
  // reaches the form (or blocks the next save).
  if (v.contains("components") && v["components"].is_array())
    for (const Json& c : v["components"]) {
      if (!c.is_object()) continue;
      const Json rate = c.value("rate", Json(0));
      // A missing, non-numeric or infinite rate becomes 0, and the rest is clamped: 150 gives 100,
      // -5 gives 0.
      const double r = rate.is_number() && std::isfinite(rate.get<double>()) ? rate.get<double>() : 0;
      tax["components"].push_back({{"label", stringOr(c, "label", "")},
                                   {"rate", std::clamp(r, 0.0, 100.0)},
                                   {"compound", c.contains("compound") && truthy(c["compound"])}});
    }
  tax["taxNumber"] = stringOr(v, "taxNumber", "");
  tax["businessAddress"] = stringOr(v, "businessAddress", "");
  return tax;
}

Json checkMonthlyTarget(const StoredText& stored) {
  Json target = {{"amount", ""}, {"currency", "$"}};
  const Json v = parsed(stored);
  if (!v.is_object()) return target;
  if (auto a = v.find("amount"); a != v.end()) {
    // A numeric amount becomes the text the field shows (2000.0 gives "2000"), a string is kept as
    // it is, and any other kind leaves "".
    if (a->is_number())
      target["amount"] = numberText(*a);
    else if (a->is_string())
      target["amount"] = *a;
  }
  const std::string currency = stringOr(v, "currency", "");
  if (!currency.empty()) target["currency"] = currency;
  return target;
}

Json checkAspectOrbs(const StoredText& stored, const Json& defaults) {
  Json orbs = defaults;
  const Json v = parsed(stored);
  if (!v.is_object()) return orbs;
  // A stored entry replaces the default entry of its aspect whole; only known aspects.
  for (auto& [key, entry] : orbs.items())
    if (auto s = v.find(key); s != v.end() && s->is_object()) entry = *s;
  return orbs;
}

Json checkDismissedOps(const StoredText& stored) {
  const Json v = parsed(stored);
  return v.is_object() ? v : Json::object();
}

Json checkedPreferences(const std::map<std::string, std::string>& stored, const Json& aspectDefaults) {
  auto get = [&](std::string_view key) -> StoredText {
    auto it = stored.find(std::string(key));
    return it == stored.end() ? StoredText{} : StoredText{it->second};
  };
  Json out;
  out[std::string(PREF_LANG)] = checkLanguage(get(PREF_LANG));
  out[std::string(PREF_GEMINI_MODEL)] = checkText(get(PREF_GEMINI_MODEL), std::string(DEFAULT_GEMINI_MODEL));
  out[std::string(PREF_ASTROLOGER_NAME)] = checkText(get(PREF_ASTROLOGER_NAME), "");
  out[std::string(PREF_TAX_CONFIG)] = checkTaxConfig(get(PREF_TAX_CONFIG));
  out[std::string(PREF_MONTHLY_TARGET)] = checkMonthlyTarget(get(PREF_MONTHLY_TARGET));
  out[std::string(PREF_HOUSE_SYSTEM)] = checkHouseSystem(get(PREF_HOUSE_SYSTEM));
  out[std::string(PREF_ASPECT_ORBS)] = checkAspectOrbs(get(PREF_ASPECT_ORBS), aspectDefaults);
  out[std::string(PREF_DISMISSED_OPS)] = checkDismissedOps(get(PREF_DISMISSED_OPS));
  return out;
}

std::string preferenceTextToStore(const std::string& key, const Json& value) {
  // Text keys are stored as given apart from trimming. Language and house system are not trimmed,
  // so their load-time checks still refuse a padded value such as " en".
  const bool textKey = key == PREF_LANG || key == PREF_HOUSE_SYSTEM || key == PREF_ASTROLOGER_NAME ||
                       key == PREF_GEMINI_MODEL || key == PREF_GEMINI_API_KEY;
  const bool jsonKey =
      key == PREF_TAX_CONFIG || key == PREF_MONTHLY_TARGET || key == PREF_ASPECT_ORBS || key == PREF_DISMISSED_OPS;
  if (!textKey && !jsonKey) throw std::invalid_argument("unknown preference '" + key + "'");
  if (textKey) {
    if (!value.is_string()) throw std::invalid_argument("preference '" + key + "' takes a text value");
    const std::string text = value.get<std::string>();
    return (key == PREF_LANG || key == PREF_HOUSE_SYSTEM) ? text : trimmed(text);
  }
  if (!value.is_object()) throw std::invalid_argument("preference '" + key + "' takes a JSON object");

  // Works on a copy. Only the tax and target keys are altered; aspect orbs and dismissed ops are
  // stored exactly as sent.
  Json v = value;
  if (key == PREF_TAX_CONFIG) {
    // A rate outside 0..100 or not a number is a typing slip; it is never stored.
    if (v.contains("components") && v["components"].is_array())
      for (const Json& c : v["components"]) {
        // A component that is not an object has no rate, so it fails the check too.
        const Json rate = c.is_object() ? c.value("rate", Json(0)) : Json();
        if (!rate.is_number() || !std::isfinite(rate.get<double>()) || rate.get<double>() < 0 ||
            rate.get<double>() > 100)
          throw std::invalid_argument("A tax rate must be a number from 0 to 100.");
      }
    // The line limit is checked on the untrimmed address, before the trimming below.
    if (base::lineCount(stringOr(v, "businessAddress", "")) > base::MAX_ADDRESS_LINES)
      throw std::invalid_argument("The business address may have at most " + std::to_string(base::MAX_ADDRESS_LINES) +
                                  " lines.");
    for (const char* field : {"taxNumber", "businessAddress"}) {
      const std::string t = trimmed(stringOr(v, field, ""));
      if (t.empty())
        v.erase(field);
      else
        v[field] = t;
    }
  } else if (key == PREF_MONTHLY_TARGET) {
    long long amount = 0;
    const Json a = v.value("amount", Json());
    if (a.is_number())
      amount = static_cast<long long>(std::trunc(a.get<double>()));
    else if (a.is_string())
      amount = integerPrefix(a.get<std::string>()).value_or(0);
    v["amount"] = amount;
    // The currency is only given a default here, never trimmed; a stored empty string stays and
    // reads back as "$" through checkMonthlyTarget.
    if (!v.contains("currency") || !v["currency"].is_string()) v["currency"] = "$";
  }
  return v.dump();
}

}  // namespace orbisk::store
