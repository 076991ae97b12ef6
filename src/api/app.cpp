/*
 * Turns the environment into AppOptions and holds one run's options, services and command table.
 */
#include "api/app.h"

#include <cstdlib>

#include "api/commands.h"

namespace orbisk::api {

namespace {
// An unset or empty variable both fall back.
std::string envOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}
}  // namespace

// The data directory is chosen by precedence: the override, then ORBISK_DATA_DIR, then
// XDG_DATA_HOME/orbisk, then HOME/.local/share/orbisk, with HOME itself defaulting to /tmp.
AppOptions appOptionsFromEnvironment(const std::string& dataDirOverride) {
  const std::string home = envOr("HOME", "/tmp");
  AppOptions o;
  o.dataDir = envOr("XDG_DATA_HOME", home + "/.local/share") + "/orbisk";
  o.dataDir = envOr("ORBISK_DATA_DIR", o.dataDir);
  if (!dataDirOverride.empty()) o.dataDir = dataDirOverride;
  o.configDir = envOr("XDG_CONFIG_HOME", home + "/.config") + "/orbisk";
  o.databaseUrl = envOr("ORBISK_DATABASE_URL", "");
  return o;
}

struct App::Impl {
  AppOptions options;
  CommandTable table;
  Services services;
};

// Services are started before the commands are registered with them, so the table is built over
// running services.
App::App(const AppOptions& options) : impl_(std::make_unique<Impl>()) {
  impl_->options = options;
  impl_->services.start(options);
  registerAllCommands(impl_->table, impl_->services);
}

App::~App() = default;

const CommandTable& App::commands() const { return impl_->table; }
const AppOptions& App::options() const { return impl_->options; }

}  // namespace orbisk::api
