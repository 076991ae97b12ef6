// One run of the core: options from the environment, the services (database,
// preferences, ...) and the command table the faces dispatch into.
#pragma once

#include <memory>
#include <string>

#include "api/command_table.h"

namespace orbisk::api {

struct AppOptions {
  std::string dataDir;      // $ORBISK_DATA_DIR or $XDG_DATA_HOME/orbisk (~/.local/share/orbisk)
  std::string configDir;    // $XDG_CONFIG_HOME/orbisk (~/.config/orbisk)
  std::string databaseUrl;  // $ORBISK_DATABASE_URL: use an existing server instead of the private cluster
};

// Reads the environment; `dataDirOverride` (from --data-dir) wins when not empty.
AppOptions appOptionsFromEnvironment(const std::string& dataDirOverride = "");

class App {
 public:
  // Starts opening the database at once (in the background); commands that need it wait.
  explicit App(const AppOptions& options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  const CommandTable& commands() const;
  const AppOptions& options() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orbisk::api
