// explorerRows, referralReport: the explorer's tables and the referrals report. The
// explorer's index of the whole practice is kept between calls and made again when the
// practice or the language changes, so each keystroke costs only the search.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "api/commands.h"
#include "workspace/explorer.h"

namespace orbisk::api {

// The index of the practice as it is now, in a language.
using ExplorerIndexSource = std::function<std::shared_ptr<const workspace::ExplorerIndex>(const std::string& language)>;

// Registers the commands; returns their index source, for buildCsv to share.
ExplorerIndexSource registerExplorerCommands(CommandTable& table, Services& services);

}  // namespace orbisk::api
