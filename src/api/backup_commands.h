// exportBackup, restoreBackup, loadSampleData, buildCsv: the whole practice in and out.
#pragma once

#include "api/commands.h"

namespace orbisk::api {

void registerBackupCommands(CommandTable& table, Services& services);

}  // namespace orbisk::api
