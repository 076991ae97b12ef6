// The preferences file: `<configDir>/preferences.json`, one JSON object mapping each
// "orbisk-" key to its stored text. Rewritten whole and atomically on every change.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace orbisk::store {

class PreferencesFile {
 public:
  explicit PreferencesFile(std::string configDir);

  // Stored texts by key, read from the file once. A file that is not a JSON object is
  // moved aside as preferences.json.broken-<time> (nothing is lost) and every key reads
  // as absent; one holding a value that is not a text is moved aside the same way and
  // rewritten with its texts.
  std::map<std::string, std::string> load();
  void set(const std::string& key, const std::string& text);
  void erase(const std::string& key);

  std::string path() const { return configDir_ + "/preferences.json"; }

 private:
  void loadLocked();
  void keepAsideLocked(const std::string& why);
  void saveLocked();

  std::string configDir_;
  std::mutex mutex_;
  std::optional<std::map<std::string, std::string>> values_;
};

}  // namespace orbisk::store
