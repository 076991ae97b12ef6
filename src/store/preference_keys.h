// The nine stored preferences: their keys and the values the checks accept.
#pragma once

#include <array>
#include <string_view>

namespace orbisk::store {

// These texts are both the keys under which values are stored and the property names in the
// checked preferences the page receives.
inline constexpr std::string_view PREF_LANG = "orbisk-lang";
inline constexpr std::string_view PREF_ASTROLOGER_NAME = "orbisk-astrologer-name";
inline constexpr std::string_view PREF_GEMINI_MODEL = "orbisk-gemini-model";
// checkedPreferences leaves this key out; Preferences reads it through its own key store and
// reports only whether it is set and its masked form.
inline constexpr std::string_view PREF_GEMINI_API_KEY = "orbisk-gemini-api-key";
inline constexpr std::string_view PREF_TAX_CONFIG = "orbisk-tax-config";
inline constexpr std::string_view PREF_MONTHLY_TARGET = "orbisk-monthly-target";
inline constexpr std::string_view PREF_HOUSE_SYSTEM = "orbisk-house-system";
inline constexpr std::string_view PREF_ASPECT_ORBS = "orbisk-aspect-orbs";
inline constexpr std::string_view PREF_DISMISSED_OPS = "orbisk-dismissed-ops";

// In the order the start-up read goes through them.
inline constexpr std::array<std::string_view, 9> PREFERENCE_KEYS = {
    PREF_LANG,           PREF_GEMINI_API_KEY, PREF_GEMINI_MODEL, PREF_ASTROLOGER_NAME, PREF_TAX_CONFIG,
    PREF_MONTHLY_TARGET, PREF_HOUSE_SYSTEM,   PREF_ASPECT_ORBS,  PREF_DISMISSED_OPS};

// checkLanguage compares against this list at load time. Writes are not checked against it, so an
// unlisted code is stored but reads back as DEFAULT_LANG.
inline constexpr std::array<std::string_view, 13> LANGUAGE_CODES = {"en", "tr", "de", "es", "fr", "pt", "ru",
                                                                    "th", "zh", "hi", "ja", "it", "id"};

inline constexpr std::array<std::string_view, 6> HOUSE_SYSTEMS = {"placidus", "whole-sign", "equal",
                                                                  "porphyry", "koch",       "regiomontanus"};

// Each default is what its check returns for an absent value, or for an unlisted or empty one.
inline constexpr std::string_view DEFAULT_LANG = "en";
inline constexpr std::string_view DEFAULT_GEMINI_MODEL = "gemini-2.5-flash";
inline constexpr std::string_view DEFAULT_HOUSE_SYSTEM = "placidus";

}  // namespace orbisk::store
