// Load-time checks of the stored preferences (pure functions). A value that fails its
// check is ignored and the key's default is used instead; nothing here ever throws on
// stored data. Also the normalisation applied when a value is written.
#pragma once

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace orbisk::store {

using Json = nlohmann::json;
using StoredText = std::optional<std::string>;  // nullopt: the key is absent

std::string checkLanguage(const StoredText& stored);
std::string checkHouseSystem(const StoredText& stored);
// Access key, model, astrologer name: the stored text when not empty, else `fallback`.
std::string checkText(const StoredText& stored, const std::string& fallback);
// {enabled, mode, components, taxNumber, businessAddress}
Json checkTaxConfig(const StoredText& stored);
// {amount: the field's text ("" when none stored), currency}
Json checkMonthlyTarget(const StoredText& stored);
// The stored entries laid over `defaults` aspect by aspect.
Json checkAspectOrbs(const StoredText& stored, const Json& defaults);
Json checkDismissedOps(const StoredText& stored);

// Every key after its check, by key name. The access key is left out: it is a secret and
// has its own store.
Json checkedPreferences(const std::map<std::string, std::string>& stored, const Json& aspectDefaults);

// The text to store when `key` is set to `value`: text keys take a string (the name,
// model and key trimmed), JSON keys an object (tax number and address trimmed and
// dropped when empty; the target amount read as a base-10 integer, 0 when it is none).
// Throws std::invalid_argument for an unknown key or a value of the wrong kind.
std::string preferenceTextToStore(const std::string& key, const Json& value);

std::string trimmed(const std::string& s);

}  // namespace orbisk::store
