#include "workspace/client_filter.h"

#include "workspace/tags.h"

namespace orbisk::workspace {

namespace {

using Json = nlohmann::json;

const std::string* textColumn(const Json& row, const char* column) {
  const auto it = row.find(column);
  return (it != row.end() && it->is_string()) ? &it->get_ref<const std::string&>() : nullptr;
}

bool containsLower(const std::string* value, const std::string& needle) {
  return value && lowerCase(*value).find(needle) != std::string::npos;
}

}  // namespace

bool passesSidebarFilter(const Json& client, const SidebarFilter& filter) {
  if (!filter.searchText.empty()) {
    const std::string needle = lowerCase(filter.searchText);
    if (!containsLower(textColumn(client, "name"), needle) && !containsLower(textColumn(client, "birth_place"), needle) &&
        !containsLower(textColumn(client, "email"), needle) && !containsLower(textColumn(client, "tags"), needle))
      return false;
  }
  if (filter.status != "all") {
    const std::string* status = textColumn(client, "status");
    if (!status || *status != filter.status) return false;
  }
  const std::string tag = lowerCase(trimText(filter.tag));
  if (!tag.empty()) {
    const std::string* stored = textColumn(client, "tags");
    bool found = false;
    for (const auto& t : parseTags(stored ? std::optional<std::string_view>(*stored) : std::nullopt))
      if (lowerCase(t) == tag) {
        found = true;
        break;
      }
    if (!found) return false;
  }
  return true;
}

std::vector<std::string> sidebarClientIds(const Json& clients, const SidebarFilter& filter) {
  std::vector<std::string> ids;
  for (const auto& client : clients)
    if (passesSidebarFilter(client, filter)) ids.push_back(client.value("id", ""));
  return ids;
}

}  // namespace orbisk::workspace
