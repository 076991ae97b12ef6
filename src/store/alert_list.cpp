/*
 * Builds the statement that reads the visible alerts, turns each result row into an AlertRow and
 * each AlertRow into the JSON shape `query` gives. alertRowOf reads cells by position, so the
 * SELECT column order in alertListSql and the indices there must change together.
 */
#include "store/alert_list.h"

#include <algorithm>

#include "store/pg_link.h"

namespace orbisk::store {

namespace {
std::optional<std::string> optionalCell(const RowView& row, int column) {
  if (row.isNull(column)) return std::nullopt;
  return std::string(row.text(column));
}
Json optionalJson(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }
}  // namespace

// Snoozed rows come back once snooze_until reaches today. For example, a row snoozed until today's
// date is listed.
std::string alertListSql(bool forClients) {
  return std::string(
             "SELECT a.id, a.client_id, a.transit_name, a.target_date, a.dismissed, a.status, a.contacted_at, "
             "a.snooze_until, c.name as client_name FROM transit_alerts a JOIN clients c ON a.client_id = c.id "
             "WHERE a.dismissed = FALSE AND (a.snooze_until IS NULL OR a.snooze_until <= CURRENT_DATE) ") +
         (forClients ? "AND a.client_id = ANY($1::uuid[]) " : "") + "ORDER BY a.target_date ASC";
}

AlertRow alertRowOf(const RowView& row) {
  AlertRow a;
  a.id = std::string(row.text(0));
  a.clientId = std::string(row.text(1));
  a.transitName = std::string(row.text(2));
  a.targetDate = std::string(row.text(3));
  // PostgreSQL's text form of a boolean is "t" or "f".
  a.dismissed = row.text(4) == "t";
  a.status = optionalCell(row, 5);
  a.contactedAt = optionalCell(row, 6);
  a.snoozeUntil = optionalCell(row, 7);
  a.clientName = std::string(row.text(8));
  return a;
}

Json alertRowJson(const AlertRow& a) {
  return {{"id", a.id},
          {"client_id", a.clientId},
          {"transit_name", a.transitName},
          {"target_date", a.targetDate},
          {"dismissed", a.dismissed},
          {"status", optionalJson(a.status)},
          {"contacted_at", optionalJson(a.contactedAt)},
          {"snooze_until", optionalJson(a.snoozeUntil)},
          {"client_name", a.clientName}};
}

Json alertListJson(const std::vector<AlertRow>& rows) {
  Json out = Json::array();
  for (const auto& r : rows) out.push_back(alertRowJson(r));
  return out;
}

// The sort is stable, so rows with the same target date keep the order they already had.
void sortAlertList(std::vector<AlertRow>& rows) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const AlertRow& a, const AlertRow& b) { return a.targetDate < b.targetDate; });
}

}  // namespace orbisk::store
