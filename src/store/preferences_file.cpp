#include "store/preferences_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "store/atomic_file.h"
#include "store/diagnostic_log.h"

namespace orbisk::store {

PreferencesFile::PreferencesFile(std::string configDir) : configDir_(std::move(configDir)) {}

void PreferencesFile::loadLocked() {
  values_.emplace();
  std::ifstream in(path(), std::ios::binary);
  if (!in) return;  // no file yet: every key absent
  std::stringstream buf;
  buf << in.rdbuf();
  const nlohmann::json doc = nlohmann::json::parse(buf.str(), nullptr, false);
  if (!doc.is_object()) {
    const std::string aside = path() + ".broken-" + timestampForName();
    std::rename(path().c_str(), aside.c_str());
    logDiagnostic("Preferences unreadable:", "kept aside as " + aside + "; using defaults");
    return;
  }
  for (const auto& [key, value] : doc.items())
    if (value.is_string()) (*values_)[key] = value.get<std::string>();
}

void PreferencesFile::saveLocked() {
  makePrivateFolders(configDir_);
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, text] : *values_) doc[key] = text;
  writeFileAtomically(path(), doc.dump(2) + "\n", 0600);
}

std::map<std::string, std::string> PreferencesFile::load() {
  std::lock_guard lock(mutex_);
  loadLocked();
  return *values_;
}

void PreferencesFile::set(const std::string& key, const std::string& text) {
  std::lock_guard lock(mutex_);
  if (!values_) loadLocked();
  (*values_)[key] = text;
  saveLocked();
}

void PreferencesFile::erase(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (!values_) loadLocked();
  if (values_->erase(key)) saveLocked();
}

}  // namespace orbisk::store
