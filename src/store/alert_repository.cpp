/*
 * Runs the outreach statements on transit_alerts and reads their rows into typed structs. Each
 * repository method calls connect() first, then reads, deletes or promotes over the first of two
 * links. insertAll spreads its batches over both links through queryEachOnBoth, with a helper
 * thread driving the second. The single-row writes go through Database::query instead and answer
 * the touched row's client.
 */
#include "store/alert_repository.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include "store/database.h"
#include "store/pg_link.h"

namespace orbisk::store {

namespace {

// Column order matters: scanClientOf reads id, birth date, birth time, zone and offset by index 0
// to 4.
constexpr const char* ACTIVE_CLIENTS_SQL =
    "SELECT id, birth_date, birth_time, timezone, birth_utc_offset FROM clients WHERE status = 'active'";
constexpr const char* ACTIVE_CLIENTS_OF_SQL =
    "SELECT id, birth_date, birth_time, timezone, birth_utc_offset FROM clients WHERE status = 'active' AND id = ANY($1::uuid[])";

// A row already present for the same client, transit and date is skipped, so rerunning a scan
// inserts nothing twice.
constexpr const char* INSERT_SQL =
    "INSERT INTO transit_alerts (client_id, transit_name, target_date)\n"
    "VALUES ($1, $2, $3)\n"
    "ON CONFLICT (client_id, transit_name, target_date) DO NOTHING";

// $1: AGE_ALERT_MARK, which makes a name an age alert (alertKindOf).
constexpr const char* DELETE_AGE_ALERTS_SQL =
    "DELETE FROM transit_alerts WHERE strpos(transit_name, $1) > 0 RETURNING id";

// A contacted alert whose client has a session created after the contact was booked.
constexpr const char* PROMOTE_BOOKED_SQL =
    "UPDATE transit_alerts a SET status = 'booked', dismissed = TRUE WHERE a.status = 'contacted' AND "
    "a.contacted_at IS NOT NULL AND EXISTS (SELECT 1 FROM sessions s WHERE s.client_id = a.client_id AND "
    "s.created_at > a.contacted_at) RETURNING a.id";

// A snoozed alert comes back once its snooze date is today or earlier: one snoozed until today
// shows, one snoozed until tomorrow stays hidden.
constexpr const char* VISIBLE_LIST_SQL =
    "SELECT a.id, a.client_id, a.transit_name, a.target_date, a.dismissed, a.status, a.contacted_at, "
    "a.snooze_until, c.name as client_name FROM transit_alerts a JOIN clients c ON a.client_id = c.id "
    "WHERE a.dismissed = FALSE AND (a.snooze_until IS NULL OR a.snooze_until <= CURRENT_DATE) "
    "ORDER BY a.target_date ASC";
constexpr const char* VISIBLE_LIST_OF_SQL =
    "SELECT a.id, a.client_id, a.transit_name, a.target_date, a.dismissed, a.status, a.contacted_at, "
    "a.snooze_until, c.name as client_name FROM transit_alerts a JOIN clients c ON a.client_id = c.id "
    "WHERE a.dismissed = FALSE AND (a.snooze_until IS NULL OR a.snooze_until <= CURRENT_DATE) "
    "AND a.client_id = ANY($1::uuid[]) ORDER BY a.target_date ASC";

// The client id is cast to text so clientOfWrite finds it as a JSON string.
constexpr const char* MARK_CONTACTED_SQL =
    "UPDATE transit_alerts SET status = 'contacted', contacted_at = CURRENT_TIMESTAMP WHERE id = $1 "
    "RETURNING client_id::text AS client_id";
constexpr const char* SNOOZE_SQL =
    "UPDATE transit_alerts SET status = 'snoozed', snooze_until = $2 WHERE id = $1 "
    "RETURNING client_id::text AS client_id";
constexpr const char* DISMISS_SQL =
    "UPDATE transit_alerts SET dismissed = TRUE WHERE id = $1 RETURNING client_id::text AS client_id";

// Keeps NULL apart from an empty text value.
std::optional<std::string> optionalCell(const RowView& row, int column) {
  if (row.isNull(column)) return std::nullopt;
  return std::string(row.text(column));
}

// Indices follow the SELECT of the visible-list statements, so both change together; the boolean
// arrives in PostgreSQL text form, where only "t" is true.
AlertRow alertRowOf(const RowView& row) {
  AlertRow a;
  a.id = std::string(row.text(0));
  a.clientId = std::string(row.text(1));
  a.transitName = std::string(row.text(2));
  a.targetDate = std::string(row.text(3));
  a.dismissed = row.text(4) == "t";
  a.status = optionalCell(row, 5);
  a.contactedAt = optionalCell(row, 6);
  a.snoozeUntil = optionalCell(row, 7);
  a.clientName = std::string(row.text(8));
  a.kind = alertKindOf(a.transitName);
  return a;
}

// A NULL offset leaves the zone's rules to decide; a non-numeric offset makes std::stoi throw.
ScanClient scanClientOf(const RowView& row) {
  std::optional<int> offset;
  if (!row.isNull(4)) offset = std::stoi(std::string(row.text(4)));
  return {std::string(row.text(0)), std::string(row.text(1)), std::string(row.text(2)), std::string(row.text(3)),
          offset};
}

// A uuid[] parameter.
Json idArray(const std::vector<std::string>& ids) {
  // Builds a PostgreSQL array literal: ids a and b give {a,b}, and an empty list gives {}, which
  // matches no row.
  std::string text = "{";
  for (const auto& id : ids) text += (text.size() > 1 ? "," : "") + id;
  return Json::array({text + "}"});
}

// The rows of one statement, each read by `of`.
template <class Row>
std::vector<Row> rowsOf(PgLink& link, const char* sql, const Json& params, Row (*of)(const RowView&)) {
  std::vector<Row> rows;
  link.forEachRow(sql, params, [&](const RowView& row) { rows.push_back(of(row)); });
  return rows;
}

// Reads column 0, the id each RETURNING clause yields.
std::vector<std::string> idsOf(PgLink& link, const char* sql, const Json& params = Json::array()) {
  std::vector<std::string> ids;
  link.forEachRow(sql, params, [&](const RowView& row) { ids.emplace_back(row.text(0)); });
  return ids;
}

// One statement for many parameter lists over two connections at once: two server
// processes share the work, each taking whole batches. The first failure stops both.
void queryEachOnBoth(PgLink& first, PgLink& second, const std::string& sql,
                     const std::function<bool(std::vector<Json>&)>& next) {
  // Once either connection fails, guarded answers false, so neither takes another batch.
  std::atomic<bool> failed{false};
  const auto guarded = [&](std::vector<Json>& batch) { return !failed && next(batch); };
  std::exception_ptr secondFailure;
  // The second connection runs on this helper thread while the first runs on the caller's, so next
  // must tolerate two callers.
  std::thread helper([&] {
    try {
      second.queryEach(sql, guarded);
    } catch (...) {
      secondFailure = std::current_exception();
      failed = true;
    }
  });
  std::exception_ptr firstFailure;
  try {
    first.queryEach(sql, guarded);
  } catch (...) {
    firstFailure = std::current_exception();
    failed = true;
  }
  // Joined before any rethrow, so the helper never outlives the locals it captures by reference.
  helper.join();
  // When both fail, the first connection's error is the one thrown.
  if (firstFailure) std::rethrow_exception(firstFailure);
  if (secondFailure) std::rethrow_exception(secondFailure);
}

// Answers the first returned row's client id; when no row matches the id, the result is empty and
// this gives nullopt.
std::optional<std::string> clientOfWrite(Database& db, const char* sql, const Json& params) {
  const Json rows = db.query(sql, params);
  for (const Json& row : rows)
    if (row.contains("client_id") && row["client_id"].is_string()) return row["client_id"].get<std::string>();
  return std::nullopt;
}

}  // namespace

void sortAlertList(std::vector<AlertRow>& rows) {
  // Dates compare as text, which matches date order for fixed-width YYYY-MM-DD; the sort is
  // stable, so rows on one date keep the query's order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const AlertRow& a, const AlertRow& b) { return a.targetDate < b.targetDate; });
}

AlertRepository::AlertRepository(Database& db) : db_(db) {}
AlertRepository::~AlertRepository() = default;

// Hands both links to connectBeside on every call.
void AlertRepository::connect() {
  for (auto& link : links_) db_.connectBeside(link);
}

std::vector<ScanClient> AlertRepository::activeClients() {
  connect();
  return rowsOf(*links_[0], ACTIVE_CLIENTS_SQL, Json::array(), scanClientOf);
}

std::vector<ScanClient> AlertRepository::activeClients(const std::vector<std::string>& clientIds) {
  connect();
  return rowsOf(*links_[0], ACTIVE_CLIENTS_OF_SQL, idArray(clientIds), scanClientOf);
}

void AlertRepository::insertAll(const std::function<bool(std::vector<NewAlert>&)>& next) {
  connect();
  // Each call pulls one NewAlert batch from next and turns it into client, transit and date
  // parameter lists, moving the strings out.
  queryEachOnBoth(*links_[0], *links_[1], INSERT_SQL, [&](std::vector<Json>& batch) {
    std::vector<NewAlert> rows;
    if (!next(rows)) return false;
    batch.clear();
    batch.reserve(rows.size());
    for (NewAlert& row : rows)
      batch.push_back(Json::array({std::move(row.clientId), std::move(row.transitName), std::move(row.targetDate)}));
    return true;
  });
}

std::vector<std::string> AlertRepository::removeAgeAlerts() {
  connect();
  // AGE_ALERT_MARK goes in as $1, so strpos finds it as a plain substring.
  return idsOf(*links_[0], DELETE_AGE_ALERTS_SQL, Json::array({std::string(AGE_ALERT_MARK)}));
}

std::vector<std::string> AlertRepository::promoteBooked() {
  connect();
  return idsOf(*links_[0], PROMOTE_BOOKED_SQL);
}

std::vector<AlertRow> AlertRepository::visibleList() {
  connect();
  return rowsOf(*links_[0], VISIBLE_LIST_SQL, Json::array(), alertRowOf);
}

std::vector<AlertRow> AlertRepository::visibleList(const std::vector<std::string>& clientIds) {
  connect();
  return rowsOf(*links_[0], VISIBLE_LIST_OF_SQL, idArray(clientIds), alertRowOf);
}

// These writes go through Database rather than the repository's links.
std::optional<std::string> markAlertContacted(Database& db, const std::string& alertId) {
  return clientOfWrite(db, MARK_CONTACTED_SQL, Json::array({alertId}));
}

std::optional<std::string> snoozeAlert(Database& db, const std::string& alertId, const std::string& untilDate) {
  return clientOfWrite(db, SNOOZE_SQL, Json::array({alertId, untilDate}));
}

std::optional<std::string> dismissAlert(Database& db, const std::string& alertId) {
  return clientOfWrite(db, DISMISS_SQL, Json::array({alertId}));
}

}  // namespace orbisk::store
