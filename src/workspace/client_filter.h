// The sidebar's client list: which clients pass the search text, the status filter and
// the tag filter.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orbisk::workspace {

struct SidebarFilter {
  std::string searchText;      // as typed: lower-cased, not trimmed
  std::string status = "all";  // "all", "active" or "passive"
  std::string tag;             // trimmed and compared ignoring case; empty passes all
};

// What the filters read of one client, lower-cased once when the row is read rather than
// on every keystroke. A NULL column is empty text (it then contains no search text).
struct ClientSearchText {
  std::string name, birthPlace, email, tags;  // lower-cased columns
  std::vector<std::string> tagSet;            // parsed tags, lower-cased
  std::string status;                         // as stored
};
ClientSearchText searchTextOf(const nlohmann::json& client);

// The filter with its search text and tag already lower-cased (and the tag trimmed).
class PreparedFilter {
 public:
  explicit PreparedFilter(const SidebarFilter& filter);
  bool passes(const ClientSearchText& client) const;

 private:
  std::string needle_, status_, tag_;
};

// Ids of the clients (given in name order) that pass, in the same order.
std::vector<std::string> sidebarClientIds(const nlohmann::json& clients, const SidebarFilter& filter);

}  // namespace orbisk::workspace
