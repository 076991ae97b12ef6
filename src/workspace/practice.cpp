#include "workspace/practice.h"

#include <algorithm>
#include <functional>
#include <future>
#include <cstdlib>
#include <map>
#include <set>

#include "store/database.h"
#include "store/pg_link.h"
#include "workspace/tags.h"

namespace orbisk::workspace {

namespace {

// More notices than this for one table read the whole table instead of row by row.
constexpr std::size_t ROWS_BEFORE_RELOAD = 500;

constexpr const char* SESSION_FACTS_SQL =
    "SELECT id, client_id, session_date, fee, currency, package_id, appt_status, session_time FROM sessions";
constexpr const char* PACKAGE_FACTS_SQL = "SELECT id, client_id, purchased_at, price, currency FROM packages";
constexpr const char* ALERT_PROGRESS_SQL =
    "SELECT COUNT(*) FILTER (WHERE status IN ('contacted', 'booked') OR contacted_at IS NOT NULL) as contacted, "
    "COUNT(*) FILTER (WHERE status = 'booked') as booked FROM transit_alerts";

std::string textOf(const Json& row, const char* column) {
  const auto it = row.find(column);
  return (it != row.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

long long countOf(const Json& row, const char* column) {
  const auto it = row.find(column);
  if (it == row.end()) return 0;
  if (it->is_number()) return it->get<long long>();
  if (it->is_string()) return std::strtoll(it->get<std::string>().c_str(), nullptr, 10);
  return 0;
}

std::optional<long long> integerCell(const store::RowView& row, int column) {
  if (row.isNull(column)) return std::nullopt;
  return std::strtoll(std::string(row.text(column)).c_str(), nullptr, 10);
}

std::optional<std::string> optionalCell(const store::RowView& row, int column) {
  if (row.isNull(column)) return std::nullopt;
  return std::string(row.text(column));
}

// Byte order, as the C collation compares; equal names by id, so the order is stable.
bool sortsBefore(const ClientEntry& a, const ClientEntry& b) {
  const int byName = a.name.compare(b.name);
  return byName != 0 ? byName < 0 : a.id < b.id;
}

// "YYYY-MM-DD..." as numbers; false when it is not a date of a real month and day.
bool parseDate(const std::string& s, int& year, int& month, int& day) {
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (s[i] < '0' || s[i] > '9') return false;
  year = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
  month = (s[5] - '0') * 10 + (s[6] - '0');
  day = (s[8] - '0') * 10 + (s[9] - '0');
  static constexpr int DAYS[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month >= 1 && month <= 12 && day >= 1 && day <= DAYS[month - 1] &&
         !(month == 2 && day == 29 && !(year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)));
}

// Ids as a parameter for "= ANY($1::uuid[])". Only well-formed ids get this far.
std::string idArray(const std::vector<std::string>& ids) {
  std::string out = "{";
  for (const auto& id : ids) {
    if (out.size() > 1) out += ',';
    out += id;
  }
  return out + "}";
}

bool isUuid(std::string_view s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}

RowId idCell(const store::RowView& row, int column) { return rowIdOf(row.text(column)).value_or(RowId{}); }

// How rows are read: on the worker's connection, or on one beside it.
using RowReader = std::function<void(const std::string&, const Json&, const std::function<void(const store::RowView&)>&)>;

RowReader onWorker(store::Database& db) {
  return [&db](const std::string& sql, const Json& params, const std::function<void(const store::RowView&)>& each) {
    db.forEachRow(sql, params, each);
  };
}

RowReader aside(store::Database& db) {
  return [&db](const std::string& sql, const Json& params, const std::function<void(const store::RowView&)>& each) {
    db.forEachRowAside(sql, params, each);
  };
}

void readSessions(const RowReader& read, const std::string& sql, const Json& params,
                  RowTable<RowId, SessionFacts, RowIdHash>& into) {
  read(sql, params, [&](const store::RowView& row) {
    if (row.index() == 0) into.reserve(into.size() + row.count());
    SessionFacts s;
    s.clientId = idCell(row, 1);
    s.sessionDate = std::string(row.text(2));
    s.fee = integerCell(row, 3);
    s.currency = std::string(row.text(4));
    s.fromPackage = !row.isNull(5);
    s.apptStatus = optionalCell(row, 6);
    s.sessionTime = std::string(row.text(7));
    into.insert_or_assign(idCell(row, 0), std::move(s));
  });
}

void readPackages(const RowReader& read, const std::string& sql, const Json& params,
                  RowTable<RowId, PackageFacts, RowIdHash>& into) {
  read(sql, params, [&](const store::RowView& row) {
    PackageFacts p;
    p.clientId = idCell(row, 1);
    p.purchasedAt = std::string(row.text(2));
    p.price = integerCell(row, 3);
    p.currency = std::string(row.text(4));
    into.insert_or_assign(idCell(row, 0), std::move(p));
  });
}

}  // namespace

std::optional<RowId> rowIdOf(std::string_view text) {
  if (!isUuid(text)) return std::nullopt;
  RowId id;
  int nibbles = 0;
  for (char c : text) {
    if (c == '-') continue;
    const std::uint64_t v = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    std::uint64_t& half = nibbles < 16 ? id.hi : id.lo;
    half = half << 4 | v;
    ++nibbles;
  }
  return id;
}

std::string rowIdText(const RowId& id) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) out += '-';
    const std::uint64_t half = i < 16 ? id.hi : id.lo;
    out += digits[(half >> (4 * (15 - i % 16))) & 0xF];
  }
  return out;
}

