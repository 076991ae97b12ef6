// The generative model's access key: kept in the desktop keyring (Secret Service) under
// "orbisk-gemini-api-key"; where no keyring answers, in a 0600 file of its own in the
// config folder. Never logged; the page only ever sees maskAccessKey().
#pragma once

#include <string>

namespace orbisk::store {

inline constexpr const char* ACCESS_KEY_ENTRY = "orbisk-gemini-api-key";

// "••••" followed by the last four characters; keys of eight characters or fewer show
// no character at all; an empty key gives "".
std::string maskAccessKey(const std::string& key);

class AccessKeyStore {
 public:
  // `useKeyring` false skips the keyring entirely (tests, headless runs).
  AccessKeyStore(std::string configDir, bool useKeyring);

  // Whether a Secret Service answers. Asks once and remembers; may take a moment.
  bool keyringAvailable();
  // The keyring entry, else the key file, else `plainPreference` (keys stored by older
  // versions as a plain preference).
  std::string read(const std::string& plainPreference);
  // Stores the key (an empty key removes it). Throws StoreError when nothing could
  // store it.
  void write(const std::string& key);

  std::string keyFilePath() const { return configDir_ + "/gemini-api-key"; }

 private:
  std::string configDir_;
  bool useKeyring_;
  int probed_ = -1;  // -1 not asked yet, else 0/1
};

}  // namespace orbisk::store
