// Restore: every row is checked and put into the form the database parses before
// anything is touched; then the wipe and the inserts run as one transaction.
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "chart/birth_dates.h"
#include "store/backup.h"
#include "store/backup_values.h"
#include "store/database.h"

namespace orbisk::store {

namespace {

// Rows per insert statement: large enough that a big practice goes in a few hundred
// statements, small enough that one statement's text stays a few megabytes.
constexpr std::size_t ROWS_PER_INSERT = 2000;

// Reads one row object of the file, naming the row in every refusal.
class RowReader {
 public:
  RowReader(const Json& row, const char* table, std::size_t index) : row_(row) {
    where_ = std::string(table) + " row " + std::to_string(index + 1);
    if (!row.is_object()) refuse("is not an object");
    const auto id = row.find("id");
    if (id != row.end() && id->is_string()) where_ += " (id " + id->get<std::string>() + ")";
  }

  [[noreturn]] void refuse(const std::string& why) const { throw BackupRefusal(where_ + ": " + why); }

  // The member, or null when it is missing.
  const Json& member(const char* name) const {
    static const Json none;
    const auto it = row_.find(name);
    return it == row_.end() ? none : *it;
  }

  Json text(const char* name, bool required = false) const {
    const Json& v = member(name);
    if (v.is_null()) {
      if (required) refuse(std::string("'") + name + "' is missing");
      return nullptr;
    }
    if (!v.is_string()) refuse(std::string("'") + name + "' must be text");
    if (v.get<std::string>().find('\0') != std::string::npos)
      refuse(std::string("'") + name + "' holds the NUL character, which cannot be stored");
    return v;
  }

  Json uuid(const char* name, bool required) const {
    const Json v = text(name, required);
    if (!v.is_null() && !isUuidText(v.get<std::string>())) refuse(std::string("'") + name + "' is not an id");
    return v;
  }

  Json date(const char* name, bool required) const {
    const Json v = text(name, required);
    if (v.is_null()) return v;
    const auto d = parseBackupDate(v.get<std::string>());
    if (!d) refuse(std::string("'") + name + "' is not a date: " + v.get<std::string>());
    return *d;
  }

  Json timestamp(const char* name) const {
    const Json v = text(name);
    if (v.is_null()) return v;
    const auto t = parseBackupTimestamp(v.get<std::string>());
    if (!t) refuse(std::string("'") + name + "' is not a date and time: " + v.get<std::string>());
    return *t;
  }

  // A whole number of the INTEGER columns; `fallback` when missing or null.
  Json integer(const char* name, std::optional<std::int64_t> fallback) const {
    const Json& v = member(name);
    if (v.is_null()) {
      if (!fallback) refuse(std::string("'") + name + "' is missing");
      return *fallback;
    }
    if (!v.is_number() || std::floor(v.get<double>()) != v.get<double>())
      refuse(std::string("'") + name + "' must be a whole number");
    const double n = v.get<double>();
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
      refuse(std::string("'") + name + "' is out of range");
    return static_cast<std::int64_t>(n);
  }

  Json degrees(const char* name, double limit) const {
    const Json& v = member(name);
    if (v.is_null()) return nullptr;
    if (!v.is_number()) refuse(std::string("'") + name + "' must be a number");
    const double d = v.get<double>();
    if (!(d >= -limit && d <= limit))
      refuse(std::string("'") + name + "' must lie between " + std::to_string(static_cast<int>(-limit)) + " and " +
             std::to_string(static_cast<int>(limit)));
    return v;
  }

  // "$" when missing or empty; at most 10 characters, as the column holds.
  Json currency() const {
    const Json v = text("currency");
    if (v.is_null() || v.get<std::string>().empty()) return "$";
    std::size_t chars = 0;
    for (unsigned char c : v.get<std::string>()) chars += (c & 0xC0) != 0x80;
    if (chars > 10) refuse("'currency' is longer than 10 characters");
    return v;
  }

