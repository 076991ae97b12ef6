// The practice held in memory: every client row, the facts of every session and package
// that the workspace's lists and figures read, and the outreach progress counts. Read in
// full once the database is open, then kept current from the database's change notices,
// which name every row written by this program or by any other program writing into the
// same database. The database stays the record: rows are always read back from it.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/row_id.h"
#include "workspace/client_filter.h"
#include "workspace/row_table.h"

namespace orbisk::store {
class Database;
}

namespace orbisk::workspace {

using Json = nlohmann::json;

using store::RowId;
using store::RowIdHash;
using store::rowIdOf;
using store::rowIdText;

struct ClientEntry {
  Json row;                 // every column, in the forms `query` gives them
  std::string id, name;
  ClientSearchText search;  // what the sidebar filters read
  std::vector<std::string> tags;  // parsed, as written; search.tagSet holds them lower-cased
  bool hasTags = false;     // the row's tags column holds at least one tag
  // birth_date as numbers, read once: the birthday list passes over every client.
  // birthMonth is 0 when the column is not a date of a real month and day.
  int birthYear = 0, birthMonth = 0, birthDay = 0;
};
// The entry of a client row as `query` gives it.
ClientEntry clientEntryOf(Json row);

// What the figures read of a session (its texts stay in the database).
struct SessionFacts {
  RowId clientId;
  std::string sessionDate;        // year-month-day
  std::optional<long long> fee;   // NULL stays empty
  std::string currency;           // empty when NULL
  bool fromPackage = false;       // package_id set
  std::optional<std::string> apptStatus;
  std::string sessionTime;        // hours:minutes of an appointment; empty when NULL
};

struct PackageFacts {
  RowId clientId;
  std::string purchasedAt;  // year-month-day
  std::optional<long long> price;
  std::string currency;     // empty when NULL
};

// How often each table's rows in the copy have changed (a whole read counts for all).
struct TableVersions {
  std::uint64_t clients = 0, sessions = 0, packages = 0, alerts = 0;
  bool operator==(const TableVersions&) const = default;
};

struct PracticeData {
  std::vector<ClientEntry> clients;                     // name order, as "ORDER BY name ASC"
  std::unordered_map<std::string, std::size_t> clientAt;  // id → position in `clients`
  RowTable<RowId, SessionFacts, RowIdHash> sessions;  // by id
  RowTable<RowId, PackageFacts, RowIdHash> packages;  // by id
  long long contacted = 0, booked = 0;  // outreach rows counted as the statistics record does
  std::uint64_t version = 0;            // grows with every change applied
  TableVersions tables;

  const ClientEntry* client(const std::string& id) const;
};

// Which tables a sync found changed.
struct ChangedTables {
  bool clients = false, sessions = false, packages = false, alerts = false;
  bool any() const { return clients || sessions || packages || alerts; }
  Json toJson() const;
};
ChangedTables changedBetween(const TableVersions& before, const TableVersions& after);

class Practice {
 public:
  explicit Practice(store::Database& db);
  Practice(const Practice&) = delete;
  Practice& operator=(const Practice&) = delete;

  // Brings the copy up to date: the first call reads everything; later calls apply the
  // change notices received since the last one (many notices for one table, or notices
  // possibly lost, read that table or everything again). Returns what changed. Throws the
  // store's error when a read fails; the copy then stays as it was and the next call
  // reads everything again.
  ChangedTables sync();

  TableVersions versions() const {
    std::shared_lock lock(dataMutex_);
    return data_.tables;
  }

  // Runs `fn(const PracticeData&)` under a shared lock and returns its result.
  template <class Fn>
  auto read(Fn&& fn) const {
    std::shared_lock lock(dataMutex_);
    return fn(static_cast<const PracticeData&>(data_));
  }

 private:
  struct Notices;
  void loadEverything();
  void loadClients(PracticeData& into);
  void loadSessions(PracticeData& into);
  void loadPackages(PracticeData& into);
  void countAlerts(PracticeData& into);
  void applyClients(const std::vector<std::string>& ids);
  void applySessions(const std::vector<std::string>& ids);
  void applyPackages(const std::vector<std::string>& ids);
  void sortClients(PracticeData& data);  // under the data lock

  store::Database& db_;
  std::mutex syncMutex_;  // one sync at a time: a caller's own write is applied before it answers
  bool loaded_ = false;
  bool byteOrderNames_ = true;  // the database orders names byte by byte (C collation)
  mutable std::shared_mutex dataMutex_;
  PracticeData data_;
};

}  // namespace orbisk::workspace