ClientEntry clientEntryOf(Json row) {
  ClientEntry e;
  e.id = textOf(row, "id");
  e.name = textOf(row, "name");
  e.search = searchTextOf(row);
  const auto tags = row.find("tags");
  if (tags != row.end() && tags->is_string()) e.tags = parseTags(tags->get_ref<const std::string&>());
  e.hasTags = !e.tags.empty();
  int year = 0, month = 0, day = 0;
  if (parseDate(textOf(row, "birth_date"), year, month, day)) {
    e.birthYear = year;
    e.birthMonth = month;
    e.birthDay = day;
  }
  e.row = std::move(row);
  return e;
}

const ClientEntry* PracticeData::client(const std::string& id) const {
  const auto it = clientAt.find(id);
  return it == clientAt.end() ? nullptr : &clients[it->second];
}

ChangedTables changedBetween(const TableVersions& before, const TableVersions& after) {
  return {after.clients != before.clients, after.sessions != before.sessions, after.packages != before.packages,
          after.alerts != before.alerts};
}

Json ChangedTables::toJson() const {
  return {{"clients", clients}, {"sessions", sessions}, {"packages", packages}, {"alerts", alerts}};
}

// The notices of one sync, by table: the ids named, or the whole table.
struct Practice::Notices {
  struct Table {
    std::set<std::string> ids;
    bool whole = false;
    bool any() const { return whole || !ids.empty(); }
    bool reload() const { return whole || ids.size() > ROWS_BEFORE_RELOAD; }
    std::vector<std::string> list() const { return {ids.begin(), ids.end()}; }
  };
  Table clients, sessions, packages;
  bool alerts = false;

  explicit Notices(const std::vector<std::string>& payloads) {
    for (const std::string& p : payloads) {
      const auto space = p.find(' ');
      const std::string table = p.substr(0, space);
      Table* t = table == "clients" ? &clients : table == "sessions" ? &sessions : table == "packages" ? &packages : nullptr;
      if (table == "transit_alerts") alerts = true;
      if (!t) continue;
      const std::string id = space == std::string::npos ? std::string() : p.substr(space + 1);
      if (isUuid(id))
        t->ids.insert(id);
      else
        t->whole = true;
    }
  }
};

Practice::Practice(store::Database& db) : db_(db) {}

