// Fixed tables the settings panel shows: the aspect rows of the orb editor.
#include "api/commands.h"
#include "chart/aspects.h"

namespace orbisk::api {

void registerSettingsCommands(CommandTable& table, Services&) {
  table.add("aspectDefs", [](const Json&) {
    Json rows = Json::array();
    for (const auto& def : chart::ASPECT_DEFS) {
      rows.push_back({{"key", def.key},
                      {"deg", def.deg},
                      {"orb", def.orb},
                      {"color", def.color},
                      {"major", def.major},
                      {"symbol", def.symbol}});
    }
    return rows;
  });
}

}  // namespace orbisk::api
