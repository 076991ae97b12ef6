// The practice held in memory, and its one owner: every client, session (with its texts)
// and package as typed records, the compact facts the figures pass over, and the outreach
// progress counts. Read in full once the database is open. Every write of the practice is
// a method of `Practice`: it checks, runs the repositories' statements in one transaction,
// applies the rows written to this copy and answers them. Writes by other programs on the
// same database arrive as the database's change notices, which `sync` applies; this
// program's own writes are not read back from them.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/records.h"
#include "store/row_id.h"
#include "workspace/client_filter.h"
#include "workspace/row_table.h"

namespace orbisk::store {
class Database;
}

namespace orbisk::workspace {

struct ClientForm;
struct SessionForm;
struct PackageForm;
struct BookingForm;
struct GeocodingOptions;
struct PlacePick;

using Json = nlohmann::json;

using store::RowId;
using store::RowIdHash;
using store::rowIdOf;
using store::rowIdText;

struct ClientEntry {
  store::Client record;
  Json row;  // the record as the page receives it (record.toJson())
  std::string id, name;
  ClientSearchText search;        // what the sidebar filters read
  std::vector<std::string> tags;  // parsed, as written; search.tagSet holds them lower-cased
  bool hasTags = false;           // the row's tags column holds at least one tag
  // birth_date as numbers, read once: the birthday list passes over every client.
  // birthMonth is 0 when the column is not a date of a real month and day.
  int birthYear = 0, birthMonth = 0, birthDay = 0;
};
ClientEntry clientEntryOf(store::Client record);
// The entry of a row in the forms the page receives (tests and benchmarks build these).
ClientEntry clientEntryOf(Json row);

// What the figures read of a session, side by side for their passes over every session.
struct SessionFacts {
  RowId clientId;
  std::string sessionDate;       // year-month-day
  std::optional<long long> fee;  // NULL stays empty
  std::string currency;          // empty when NULL
  bool fromPackage = false;      // package_id set
  std::optional<std::string> apptStatus;
  std::string sessionTime;  // hours:minutes of an appointment; empty when NULL

  long long earns() const { return store::earnedBy(fee, fromPackage); }
};

struct PackageFacts {
  RowId clientId;
  std::string purchasedAt;  // year-month-day
  std::optional<long long> price;
  std::string currency;  // empty when NULL
};

// How often each table's rows in the copy have changed (a whole read counts for all).
struct TableVersions {
  std::uint64_t clients = 0, sessions = 0, packages = 0, alerts = 0;
  bool operator==(const TableVersions&) const = default;
};

struct PracticeData {
  std::vector<ClientEntry> clients;                       // name order, as "ORDER BY name ASC"
  std::unordered_map<std::string, std::size_t> clientAt;  // id → position in `clients`
  RowTable<RowId, SessionFacts, RowIdHash> sessions;      // by id
  RowTable<RowId, PackageFacts, RowIdHash> packages;      // by id
  // The whole rows, texts included, of the same sessions and packages.
  std::unordered_map<RowId, store::Session, RowIdHash> sessionRecords;
  std::unordered_map<RowId, store::Package, RowIdHash> packageRecords;
  long long contacted = 0, booked = 0;  // outreach rows counted as the statistics record does
  std::uint64_t version = 0;            // grows with every change applied
  TableVersions tables;

  const ClientEntry* client(const std::string& id) const;
  const store::Session* session(const RowId& id) const;
  const store::Package* package(const RowId& id) const;
  // One client's sessions, newest date first; one day's in the order they were entered,
  // or newest entered first.
  std::vector<const store::Session*> sessionsOf(const RowId& client, bool newestEnteredFirst = false) const;
  // One client's packages, earliest purchase first (one day's in the order they were sold).
  std::vector<const store::Package*> packagesOf(const RowId& client) const;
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

  // The client `id`, from memory; nullopt when there is none.
  std::optional<store::Client> findClient(const std::string& id) const;

  // Writes (clients.cpp). Each throws the store's error, or a Refusal (refusal.h) when
  // what was entered is refused, nothing written then.
  // Coordinates from the pick, else the fallback lookup of the place text.
  store::Client addClient(const ClientForm& form, const GeocodingOptions& geocoding);
  // Place columns: the pick; else, when the trimmed place text changed, the lookup of the
  // new text (all four NULL when it finds nothing); else the stored values.
  store::Client updateClient(const RowId& id, const ClientForm& form, const GeocodingOptions& geocoding);
  std::string toggleClientStatus(const RowId& id);  // the new status
  void deleteClient(const RowId& id);               // its sessions, packages and outreach rows go with it
  // Birth places (birth_places.cpp): the four place columns stored (country NULL when
  // empty), and the birth place text when `label` is given.
  store::Client setClientPlace(const RowId& id, const PlacePick& place, const std::string& label = "");

  // Sessions (sessions.cpp): logging draws down the earliest-bought package with sessions
  // left, in one transaction holding the client's package locks.
  store::Session logSession(const RowId& clientId, const SessionForm& form);
  void deleteSession(const RowId& id);
  void setSessionText(const RowId& id, store::SessionText kind, const std::optional<std::string>& text);
  // Appointments (appointments.cpp). Any day may be booked: past days log an appointment
  // after the fact.
  store::Session bookAppointment(const BookingForm& form, const std::string& language);
  bool setAppointmentStatus(const RowId& id, const std::string& status);
  // Packages (packages.cpp): deleting unlinks its sessions first, in one transaction.
  store::Package sellPackage(const RowId& clientId, const PackageForm& form);
  void deletePackage(const RowId& id);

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
  // The write's statements as one transaction; its own change notices are not read back.
  void runWrite(const std::function<void()>& statements);
  // Rows written by this program, applied to the copy (each list may be empty); the
  // versions of the tables they touch move on. Under syncMutex_.
  void applyWritten(const std::vector<store::Client>& clients, const std::vector<RowId>& goneClients,
                    const std::vector<store::Session>& sessions, const std::vector<RowId>& goneSessions,
                    const std::vector<store::Package>& packages, const std::vector<RowId>& gonePackages);
  void placeClients(std::vector<ClientEntry> entries, const std::vector<std::string>& changedIds,
                    const std::vector<std::string>& nameOrder);  // under the data lock

  store::Database& db_;
  std::mutex syncMutex_;  // one sync or write at a time: a write is applied before it answers
  bool loaded_ = false;
  bool byteOrderNames_ = true;  // the database orders names byte by byte (C collation)
  mutable std::shared_mutex dataMutex_;
  PracticeData data_;
};

}  // namespace orbisk::workspace
