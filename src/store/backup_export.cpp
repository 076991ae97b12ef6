// Export: the document is written as text straight from the rows the database gives,
// byte for byte what a two-space indented dump of the JSON document gives, without
// building that document (it took several times the file's size in memory).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "store/backup.h"
#include "store/backup_columns.h"
#include "store/backup_values.h"
#include "store/database.h"
#include "store/pg_link.h"

namespace orbisk::store {

namespace {

std::string selectOf(const char* table, const std::vector<BackupColumn>& columns) {
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i) sql += ", ";
    sql += columns[i].name;
  }
  return sql + " FROM " + table;
}

// One cell in the file's form. Floating values take the JSON library's shortest form,
// and what does not read as a number (NaN, Infinity) becomes null, as in a dump.
void appendValue(std::string& out, const RowView& row, int column, ColumnKind kind) {
  if (row.isNull(column)) {
    out += "null";
    return;
  }
  const std::string_view text = row.text(column);
  switch (kind) {
    case ColumnKind::Date: appendJsonString(out, isoOfDate(text)); return;
    case ColumnKind::Timestamp: appendJsonString(out, isoOfTimestamp(text)); return;
    case ColumnKind::Time: appendJsonString(out, text.substr(0, 8)); return;
    case ColumnKind::Integer:
      out += text;  // the server's integer text is already the JSON form
      return;
    case ColumnKind::Boolean: out += text[0] == 't' ? "true" : "false"; return;
    case ColumnKind::Double: {
      const std::string copy(text);
      char* end = nullptr;
      const double value = std::strtod(copy.c_str(), &end);
      if (end && *end == '\0')
        out += Json(value).dump();
      else
        appendJsonString(out, text);
      return;
    }
    case ColumnKind::Text:
    case ColumnKind::Uuid: appendJsonString(out, text); return;
  }
}

// Text handed on to a writer once this much has gathered.
constexpr std::size_t PIECE_BYTES = 4u << 20;

// `"name": [rows]` as the dump indents it: objects at four spaces, members at six. With
// a `sink`, the text gathered so far goes to it whenever a piece is full.
void appendTable(std::string& out, Database& db, const char* member, const char* table,
                 const std::vector<BackupColumn>& columns, const BackupSink* sink) {
  out += ",\n  \"";
  out += member;
  out += "\": [";
  bool any = false;
  db.forEachRow(selectOf(table, columns), Json::array(), [&](const RowView& row) {
    out += any ? ",\n    {" : "\n    {";
    any = true;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      out += i ? ",\n      \"" : "\n      \"";
      out += columns[i].name;
      out += "\": ";
      appendValue(out, row, static_cast<int>(i), columns[i].kind);
    }
    out += "\n    }";
    if (sink && out.size() >= PIECE_BYTES) {
      (*sink)(out);
      out.clear();
    }
  });
  out += any ? "\n  ]" : "]";
}

// The whole document into `text`, or through `sink` a piece at a time; returns the
// file's name.
std::string writeBackup(Database& db, std::int64_t nowMs, std::string& text, const BackupSink* sink) {
  const std::string exportedAt = isoOfMillis(nowMs);
  text = "{\n  \"exportedAt\": ";
  appendJsonString(text, exportedAt);
  text += ",\n  \"version\": \"1.1\"";
  // One snapshot: the four tables as they were at one moment, whatever is written meanwhile.
  db.transaction([&] {
    db.query("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    appendTable(text, db, "clients", "clients", clientColumns(), sink);
    appendTable(text, db, "sessions", "sessions", sessionColumns(), sink);
    appendTable(text, db, "alerts", "transit_alerts", alertColumns(), sink);
    appendTable(text, db, "packages", "packages", packageColumns(), sink);
  });
  text += "\n}";
  if (sink) {
    (*sink)(text);
    text.clear();
  }
  return "orbisk-backup-" + exportedAt.substr(0, 10) + ".json";
}

}  // namespace

BackupFile exportBackup(Database& db, std::int64_t nowMs) {
  BackupFile file;
  file.fileName = writeBackup(db, nowMs, file.text, nullptr);
  return file;
}

std::string exportBackup(Database& db, std::int64_t nowMs, const BackupSink& sink) {
  std::string piece;
  return writeBackup(db, nowMs, piece, &sink);
}

}  // namespace orbisk::store
