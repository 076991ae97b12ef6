#include "store/preferences_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "store/atomic_file.h"
#include "store/diagnostic_log.h"

namespace orbisk::store {

PreferencesFile::PreferencesFile(std::string configDir) : configDir_(std::move(configDir)) {}

void PreferencesFile::keepAsideLocked(const std::string& why) {
  const std::string aside = path() + ".broken-" + timestampForName();
  std::rename(path().c_str(), aside.c_str());
  logDiagnostic(why, "kept aside as " + aside + "; using defaults");
}

void PreferencesFile::loadLocked() {
  values_.emplace();
  std::ifstream in(path(), std::ios::binary);
  if (!in) return;  // no file yet: every key absent
  std::stringstream buf;
  buf << in.rdbuf();
  const nlohmann::json doc = nlohmann::json::parse(buf.str(), nullptr, false);
  if (!doc.is_object()) {
    keepAsideLocked("Preferences unreadable:");
    return;
  }
  bool wrongShape = false;
  for (const auto& [key, value] : doc.items()) {
    if (value.is_string())
      (*values_)[key] = value.get<std::string>();
    else
      wrongShape = true;
  }
  if (wrongShape) {
    // Every value is a text. One that is not would be dropped by the next write: the
    // file as it was goes aside first, and the texts are written back at once.
    keepAsideLocked("Preferences of the wrong shape:");
    saveLocked();
  }
}

void PreferencesFile::saveLocked() {
  makePrivateFolders(configDir_);
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, text] : *values_) doc[key] = text;
  writeFileAtomically(path(), doc.dump(2) + "\n", 0600);
}

std::map<std::string, std::string> PreferencesFile::load() {
  std::lock_guard lock(mutex_);
  if (!values_) loadLocked();  // read once: every change after that goes through us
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
