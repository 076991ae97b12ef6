// loadWorkspaceData: everything the main window lists and counts, read fresh after
// start-up and after every change.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace orbisk::store {

using Json = nlohmann::json;
class Database;

struct WorkspaceLoadInput {
  std::optional<std::string> selectedClientId;  // the client whose card is open
  int currentYear = 0;                          // local calendar year of "now"
  std::string formCurrency = "$";               // shown with 0 when there is no revenue
  std::string numberLocale = "en-US";           // digit grouping of the revenue text
};

// Result fields: clients, sessions (with client_name), packages, stats {totalClients,
// totalSessions, annualRevenue, contacted, booked}; with a selected client that still
// exists also selectedClient, selectedSessions, selectedPackages and usedCounts
// (package id → sessions drawn). A failing step is logged ("Error loading data:"),
// ends the load, and its message is returned as loadError next to the lists already read.
Json loadWorkspaceData(Database& db, const WorkspaceLoadInput& input);

}  // namespace orbisk::store