 private:
  const Json& row_;
  std::string where_;
};

void keepUnique(std::set<std::string>& seen, const Json& id, const RowReader& r) {
  if (!seen.insert(id.get<std::string>()).second) r.refuse("the id appears twice in the file");
}

struct CheckedBackup {
  Json clients = Json::array(), packages = Json::array(), sessions = Json::array();
};

Json checkClient(const RowReader& r) {
  Json c = Json::object();
  c["id"] = r.uuid("id", true);
  c["name"] = r.text("name", true);
  c["birth_date"] = r.date("birth_date", true);
  if (!chart::isChartableBirthDate(c["birth_date"].get<std::string>()))
    r.refuse("'birth_date' must lie between " + chart::firstBirthDate() + " and " + chart::lastBirthDate());
  const Json time = r.text("birth_time", true);
  const auto clock = parseBackupTime(time.get<std::string>());
  if (!clock) r.refuse("'birth_time' is not a clock time: " + time.get<std::string>());
  c["birth_time"] = *clock;
  c["birth_place"] = r.text("birth_place", true);
  for (const char* name : {"email", "phone", "referral_source", "timezone", "country", "tags"}) c[name] = r.text(name);
  c["status"] = r.text("status");
  if (!c["status"].is_null() && c["status"] != "active" && c["status"] != "passive")
    r.refuse("'status' must be 'active' or 'passive', not '" + c["status"].get<std::string>() + "'");
  c["created_at"] = r.timestamp("created_at");
  c["latitude"] = r.degrees("latitude", 90);
  c["longitude"] = r.degrees("longitude", 180);
  return c;
}

Json checkPackage(const RowReader& r, const std::set<std::string>& clientIds) {
  Json p = Json::object();
  p["id"] = r.uuid("id", true);
  p["client_id"] = r.uuid("client_id", true);
  if (!clientIds.count(p["client_id"].get<std::string>())) r.refuse("'client_id' names no client in the file");
  p["name"] = r.text("name", true);
  p["total_sessions"] = r.integer("total_sessions", std::nullopt);
  p["price"] = r.integer("price", 0);
  p["currency"] = r.currency();
  p["purchased_at"] = r.date("purchased_at", true);
  p["created_at"] = r.timestamp("created_at");
  return p;
}

Json checkSession(const RowReader& r, const std::set<std::string>& clientIds) {
  Json s = Json::object();
  s["id"] = r.uuid("id", true);
  s["client_id"] = r.uuid("client_id", true);
  if (!clientIds.count(s["client_id"].get<std::string>())) r.refuse("'client_id' names no client in the file");
  s["session_date"] = r.date("session_date", true);
  for (const char* name : {"topic", "notes", "next_session_focus", "summary", "suggestions", "comments",
                           "session_time", "appt_status"})
    s[name] = r.text(name);
  s["fee"] = r.integer("fee", 120);
  s["currency"] = r.currency();
  s["package_id"] = r.uuid("package_id", false);  // no foreign key: may name no package
  s["created_at"] = r.timestamp("created_at");
  return s;
}

// The Part's test of the two required members: missing, null, false, 0 and "" fail.
bool falsy(const Json& doc, const char* name) {
  const auto it = doc.find(name);
  if (it == doc.end() || it->is_null()) return true;
  if (it->is_boolean()) return !it->get<bool>();
  if (it->is_number()) return it->get<double>() == 0;
  if (it->is_string()) return it->get<std::string>().empty();
  return false;
}

CheckedBackup checkBackup(const std::string& text) {
  if (text.size() > MAX_BACKUP_BYTES)
    throw BackupRefusal("the file is larger than " + std::to_string(MAX_BACKUP_BYTES / (1024 * 1024)) + " MB");
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::parse_error& e) {
    throw BackupRefusal(std::string("the file is not valid JSON (") + e.what() + ")");
  }
  if (!doc.is_object() || falsy(doc, "clients") || falsy(doc, "sessions"))
    throw BackupRefusal("the file has no 'clients' or no 'sessions'", true);
  for (const char* name : {"clients", "sessions"})
    if (!doc[name].is_array()) throw BackupRefusal(std::string("'") + name + "' must be a list of rows");
  const auto packages = doc.find("packages");
  if (packages != doc.end() && !packages->is_null() && !packages->is_array())
    throw BackupRefusal("'packages' must be a list of rows");

  CheckedBackup out;
  std::set<std::string> clientIds, packageIds, sessionIds;
  const Json& clients = doc["clients"];
  for (std::size_t i = 0; i < clients.size(); ++i) {
    RowReader r(clients[i], "clients", i);
    Json row = checkClient(r);
    keepUnique(clientIds, row["id"], r);
    out.clients.push_back(std::move(row));
  }
  if (packages != doc.end() && packages->is_array()) {
    for (std::size_t i = 0; i < packages->size(); ++i) {
      RowReader r((*packages)[i], "packages", i);
      Json row = checkPackage(r, clientIds);
      keepUnique(packageIds, row["id"], r);
      out.packages.push_back(std::move(row));
    }
  }
  const Json& sessions = doc["sessions"];
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    RowReader r(sessions[i], "sessions", i);
    Json row = checkSession(r, clientIds);
    keepUnique(sessionIds, row["id"], r);
    out.sessions.push_back(std::move(row));
  }
  return out;
}

// The rows go in as JSON, a few thousand per statement; the columns the statement
// names take the server's parsing of each value.
void insertRows(Database& db, const char* table, const char* columns, const Json& rows) {
  const std::string sql = std::string("INSERT INTO ") + table + " (" + columns + ") SELECT " + columns +
                          " FROM json_populate_recordset(NULL::" + table + ", $1::json)";
  for (std::size_t start = 0; start < rows.size(); start += ROWS_PER_INSERT) {
    Json chunk = Json::array();
    for (std::size_t i = start; i < rows.size() && i < start + ROWS_PER_INSERT; ++i) chunk.push_back(rows[i]);
    db.query(sql, Json::array({chunk.dump()}));
  }
}

}  // namespace

void checkBackupFile(const std::string& text) { checkBackup(text); }

void wipePractice(Database& db) {
  db.query("LOCK TABLE transit_alerts, packages, sessions, clients IN ACCESS EXCLUSIVE MODE");
  db.query("TRUNCATE transit_alerts, packages, sessions, clients");
}

RestoreCounts restoreBackup(Database& db, const std::string& text) {
  const CheckedBackup checked = checkBackup(text);
  db.transaction([&] {
    wipePractice(db);
    insertRows(db, "clients",
               "id, name, birth_date, birth_time, birth_place, email, phone, referral_source, status, created_at, "
               "tags, latitude, longitude, timezone, country",
               checked.clients);
    insertRows(db, "packages", "id, client_id, name, total_sessions, price, currency, purchased_at, created_at",
               checked.packages);
    insertRows(db, "sessions",
               "id, client_id, session_date, topic, notes, next_session_focus, fee, currency, package_id, "
               "appt_status, created_at, summary, suggestions, comments, session_time",
               checked.sessions);
  });
  return RestoreCounts{checked.clients.size(), checked.sessions.size(), checked.packages.size()};
}

}  // namespace orbisk::store
