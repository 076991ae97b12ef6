// The planned focus of the next session, as the sessions that have one wrote it (the
// outreach pipeline's follow-up rows).
#pragma once

#include <string>
#include <unordered_map>

namespace orbisk::store {

class Database;

// Session id → its planned focus, for every session whose focus is not blank; read as the
// rows are held, without JSON between (at 10,000 clients that took most of the time).
std::unordered_map<std::string, std::string> plannedFocusBySession(Database& db);

}  // namespace orbisk::store
