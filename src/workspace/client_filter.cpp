/*
 * Decides which clients the sidebar lists. searchTextOf reads and lower-cases a client row's
 * searched columns once, PreparedFilter lower-cases and trims the filter once, and passes compares
 * the two for one row. sidebarClientIds runs them over every row and keeps the rows' order.
 */
#include "workspace/client_filter.h"

#include <algorithm>

#include "workspace/tags.h"

namespace orbisk::workspace {

namespace {

using Json = nlohmann::json;

std::string lowerColumn(const Json& row, const char* column) {
  const auto it = row.find(column);
  // A missing or non-string column gives empty text, which never contains a non-empty needle.
  return (it != row.end() && it->is_string()) ? lowerCase(it->get_ref<const std::string&>()) : std::string();
}

}  // namespace

ClientSearchText searchTextOf(const Json& client) {
  ClientSearchText out;
  out.name = lowerColumn(client, "name");
  out.birthPlace = lowerColumn(client, "birth_place");
  out.email = lowerColumn(client, "email");
  out.tags = lowerColumn(client, "tags");
  const auto tags = client.find("tags");
  if (tags != client.end() && tags->is_string())
    for (const auto& t : parseTags(tags->get_ref<const std::string&>())) out.tagSet.push_back(lowerCase(t));
  const auto status = client.find("status");
  if (status != client.end() && status->is_string()) out.status = status->get<std::string>();
  return out;
}

PreparedFilter::PreparedFilter(const SidebarFilter& filter)
    : needle_(lowerCase(filter.searchText)), status_(filter.status), tag_(lowerCase(trimText(filter.tag))) {}

bool PreparedFilter::passes(const ClientSearchText& c) const {
  // The needle may sit in any of the four columns, including the raw tags text, so a partial tag
  // matches here even though the tag filter below needs a whole tag.
  if (!needle_.empty() && c.name.find(needle_) == std::string::npos &&
      c.birthPlace.find(needle_) == std::string::npos && c.email.find(needle_) == std::string::npos &&
      c.tags.find(needle_) == std::string::npos)
    return false;
  // Status is compared exactly as stored; only "all" switches this check off.
  if (status_ != "all" && c.status != status_) return false;
  // The tag must equal one parsed, lower-cased tag: a filter of "vip" passes "VIP" but not "vip2".
  if (!tag_.empty() && std::find(c.tagSet.begin(), c.tagSet.end(), tag_) == c.tagSet.end()) return false;
  return true;
}

std::vector<std::string> sidebarClientIds(const Json& clients, const SidebarFilter& filter) {
  const PreparedFilter prepared(filter);
  std::vector<std::string> ids;
  for (const auto& client : clients)
    if (prepared.passes(searchTextOf(client))) ids.push_back(client.value("id", ""));
  return ids;
}

}  // namespace orbisk::workspace
