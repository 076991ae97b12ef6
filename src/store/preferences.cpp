/*
 * Joins the preference file with the access-key store. Reads run the stored texts through the
 * load-time checks, and writes go through preferenceTextToStore first. Only the access key is
 * routed to keys_, and every call on keys_ is made under keyMutex_. keys_.read is given the file's
 * plain copy of the key, or "" when there is none.
 */
#include "store/preferences.h"

#include "store/preference_checks.h"
#include "store/preference_keys.h"

namespace orbisk::store {

Preferences::Preferences(std::string configDir, Json aspectDefaults, bool useKeyring)
    : file_(configDir), aspectDefaults_(std::move(aspectDefaults)), keys_(configDir, useKeyring) {}

Json Preferences::loadForPage() {
  const auto stored = file_.load();
  Json out = checkedPreferences(stored, aspectDefaults_);
  auto plain = stored.find(std::string(PREF_GEMINI_API_KEY));
  std::string key;
  bool keyring;
  {
    std::lock_guard lock(keyMutex_);
    key = checkText(keys_.read(plain == stored.end() ? "" : plain->second), "");
    keyring = keys_.keyringAvailable();
  }
  // The page gets only whether a key is set and its masked form, never the key itself.
  out[std::string(PREF_GEMINI_API_KEY)] = {{"set", !key.empty()}, {"masked", maskAccessKey(key)}};
  out["keyring"] = {{"available", keyring}};
  return out;
}

void Preferences::set(const std::string& key, const Json& value) {
  const std::string text = preferenceTextToStore(key, value);
  if (key == PREF_GEMINI_API_KEY) {
    const auto stored = file_.load();
    auto plain = stored.find(key);
    std::lock_guard lock(keyMutex_);
    // The settings field only ever holds the masked form of a saved key; saving the
    // panel untouched sends that back, which must leave the key as it is.
    const std::string current = keys_.read(plain == stored.end() ? "" : plain->second);
    if (!current.empty() && text == maskAccessKey(current)) return;
    keys_.write(text);
    // Once the new key is written to keys_, any plain copy left in the file is erased.
    file_.erase(key);
    return;
  }
  file_.set(key, text);
}

std::string Preferences::accessKey() {
  const auto stored = file_.load();
  auto plain = stored.find(std::string(PREF_GEMINI_API_KEY));
  std::lock_guard lock(keyMutex_);
  return keys_.read(plain == stored.end() ? "" : plain->second);
}

bool Preferences::keyringAvailable() {
  std::lock_guard lock(keyMutex_);
  return keys_.keyringAvailable();
}

}  // namespace orbisk::store
