#include "api/commands.h"

#include "api/app.h"

namespace orbisk::api {

struct Services::State {
  AppOptions options;
};

void Services::start(const AppOptions& options) {
  state = std::make_shared<State>();
  state->options = options;
}

Services::~Services() = default;

void registerAppCommands(CommandTable& table, Services&) {
  table.add("appInfo", [](const Json&) { return Json{{"name", "Orbisk"}, {"version", "0.2.0"}}; });
}

void registerAllCommands(CommandTable& table, Services& services) {
  registerAppCommands(table, services);
}

}  // namespace orbisk::api