ChangedTables Practice::sync() {
  std::lock_guard syncLock(syncMutex_);
  try {
    if (!loaded_) {
      db_.takeChangeNotices();  // what they name is in the full read below
      loadEverything();
      loaded_ = true;
      return {true, true, true, true};
    }
    const store::Database::ChangeNotices received = db_.takeChangeNotices();
    if (!received.complete) {
      loadEverything();
      return {true, true, true, true};
    }
    const Notices notices(received.payloads);
    ChangedTables changed;
    changed.clients = notices.clients.any();
    changed.sessions = notices.sessions.any();
    changed.packages = notices.packages.any();
    changed.alerts = notices.alerts;
    if (notices.clients.reload()) {
      PracticeData fresh;
      loadClients(fresh);
      std::unique_lock lock(dataMutex_);
      data_.clients = std::move(fresh.clients);
      data_.clientAt = std::move(fresh.clientAt);
    } else if (changed.clients) {
      applyClients(notices.clients.list());
    }
    if (notices.sessions.reload()) {
      PracticeData fresh;
      loadSessions(fresh);
      std::unique_lock lock(dataMutex_);
      data_.sessions = std::move(fresh.sessions);
    } else if (changed.sessions) {
      applySessions(notices.sessions.list());
    }
    if (notices.packages.reload()) {
      PracticeData fresh;
      loadPackages(fresh);
      std::unique_lock lock(dataMutex_);
      data_.packages = std::move(fresh.packages);
    } else if (changed.packages) {
      applyPackages(notices.packages.list());
    }
    if (changed.alerts) {
      PracticeData fresh;
      countAlerts(fresh);
      std::unique_lock lock(dataMutex_);
      data_.contacted = fresh.contacted;
      data_.booked = fresh.booked;
    }
    if (changed.any()) {
      std::unique_lock lock(dataMutex_);
      ++data_.version;
      data_.tables.clients += changed.clients;
      data_.tables.sessions += changed.sessions;
      data_.tables.packages += changed.packages;
      data_.tables.alerts += changed.alerts;
    }
    return changed;
  } catch (...) {
    loaded_ = false;  // read everything again next time rather than trust a half-applied copy
    throw;
  }
}

void Practice::loadEverything() {
  const Json collation =
      db_.query("SELECT datcollate FROM pg_database WHERE datname = current_database()", Json::array());
  const std::string name = collation.empty() ? std::string() : textOf(collation.front(), "datcollate");
  byteOrderNames_ = name == "C" || name == "POSIX" || name == "C.UTF-8" || name == "C.utf8";

  // Sessions are the largest read: on a connection of their own while the clients are
  // read on the worker's, so the two server processes share the work.
  PracticeData fresh;
  auto sideRead = std::async(std::launch::async, [this] {
    PracticeData side;
    readSessions(aside(db_), SESSION_FACTS_SQL, Json::array(), side.sessions);
    readPackages(aside(db_), PACKAGE_FACTS_SQL, Json::array(), side.packages);
    return side;
  });
  try {
    loadClients(fresh);
    countAlerts(fresh);
  } catch (...) {
    sideRead.wait();
    throw;
  }
  PracticeData side = sideRead.get();
  fresh.sessions = std::move(side.sessions);
  fresh.packages = std::move(side.packages);
  std::unique_lock lock(dataMutex_);
  fresh.version = data_.version + 1;
  fresh.tables = {data_.tables.clients + 1, data_.tables.sessions + 1, data_.tables.packages + 1, data_.tables.alerts + 1};
  std::swap(data_, fresh);
  lock.unlock();
  // `fresh` now holds the previous copy, freed outside the lock.
}

void Practice::loadClients(PracticeData& into) {
  Json rows = db_.query("SELECT * FROM clients ORDER BY name ASC", Json::array());
  into.clients.clear();
  into.clients.reserve(rows.size());
  for (Json& row : rows) into.clients.push_back(clientEntryOf(std::move(row)));
  if (byteOrderNames_) sortClients(into);  // equal names by id, as after every change
  into.clientAt.clear();
  for (std::size_t i = 0; i < into.clients.size(); ++i) into.clientAt[into.clients[i].id] = i;
}

void Practice::loadSessions(PracticeData& into) {
  into.sessions.clear();
  readSessions(onWorker(db_), SESSION_FACTS_SQL, Json::array(), into.sessions);
}

void Practice::loadPackages(PracticeData& into) {
  into.packages.clear();
  readPackages(onWorker(db_), PACKAGE_FACTS_SQL, Json::array(), into.packages);
}

