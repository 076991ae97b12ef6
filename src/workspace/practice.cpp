/*
 * Keeps an in-memory copy of the practice's clients, sessions, packages and outreach counts in
 * step with the database. The first `sync` reads everything, with sessions and packages read on a
 * second connection while clients and alert counts are read on the worker's. Later syncs turn
 * change notices into per-table work: a few ids are re-read and patched in place, while many ids
 * or a whole-table notice re-read that table, and lost notices re-read everything. `applyWritten`
 * patches in this program's own writes. Database reads happen outside `dataMutex_`, and only the
 * swap or patch holds it exclusively, so readers under the shared lock see either the old state or
 * the new one.
 */
#include "workspace/practice.h"
#include "base/civil_date.h"

#include <algorithm>
#include <functional>
#include <future>
#include <cstdlib>
#include <map>
#include <set>

#include "store/alert_progress.h"
#include "store/database.h"
#include "store/client_repository.h"
#include "store/package_repository.h"
#include "store/session_repository.h"
#include "workspace/tags.h"

namespace orbisk::workspace {

namespace {

// More notices than this for one table read the whole table instead of row by row.
constexpr std::size_t ROWS_BEFORE_RELOAD = 500;

// A missing column and a non-string value, such as null or a number, both come back as an empty
// string, so callers cannot tell them apart from an empty text.
std::string textOf(const Json& row, const char* column) {
  const auto it = row.find(column);
  return (it != row.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

// Byte order, as the C collation compares; equal names by id, so the order is stable.
bool sortsBefore(const ClientEntry& a, const ClientEntry& b) {
  // Ids compare as strings, so two clients named "Ann" with ids "10" and "9" order "10" first.
  const int byName = a.name.compare(b.name);
  return byName != 0 ? byName < 0 : a.id < b.id;
}

// NULL currency and NULL time become empty strings, which is what the figures test for.
SessionFacts factsOf(const store::Session& s) {
  SessionFacts f;
  f.clientId = s.clientId;
  f.sessionDate = s.sessionDate;
  f.fee = s.fee;
  f.currency = s.currency.value_or("");
  f.fromPackage = s.fromPackage();
  f.apptStatus = s.apptStatus;
  f.sessionTime = s.sessionTime.value_or("");
  return f;
}

PackageFacts factsOf(const store::Package& p) {
  PackageFacts f;
  f.clientId = p.clientId;
  f.purchasedAt = p.purchasedAt;
  f.price = p.price;
  f.currency = p.currency.value_or("");
  return f;
}

// Sessions and packages are kept twice: whole, and as the facts the figures read.
void putSession(PracticeData& data, store::Session&& s) {
  data.sessions.insert_or_assign(s.id, factsOf(s));
  // The id is copied before `s` is moved into the map, because `s.id` is not read after the move.
  const RowId id = s.id;
  data.sessionRecords.insert_or_assign(id, std::move(s));
}

// Erasing an id that is not held does nothing, so dropping unknown or already-gone ids is
// harmless.
void dropSession(PracticeData& data, const RowId& id) {
  data.sessions.erase(id);
  data.sessionRecords.erase(id);
}

void putPackage(PracticeData& data, store::Package&& p) {
  data.packages.insert_or_assign(p.id, factsOf(p));
  const RowId id = p.id;
  data.packageRecords.insert_or_assign(id, std::move(p));
}

void dropPackage(PracticeData& data, const RowId& id) {
  data.packages.erase(id);
  data.packageRecords.erase(id);
}

void readSessions(store::Database& db, const store::SessionRead& how, PracticeData& into) {
  // Each streamed row goes through `putSession`, so a row read twice replaces its earlier copy
  // rather than duplicating it.
  store::SessionRepository(db).forEach(how, [&](store::Session&& s) { putSession(into, std::move(s)); });
}

void readPackages(store::Database& db, bool aside, const std::optional<std::vector<RowId>>& ids, PracticeData& into) {
  // When `ids` is nullopt the whole table is read; otherwise only the listed rows are.
  store::PackageRepository(db).forEach([&](store::Package&& p) { putPackage(into, std::move(p)); }, aside, ids);
}

// Applied rows and notices both name the tables the copy keeps.
const std::vector<std::string> KEPT_TABLES = {"clients", "sessions", "packages"};

// How sessions are read: on the worker's connection or beside it, all or some.
store::SessionRead sessionRead(bool aside, std::optional<std::vector<RowId>> ids = std::nullopt) {
  store::SessionRead how;
  how.aside = aside;
  how.ids = std::move(ids);
  return how;
}

std::vector<RowId> rowIds(const std::vector<std::string>& ids) {
  // Texts that `rowIdOf` rejects are skipped silently, so the result can be shorter than `ids`.
  std::vector<RowId> out;
  for (const auto& id : ids)
    if (const auto rid = rowIdOf(id)) out.push_back(*rid);
  return out;
}

// What the sidebar, the filters and the birthday list read of a row, worked out once.
ClientEntry entryOf(Json row) {
  // The row is taken by value so it can be moved into `e.row` once every field has been read from
  // it.
  ClientEntry e;
  e.id = textOf(row, "id");
  e.name = textOf(row, "name");
  e.search = searchTextOf(row);
  const auto tags = row.find("tags");
  // A tags column that is not a string leaves the list empty, and `hasTags` is then false.
  if (tags != row.end() && tags->is_string()) e.tags = parseTags(tags->get_ref<const std::string&>());
  e.hasTags = !e.tags.empty();
  // The whole text is the date: a stored value with anything after the day counts as none.
  if (const auto birth = base::CivilDate::parse(textOf(row, "birth_date"))) {
    e.birthYear = birth->year;
    e.birthMonth = birth->month;
    e.birthDay = birth->day;
  }
  e.row = std::move(row);
  return e;
}

}  // namespace

ClientEntry clientEntryOf(store::Client record) {
  // The row the page receives is derived from the record, so the two always agree.
  ClientEntry e = entryOf(record.toJson());
  e.record = std::move(record);
  return e;
}

ClientEntry clientEntryOf(Json row) {
  // The record is parsed before `row` is moved into `entryOf`, which takes ownership of it.
  store::Client record = store::clientFromRow(row);
  ClientEntry e = entryOf(std::move(row));
  e.record = std::move(record);
  return e;
}

const ClientEntry* PracticeData::client(const std::string& id) const {
  const auto it = clientAt.find(id);
  // The lookup relies on `clientAt` matching the current positions in `clients`. `loadClients` and
  // `placeClients` rebuild it after every reorder.
  return it == clientAt.end() ? nullptr : &clients[it->second];
}

const store::Session* PracticeData::session(const RowId& id) const {
  const auto it = sessionRecords.find(id);
  return it == sessionRecords.end() ? nullptr : &it->second;
}

const store::Package* PracticeData::package(const RowId& id) const {
  const auto it = packageRecords.find(id);
  return it == packageRecords.end() ? nullptr : &it->second;
}

std::vector<const store::Session*> PracticeData::sessionsOf(const RowId& client, bool newestEnteredFirst) const {
  // The method scans every session and then sorts the client's matches. For two sessions on the
  // same day entered at 09:00 and at 10:00, the 09:00 one comes first by default and the 10:00 one
  // first with `newestEnteredFirst`. A missing entry time sorts as an empty text, that is, before
  // any other; full ties fall back to the id.
  std::vector<const store::Session*> out;
  for (const auto& [id, facts] : sessions)
    if (facts.clientId == client)
      if (const store::Session* s = session(id)) out.push_back(s);
  // Entry times as the server writes them order as the moments do.
  std::sort(out.begin(), out.end(), [&](const store::Session* a, const store::Session* b) {
    if (a->sessionDate != b->sessionDate) return a->sessionDate > b->sessionDate;
    const std::string &x = a->createdAt.value_or(""), &y = b->createdAt.value_or("");
    if (x != y) return newestEnteredFirst ? x > y : x < y;
    return a->id < b->id;
  });
  return out;
}

std::vector<const store::Package*> PracticeData::packagesOf(const RowId& client) const {
  // Sorting is ascending by purchase day, then by entry time (a missing one first), then by id.
  std::vector<const store::Package*> out;
  for (const auto& [id, facts] : packages)
    if (facts.clientId == client)
      if (const store::Package* p = package(id)) out.push_back(p);
  std::sort(out.begin(), out.end(), [](const store::Package* a, const store::Package* b) {
    if (a->purchasedAt != b->purchasedAt) return a->purchasedAt < b->purchasedAt;
    const std::string &x = a->createdAt.value_or(""), &y = b->createdAt.value_or("");
    return x != y ? x < y : a->id < b->id;
  });
  return out;
}

ChangedTables changedBetween(const TableVersions& before, const TableVersions& after) {
  // A table counts as changed whenever its counter differs, in either direction.
  return {after.clients != before.clients, after.sessions != before.sessions, after.packages != before.packages,
          after.alerts != before.alerts};
}

Json ChangedTables::toJson() const {
  return {{"clients", clients}, {"sessions", sessions}, {"packages", packages}, {"alerts", alerts}};
}

// The notices of one sync, by table: the ids named, or the whole table.
struct Practice::Notices {
  // A `Table` holds the distinct ids named for one table, or `whole` once any notice could not
  // name a row.
  struct Table {
    std::set<std::string> ids;
    bool whole = false;
    bool any() const { return whole || !ids.empty(); }
    // The set collapses duplicate notices. With 500 distinct ids the rows are still applied one by
    // one; at 501 the table is read again.
    bool reload() const { return whole || ids.size() > ROWS_BEFORE_RELOAD; }
    std::vector<std::string> list() const { return {ids.begin(), ids.end()}; }
  };
  Table clients, sessions, packages;
  bool alerts = false;

  explicit Notices(const std::vector<std::string>& payloads) {
    for (const std::string& p : payloads) {
      const auto space = p.find(' ');
      // The table name is the text before the first space, or the whole payload when there is no
      // space.
      const std::string table = p.substr(0, space);
      Table* t = table == "clients"    ? &clients
                 : table == "sessions" ? &sessions
                 : table == "packages" ? &packages
                                       : nullptr;
      // `transit_alerts` only raises the alerts flag. Notices for tables not listed here are
      // ignored.
      if (table == "transit_alerts") alerts = true;
      if (!t) continue;
      const std::string id = space == std::string::npos ? std::string() : p.substr(space + 1);
      // Anything after the space that `isRowIdText` rejects makes the whole table count as
      // changed.
      if (store::isRowIdText(id))
        t->ids.insert(id);
      else
        t->whole = true;
    }
  }
};

Practice::Practice(store::Database& db) : db_(db) {}

std::optional<store::Client> Practice::findClient(const std::string& id) const {
  // The id is parsed and written back with `rowIdText`, so texts naming the same row find the same
  // key. An unparsable id returns before any lock is taken.
  const std::optional<RowId> rowId = rowIdOf(id);
  if (!rowId) return std::nullopt;
  std::shared_lock lock(dataMutex_);
  const ClientEntry* entry = data_.client(rowIdText(*rowId));
  if (!entry) return std::nullopt;
  return entry->record;
}

// The statements run with the tables this copy keeps, so the database knows which tables the write
// concerns.
void Practice::runWrite(const std::function<void()>& statements) { db_.transaction(statements, KEPT_TABLES); }

void Practice::applyWritten(const std::vector<store::Client>& clients, const std::vector<RowId>& goneClients,
                            const std::vector<store::Session>& sessions, const std::vector<RowId>& goneSessions,
                            const std::vector<store::Package>& packages, const std::vector<RowId>& gonePackages) {
  if (!loaded_) return;  // the first read brings them
  ChangedTables changed;
  changed.clients = !clients.empty() || !goneClients.empty();
  changed.sessions = !sessions.empty() || !goneSessions.empty();
  changed.packages = !packages.empty() || !gonePackages.empty();
  // Database reads and entry building happen before `dataMutex_` is taken, so readers are not
  // blocked during I/O.
  std::vector<std::string> nameOrder;
  if (changed.clients && !byteOrderNames_)  // the database says where each name goes
    for (const RowId& id : store::ClientRepository(db_).idsInNameOrder()) nameOrder.push_back(rowIdText(id));
  std::vector<ClientEntry> entries;
  std::vector<std::string> changedIds;
  for (const store::Client& c : clients) {
    entries.push_back(clientEntryOf(c));
    changedIds.push_back(rowIdText(c.id));
  }
  // Deleted ids join `changedIds` so that `placeClients` removes their entries. An updated client
  // is removed and then inserted again.
  for (const RowId& id : goneClients) changedIds.push_back(rowIdText(id));

  std::unique_lock lock(dataMutex_);
  if (changed.clients) placeClients(std::move(entries), changedIds, nameOrder);
  // Gone rows are dropped before written rows are put, so an id in both lists ends up present.
  for (const RowId& id : goneSessions) dropSession(data_, id);
  for (store::Session s : sessions) putSession(data_, std::move(s));
  for (const RowId& id : gonePackages) dropPackage(data_, id);
  for (store::Package p : packages) putPackage(data_, std::move(p));
  // Writes never touch the alert counts, so only the three row tables can move their counters. A
  // bool adds 1 or 0 to its counter.
  if (!changed.any()) return;
  ++data_.version;
  data_.tables.clients += changed.clients;
  data_.tables.sessions += changed.sessions;
  data_.tables.packages += changed.packages;
}

ChangedTables Practice::sync() {
  std::lock_guard syncLock(syncMutex_);
  try {
    if (!loaded_) {
      // Notices queued before the full read are discarded because the read covers them. Those
      // arriving during or after it wait for the next call.
      db_.takeChangeNotices();  // what they name is in the full read below
      loadEverything();
      loaded_ = true;
      return {true, true, true, true};
    }
    const store::Database::ChangeNotices received = db_.takeChangeNotices();
    if (!received.complete) {
      // `loaded_` stays true here, since a complete copy is rebuilt and swapped in.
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
      // The table is read into a separate `PracticeData` without the data lock. Only that table's
      // members are then moved into `data_`. Client order uses the collation found by the last
      // full read.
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
      data_.sessionRecords = std::move(fresh.sessionRecords);
    } else if (changed.sessions) {
      applySessions(notices.sessions.list());
    }
    if (notices.packages.reload()) {
      PracticeData fresh;
      loadPackages(fresh);
      std::unique_lock lock(dataMutex_);
      data_.packages = std::move(fresh.packages);
      data_.packageRecords = std::move(fresh.packageRecords);
    } else if (changed.packages) {
      applyPackages(notices.packages.list());
    }
    // Alert progress has no per-row path: any alerts notice recounts both totals.
    if (changed.alerts) {
      PracticeData fresh;
      countAlerts(fresh);
      std::unique_lock lock(dataMutex_);
      data_.contacted = fresh.contacted;
      data_.booked = fresh.booked;
    }
    if (changed.any()) {
      // The version and each changed table's counter move once per sync, however many notices
      // arrived.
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
  // The collation is checked first because `loadClients` sorts only when names order byte by byte.
  byteOrderNames_ = store::ClientRepository(db_).namesInByteOrder();

  // Sessions are the largest read: on a connection of their own while the clients are
  // read on the worker's, so the two server processes share the work.
  PracticeData fresh;
  // `true` puts both reads on a connection beside the worker's, so they run concurrently with the
  // client read below.
  auto sideRead = std::async(std::launch::async, [this] {
    PracticeData side;
    readSessions(db_, sessionRead(true), side);
    readPackages(db_, true, std::nullopt, side);
    return side;
  });
  try {
    loadClients(fresh);
    countAlerts(fresh);
  } catch (...) {
    // Waiting makes the side read finish before the exception leaves this frame. Its result, or
    // any error it threw, is dropped.
    sideRead.wait();
    throw;
  }
  // `get` rethrows a failure of the side read, in which case `data_` is left untouched.
  PracticeData side = sideRead.get();
  fresh.sessions = std::move(side.sessions);
  fresh.packages = std::move(side.packages);
  fresh.sessionRecords = std::move(side.sessionRecords);
  fresh.packageRecords = std::move(side.packageRecords);
  std::unique_lock lock(dataMutex_);
  // Every counter becomes the old value plus one, so `changedBetween` reports all four tables
  // changed.
  fresh.version = data_.version + 1;
  fresh.tables = {data_.tables.clients + 1, data_.tables.sessions + 1, data_.tables.packages + 1,
                  data_.tables.alerts + 1};
  std::swap(data_, fresh);
  lock.unlock();
  // `fresh` now holds the previous copy, freed outside the lock.
}

void Practice::loadClients(PracticeData& into) {
  // Under byte order the entries are sorted here; otherwise they keep the order `all()` returns.
  // `clientAt` is then rebuilt from the final positions.
  std::vector<store::Client> rows = store::ClientRepository(db_).all();
  into.clients.clear();
  into.clients.reserve(rows.size());
  for (store::Client& row : rows) into.clients.push_back(clientEntryOf(std::move(row)));
  if (byteOrderNames_) sortClients(into);  // equal names by id, as after every change
  into.clientAt.clear();
  for (std::size_t i = 0; i < into.clients.size(); ++i) into.clientAt[into.clients[i].id] = i;
}

void Practice::loadSessions(PracticeData& into) {
  // The maps are emptied first, so rows deleted in the database do not survive a reload. The read
  // uses the worker's own connection.
  into.sessions.clear();
  into.sessionRecords.clear();
  readSessions(db_, sessionRead(false), into);
}

void Practice::loadPackages(PracticeData& into) {
  into.packages.clear();
  into.packageRecords.clear();
  readPackages(db_, false, std::nullopt, into);
}

void Practice::countAlerts(PracticeData& into) {
  // Both totals come from one count and replace the previous values.
  const store::AlertProgress progress = store::countAlertProgress(db_);
  into.contacted = progress.contacted;
  into.booked = progress.booked;
}

void Practice::applyClients(const std::vector<std::string>& ids) {
  // Ids whose rows no longer exist yield no entry, so `placeClients` removes them without putting
  // anything back.
  store::ClientRepository repository(db_);
  std::vector<ClientEntry> entries;
  for (store::Client& c : repository.withIds(rowIds(ids))) entries.push_back(clientEntryOf(std::move(c)));
  // With a collation other than byte order the database says where each name goes.
  std::vector<std::string> order;
  // Every batch reads the full name order, however few clients changed.
  if (!byteOrderNames_)
    for (const RowId& id : repository.idsInNameOrder()) order.push_back(rowIdText(id));
  std::unique_lock lock(dataMutex_);
  placeClients(std::move(entries), ids, order);
}

void Practice::placeClients(std::vector<ClientEntry> entries, const std::vector<std::string>& ids,
                            const std::vector<std::string>& order) {
  // In the other collations, changed entries are removed, the fresh ones appended, and the whole
  // list stable-sorted by each id's rank in `order`. Ids missing from `order` rank as
  // `order.size()`, so they go last in their current relative order.
  std::vector<ClientEntry>& clients = data_.clients;
  if (!byteOrderNames_) {
    const std::set<std::string> changed(ids.begin(), ids.end());
    std::erase_if(clients, [&](const ClientEntry& e) { return changed.count(e.id) > 0; });
    for (ClientEntry& entry : entries) clients.push_back(std::move(entry));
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
  // Ids not yet in the copy, such as new clients, contribute no position. Erasing their key here
  // keeps deleted clients out of `clientAt`.
  for (const auto& id : ids)
    if (const auto it = data_.clientAt.find(id); it != data_.clientAt.end()) {
      gone.push_back(it->second);
      data_.clientAt.erase(it);
    }
  std::sort(gone.begin(), gone.end());
  // `lowest` is the first position whose index may change; it starts at the end when nothing was
  // removed.
  std::size_t lowest = gone.empty() ? clients.size() : gone.front();
  if (!gone.empty()) {
    // Removal is one compaction pass. For example, removing positions {2,5} of 7 moves entries 3
    // and 4 to 2 and 3 and entry 6 to 4, then resizes to 5.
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
  for (ClientEntry& entry : entries) {
    // `lower_bound` needs `clients` sorted by `sortsBefore`. `loadClients` sorts under byte order,
    // and each insertion here keeps that order.
    const auto at = std::lower_bound(clients.begin(), clients.end(), entry, sortsBefore);
    lowest = std::min(lowest, static_cast<std::size_t>(at - clients.begin()));
    clients.insert(at, std::move(entry));
  }
  // Positions before `lowest` did not move, so only the tail is re-indexed.
  for (std::size_t i = lowest; i < clients.size(); ++i) data_.clientAt[clients[i].id] = i;
}

void Practice::sortClients(PracticeData& data) { std::sort(data.clients.begin(), data.clients.end(), sortsBefore); }

void Practice::applySessions(const std::vector<std::string>& ids) {
  PracticeData found;
  // Only the named rows are read. Every named id is then dropped and those found are put back, so
  // rows deleted in the database leave the copy.
  readSessions(db_, sessionRead(false, rowIds(ids)), found);
  std::unique_lock lock(dataMutex_);
  for (const RowId& id : rowIds(ids)) dropSession(data_, id);
  for (auto& [id, s] : found.sessionRecords) putSession(data_, std::move(s));
}

void Practice::applyPackages(const std::vector<std::string>& ids) {
  PracticeData found;
  // As with sessions, ids read back absent are dropped, and the read happens before the lock is
  // taken.
  readPackages(db_, false, rowIds(ids), found);
  std::unique_lock lock(dataMutex_);
  for (const RowId& id : rowIds(ids)) dropPackage(data_, id);
  for (auto& [id, p] : found.packageRecords) putPackage(data_, std::move(p));
}

}  // namespace orbisk::workspace
