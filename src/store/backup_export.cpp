#include <cstdint>
#include <string>

#include "store/backup.h"
#include "store/backup_columns.h"
#include "store/backup_values.h"
#include "store/database.h"

namespace orbisk::store {

namespace {

using Ordered = nlohmann::ordered_json;

std::string selectOf(const char* table, const std::vector<BackupColumn>& columns) {
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i) sql += ", ";
    sql += columns[i].name;
  }
  return sql + " FROM " + table;
}

Ordered valueOf(const Json& value, ColumnKind kind) {
  if (value.is_null()) return nullptr;
  switch (kind) {
    case ColumnKind::Date:
      return isoOfDate(value.get<std::string>());
    case ColumnKind::Timestamp:
      return isoOfTimestamp(value.get<std::string>());
    case ColumnKind::Time:
      return value.get<std::string>().substr(0, 8);
    default:
      // Texts and numbers directly: a dump and parse of every cell doubled the export's time.
      if (value.is_string()) return value.get_ref<const std::string&>();
      if (value.is_boolean()) return value.get<bool>();
      if (value.is_number_unsigned()) return value.get<std::uint64_t>();
      if (value.is_number_integer()) return value.get<std::int64_t>();
      if (value.is_number_float()) return value.get<double>();
      return Ordered::parse(value.dump());
  }
}

// The rows in the order the database gives them, each with its columns in table order.
Ordered rowsOf(Database& db, const char* table, const std::vector<BackupColumn>& columns) {
  Ordered rows = Ordered::array();
  for (const Json& row : db.query(selectOf(table, columns))) {
    Ordered out = Ordered::object();
    for (const BackupColumn& c : columns) {
      const std::string name(c.name);
      out[name] = valueOf(row.contains(name) ? row[name] : Json(nullptr), c.kind);
    }
    rows.push_back(std::move(out));
  }
  return rows;
}

}  // namespace

BackupFile exportBackup(Database& db, std::int64_t nowMs) {
  Ordered doc = Ordered::object();
  const std::string exportedAt = isoOfMillis(nowMs);
  doc["exportedAt"] = exportedAt;
  doc["version"] = "1.1";
  doc["clients"] = rowsOf(db, "clients", clientColumns());
  doc["sessions"] = rowsOf(db, "sessions", sessionColumns());
  doc["alerts"] = rowsOf(db, "transit_alerts", alertColumns());
  doc["packages"] = rowsOf(db, "packages", packageColumns());
  return BackupFile{doc.dump(2), "orbisk-backup-" + exportedAt.substr(0, 10) + ".json"};
}

}  // namespace orbisk::store
