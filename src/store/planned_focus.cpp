/*
 * Builds the session-to-focus map from one query, reading the cells in place. The btrim(...) <> ''
 * test also leaves out NULL focuses, since the comparison is then not true.
 */
#include "store/planned_focus.h"

#include "store/database.h"
#include "store/pg_link.h"

namespace orbisk::store {

std::unordered_map<std::string, std::string> plannedFocusBySession(Database& db) {
  std::unordered_map<std::string, std::string> focus;
  db.forEachRow("SELECT id::text AS id, next_session_focus FROM sessions WHERE btrim(next_session_focus) <> ''",
                Json::array(), [&](const RowView& row) { focus.emplace(row.text(0), row.text(1)); });
  return focus;
}

}  // namespace orbisk::store