void Practice::countAlerts(PracticeData& into) {
  const Json rows = db_.query(ALERT_PROGRESS_SQL, Json::array());
  const Json progress = rows.empty() ? Json::object() : rows.front();
  into.contacted = countOf(progress, "contacted");
  into.booked = countOf(progress, "booked");
}

void Practice::applyClients(const std::vector<std::string>& ids) {
  Json rows = db_.query("SELECT * FROM clients WHERE id = ANY($1::uuid[])", Json::array({idArray(ids)}));
  // With a collation other than byte order the database says where each name goes.
  std::vector<std::string> order;
  if (!byteOrderNames_)
    for (const Json& row : db_.query("SELECT id FROM clients ORDER BY name ASC", Json::array()))
      order.push_back(textOf(row, "id"));

  std::unique_lock lock(dataMutex_);
  std::vector<ClientEntry>& clients = data_.clients;
  if (!byteOrderNames_) {
    const std::set<std::string> changed(ids.begin(), ids.end());
    std::erase_if(clients, [&](const ClientEntry& e) { return changed.count(e.id) > 0; });
    for (Json& row : rows) clients.push_back(clientEntryOf(std::move(row)));
    std::unordered_map<std::string, std::size_t> rank;
    for (std::size_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
    std::stable_sort(clients.begin(), clients.end(), [&](const ClientEntry& a, const ClientEntry& b) {
      const auto ra = rank.find(a.id), rb = rank.find(b.id);
      return (ra == rank.end() ? order.size() : ra->second) < (rb == rank.end() ? order.size() : rb->second);
    });
    data_.clientAt.clear();
    for (std::size_t i = 0; i < clients.size(); ++i) data_.clientAt[clients[i].id] = i;
    return;
  }
  // Byte order: the changed entries leave their places and the rows read back go where
  // they sort, so a change to one client moves entries rather than sorting them all.
  std::vector<std::size_t> gone;
  for (const auto& id : ids)
    if (const auto it = data_.clientAt.find(id); it != data_.clientAt.end()) {
      gone.push_back(it->second);
      data_.clientAt.erase(it);
    }
  std::sort(gone.begin(), gone.end());
  std::size_t lowest = gone.empty() ? clients.size() : gone.front();
  if (!gone.empty()) {
    std::size_t kept = gone.front(), next = 0;
    for (std::size_t i = gone.front(); i < clients.size(); ++i) {
      if (next < gone.size() && gone[next] == i) {
        ++next;
        continue;
      }
      if (kept != i) clients[kept] = std::move(clients[i]);
      ++kept;
    }
    clients.resize(kept);
  }
  for (Json& row : rows) {
    ClientEntry entry = clientEntryOf(std::move(row));
    const auto at = std::lower_bound(clients.begin(), clients.end(), entry, sortsBefore);
    lowest = std::min(lowest, static_cast<std::size_t>(at - clients.begin()));
    clients.insert(at, std::move(entry));
  }
  for (std::size_t i = lowest; i < clients.size(); ++i) data_.clientAt[clients[i].id] = i;
}

void Practice::sortClients(PracticeData& data) { std::sort(data.clients.begin(), data.clients.end(), sortsBefore); }

void Practice::applySessions(const std::vector<std::string>& ids) {
  RowTable<RowId, SessionFacts, RowIdHash> found;
  readSessions(onWorker(db_), std::string(SESSION_FACTS_SQL) + " WHERE id = ANY($1::uuid[])", Json::array({idArray(ids)}), found);
  std::unique_lock lock(dataMutex_);
  for (const auto& id : ids) data_.sessions.erase(*rowIdOf(id));
  for (auto& [id, facts] : found) data_.sessions.insert_or_assign(id, std::move(facts));
}

void Practice::applyPackages(const std::vector<std::string>& ids) {
  RowTable<RowId, PackageFacts, RowIdHash> found;
  readPackages(onWorker(db_), std::string(PACKAGE_FACTS_SQL) + " WHERE id = ANY($1::uuid[])", Json::array({idArray(ids)}), found);
  std::unique_lock lock(dataMutex_);
  for (const auto& id : ids) data_.packages.erase(*rowIdOf(id));
  for (auto& [id, facts] : found) data_.packages.insert_or_assign(id, std::move(facts));
}

}  // namespace orbisk::workspace
