// The sidebar's client list: which clients pass the search text, the status filter and
// the tag filter.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orbisk::workspace {

struct SidebarFilter {
  std::string searchText;          // as typed: lower-cased, not trimmed
  std::string status = "all";      // "all", "active" or "passive"
  std::string tag;                 // trimmed and compared ignoring case; empty passes all
};

// A client row (database columns) against all three filters.
bool passesSidebarFilter(const nlohmann::json& client, const SidebarFilter& filter);

// Ids of the clients (given in name order) that pass, in the same order.
std::vector<std::string> sidebarClientIds(const nlohmann::json& clients, const SidebarFilter& filter);

}  // namespace orbisk::workspace
