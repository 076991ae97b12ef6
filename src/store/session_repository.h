// Every statement on the sessions table (logged sessions and appointments alike). Rows
// come and go as `Session` records.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/records.h"

namespace orbisk::store {

class Database;

// A new session or appointment as it is written.
struct SessionValues {
  RowId clientId;
  std::string sessionDate;  // YYYY-MM-DD
  std::optional<std::string> sessionTime;
  std::string topic, notes, nextSessionFocus;
  long long fee = 0;
  std::string currency = "$";
  std::optional<RowId> packageId;
  std::optional<std::string> apptStatus;
};

// How a read goes: with the session's texts or only the facts the figures read (the
// texts then stay empty), on the worker's connection or on one beside it (a large read
// that need not wait behind the statements), limited to some ids or not.
struct SessionRead {
  bool texts = true;
  bool aside = false;
  std::optional<std::vector<RowId>> ids;
};

// The order of one client's sessions: newest date first, ties as the server leaves them,
// or ties newest entered first.
enum class SessionOrder { NewestDate, NewestDateThenEntry };

class SessionRepository {
 public:
  explicit SessionRepository(Database& db) : db_(db) {}

  void forEach(const SessionRead& how, const std::function<void(Session&&)>& each);
  std::optional<Session> find(const RowId& id);
  std::vector<Session> forClient(const RowId& clientId, SessionOrder order = SessionOrder::NewestDate);
  // One day's sessions, by time (none last), then as entered.
  std::vector<Session> onDay(const std::string& ymd);
  // The sessions each of the client's packages has given: package id → count.
  std::vector<std::pair<RowId, long long>> usedByPackage(const RowId& clientId);

  Session insert(const SessionValues& values);
  void remove(const RowId& id);
  // One model text stored (or cleared with nullopt); the column comes from a fixed list.
  void setText(const RowId& id, SessionText kind, const std::optional<std::string>& text);
  // "confirmed" from "scheduled", or "no_show" from "scheduled" or "confirmed"; false when
  // no appointment was in a state to take it. Any other state is the caller's mistake.
  bool setAppointmentStatus(const RowId& id, const std::string& status);
  // The package's sessions become pay-as-you-go (they keep their fees); returns them so.
  std::vector<Session> unlinkPackage(const RowId& packageId);

 private:
  std::vector<Session> read(const std::string& sql, const Json& params);

  Database& db_;
};

}  // namespace orbisk::store
