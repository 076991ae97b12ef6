// The visible outreach list held in memory as compact rows: the outreach rows still to act
// on (not dismissed, not snoozed past today), each with its client's name, soonest first.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orbisk::store {

using Json = nlohmann::json;
class RowView;

struct AlertRow {
  std::string id, clientId, transitName, targetDate;
  bool dismissed = false;
  std::optional<std::string> status, contactedAt, snoozeUntil;
  std::string clientName;
};

// The statement that reads the list; `forClients` limits it to the clients of $1 (a
// uuid array).
std::string alertListSql(bool forClients);
// One row of that statement.
AlertRow alertRowOf(const RowView& row);
// A row as `query` would give it: the columns of transit_alerts plus client_name.
Json alertRowJson(const AlertRow& row);
Json alertListJson(const std::vector<AlertRow>& rows);

// Soonest target date first; equal dates keep their order.
void sortAlertList(std::vector<AlertRow>& rows);

}  // namespace orbisk::store
