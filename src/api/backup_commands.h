// exportBackup, restoreBackup, loadSampleData, buildCsv: the whole practice in and out;
// with them the explorer's commands (explorer_commands.h).
#pragma once

#include "api/commands.h"

namespace orbisk::api {

void registerBackupCommands(CommandTable& table, Services& services);

}  // namespace orbisk::api
