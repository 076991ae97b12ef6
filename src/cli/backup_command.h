// `orbisk backup --out FILE.json` and `orbisk restore FILE.json [--yes]`: the practice's
// backup file from the command line, for scheduled backups and scripts.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"

namespace orbisk::cli {

// Writes the backup document to FILE (atomically). Exit 0, or 1 saying why.
int runBackup(const std::vector<std::string>& args);

// Checks the file, asks on the terminal unless --yes (and refuses without a terminal),
// then replaces the practice in one transaction. A refused file changes nothing: exit 1.
int runRestore(const std::vector<std::string>& args);

}  // namespace orbisk::cli
