// The services one run owns, and the registration of every subsystem's commands.
// Each subsystem's commands live in a <subsystem>_commands.cpp beside this file.
#pragma once

#include <memory>

#include "api/command_table.h"

namespace orbisk::api {

struct AppOptions;

struct Services {
  // Opens what the run needs (database, preferences) without blocking on the database.
  void start(const AppOptions& options);
  ~Services();

  struct State;
  std::shared_ptr<State> state;
};

void registerAppCommands(CommandTable& table, Services& services);
void registerAllCommands(CommandTable& table, Services& services);

}  // namespace orbisk::api
