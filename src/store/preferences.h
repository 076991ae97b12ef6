// The user's preferences as the program uses them: the file of stored texts, the
// load-time checks, and the access key in its own store.
#pragma once

#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "store/access_key.h"
#include "store/preferences_file.h"

namespace orbisk::store {

using Json = nlohmann::json;

class Preferences {
 public:
  // `aspectDefaults`: the chart engine's default orb settings (aspect key → {orb, enabled}).
  Preferences(std::string configDir, Json aspectDefaults, bool useKeyring);

  // The nine keys after their checks. The access key appears only as
  // {"set": bool, "masked": text}; "keyring": {"available": bool} tells the settings
  // panel whether the keyring holds it or a file does.
  Json loadForPage();

  // Writes one key. The access key goes to its own store and leaves no plain copy in
  // the preferences file; its masked form (what the settings field shows) changes nothing. Throws std::invalid_argument
  // (unknown key, wrong value kind) or StoreError (cannot write).
  void set(const std::string& key, const Json& value);

  // The full access key, for the model client only. Never hand it to the page or a log.
  std::string accessKey();
  bool keyringAvailable();

  const PreferencesFile& file() const { return file_; }

 private:
  PreferencesFile file_;
  Json aspectDefaults_;
  std::mutex keyMutex_;
  AccessKeyStore keys_;
};

}  // namespace orbisk::store
