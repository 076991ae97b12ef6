/*
 * Stores the access key in the Secret Service keyring when one answers, and otherwise in a file of
 * its own under the config folder. keyringAvailable() asks the keyring once and caches the answer
 * in probed_, and read() and write() both check it first. read() tries the keyring entry, then the
 * file, then the caller's plain preference, taking the first one that is not empty. write()
 * removes the file copy once the keyring has taken the key; otherwise it writes the file
 * atomically with mode 0600, or deletes it when the key is empty.
 */
#include "store/access_key.h"

#include <libsecret/secret.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "store/atomic_file.h"
#include "store/diagnostic_log.h"
#include "store/store_error.h"

namespace orbisk::store {

namespace {

// One string attribute, "entry", and the entry with a null name ends the list; lookup, store and
// clear all match on entry = ACCESS_KEY_ENTRY.
const SecretSchema* keySchema() {
  static const SecretSchema schema = {
      "org.orbisk.Orbisk.AccessKey",
      SECRET_SCHEMA_NONE,
      {{"entry", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

// Without a session bus there is nobody to ask, and trying would start D-Bus's
// X11 auto-launch; skip straight to the file.
bool sessionBusExists() {
  // An address in the environment is enough; otherwise the session bus socket at
  // $XDG_RUNTIME_DIR/bus must exist.
  if (const char* addr = std::getenv("DBUS_SESSION_BUS_ADDRESS"); addr && *addr) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  return runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0;
}

// The error text of the keyring (never holds the key itself).
void logKeyringError(GError* error) {
  if (!error) return;
  logDiagnostic("Keyring error:", error->message);
  g_error_free(error);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::stringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

}  // namespace

std::string maskAccessKey(const std::string& key) {
  if (key.empty()) return "";
  if (key.size() <= 8) return "••••";
  return "••••" + key.substr(key.size() - 4);
}

AccessKeyStore::AccessKeyStore(std::string configDir, bool useKeyring)
    : configDir_(std::move(configDir)), useKeyring_(useKeyring) {}

bool AccessKeyStore::keyringAvailable() {
  // probed_ is set to 0 before asking, so a failed probe is remembered too, and the D-Bus round
  // trip happens at most once for each store.
  if (probed_ >= 0) return probed_ == 1;
  probed_ = 0;
  if (!useKeyring_ || !sessionBusExists()) return false;
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (service) {
    probed_ = 1;
    g_object_unref(service);
  } else if (error) {
    g_error_free(error);  // no keyring is the usual case on a headless machine, not an error
  }
  return probed_ == 1;
}

std::string AccessKeyStore::read(const std::string& plainPreference) {
  if (keyringAvailable()) {
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(keySchema(), nullptr, &error, "entry", ACCESS_KEY_ENTRY, nullptr);
    logKeyringError(error);
    if (secret) {
      std::string key(secret);
      secret_password_free(secret);
      // An empty keyring entry falls through to the file, as if there were no entry.
      if (!key.empty()) return key;
    }
  }
  if (std::string key = readFile(keyFilePath()); !key.empty()) return key;
  return plainPreference;
}

void AccessKeyStore::write(const std::string& key) {
  if (keyringAvailable()) {
    GError* error = nullptr;
    gboolean ok;
    // Clearing counts as done when it removed something or reported no error, for example when
    // there was no entry to remove.
    if (key.empty())
      ok = secret_password_clear_sync(keySchema(), nullptr, &error, "entry", ACCESS_KEY_ENTRY, nullptr) || !error;
    else
      ok = secret_password_store_sync(keySchema(), SECRET_COLLECTION_DEFAULT, ACCESS_KEY_ENTRY, key.c_str(), nullptr,
                                      &error, "entry", ACCESS_KEY_ENTRY, nullptr);
    logKeyringError(error);
    if (ok) {
      ::unlink(keyFilePath().c_str());  // the keyring holds it now: no copy in a file
      return;
    }
  }
  // Reached when the keyring is off or refused the change.
  makePrivateFolders(configDir_);
  if (key.empty()) {
    ::unlink(keyFilePath().c_str());
    return;
  }
  writeFileAtomically(keyFilePath(), key, 0600);
}

}  // namespace orbisk::store
