// The transit_alerts table: every statement that reads or writes it for the outreach
// pipeline, with typed rows in and out. The refresh's statements run on two connections
// of the repository's own, beside the workspace's; the writes on one row go through the
// database's worker like every other write.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/alert_kind.h"

namespace orbisk::store {

class Database;
class PgLink;
class RowView;

// The table's columns, as the statements below and the backup name them.
namespace alert_column {
inline constexpr const char* ID = "id";
inline constexpr const char* CLIENT_ID = "client_id";
inline constexpr const char* TRANSIT_NAME = "transit_name";
inline constexpr const char* TARGET_DATE = "target_date";
inline constexpr const char* DISMISSED = "dismissed";
inline constexpr const char* STATUS = "status";
inline constexpr const char* CONTACTED_AT = "contacted_at";
inline constexpr const char* SNOOZE_UNTIL = "snooze_until";
}  // namespace alert_column

// One row of the visible list: an alert still to act on (not dismissed, not snoozed
// past today) with its client's name, and its kind read from its name.
struct AlertRow {
  std::string id, clientId, transitName, targetDate;
  bool dismissed = false;
  std::optional<std::string> status, contactedAt, snoozeUntil;
  std::string clientName;
  AlertKind kind = AlertKind::Other;
};

// A row the scan found, as it is inserted (the other columns take their defaults).
struct NewAlert {
  std::string clientId, transitName, targetDate;
};

// What the scan reads of an active client; texts as stored, empty for NULL.
struct ScanClient {
  std::string id, birthDate, birthTime, timezone;
  std::optional<int> utcOffsetSeconds;  // picked at a clock change; none: the zone's rules decide
};

// Soonest target date first; equal dates keep their order.
void sortAlertList(std::vector<AlertRow>& rows);

class AlertRepository {
 public:
  // Connects on first use, and again when the server dropped a connection.
  explicit AlertRepository(Database& db);
  ~AlertRepository();
  AlertRepository(const AlertRepository&) = delete;
  AlertRepository& operator=(const AlertRepository&) = delete;

  // The active clients, all of them or those of `clientIds`.
  std::vector<ScanClient> activeClients();
  std::vector<ScanClient> activeClients(const std::vector<std::string>& clientIds);
  // Inserts the rows `next` hands over in batches (false when there are none left), a row
  // already there skipped. Pipelined over both connections at once, each taking whole
  // batches, so `next` may be called from two threads; committed in groups that never
  // span two batches. The first failure stops both and throws; earlier groups stay.
  void insertAll(const std::function<bool(std::vector<NewAlert>& batch)>& next);
  // Removes the age alerts earlier versions made (AlertKind::Age); their ids.
  std::vector<std::string> removeAgeAlerts();
  // A contacted alert whose client has a session created after the contact becomes
  // booked (and leaves the list); their ids.
  std::vector<std::string> promoteBooked();
  // The visible list, all of it or that of `clientIds`, soonest first.
  std::vector<AlertRow> visibleList();
  std::vector<AlertRow> visibleList(const std::vector<std::string>& clientIds);

 private:
  void connect();

  Database& db_;
  std::array<std::unique_ptr<PgLink>, 2> links_;
};

// The writes on one alert row, through the worker. Each answers the row's client, none
// when no row has that id.
std::optional<std::string> markAlertContacted(Database& db, const std::string& alertId);
std::optional<std::string> snoozeAlert(Database& db, const std::string& alertId, const std::string& untilDate);
std::optional<std::string> dismissAlert(Database& db, const std::string& alertId);

}  // namespace orbisk::store
