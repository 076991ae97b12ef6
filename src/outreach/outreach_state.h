// What the astrologer did about opportunities, as pure steps: the day a snooze ends, the
// dismissal map of derived rows kept in the "orbisk-dismissed-ops" preference, and the
// desktop notifications of transits due within a week (each raised once per UTC day).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "outreach/opportunities.h"

namespace orbisk::outreach {

// The local date and time in `zone` (IANA; empty: UTC) advanced by `days` calendar days,
// the wall-clock time kept across a daylight-saving change, as its UTC calendar date.
std::string snoozeUntil(std::int64_t now, int days, const std::string& zone);

// The stored map; a value that is not an object gives an empty map, entries that are not
// texts are left out.
DismissedMap parseDismissedMap(const nlohmann::json& stored);
// The map with `key` set to today's UTC date, as the object to store.
nlohmann::json withDismissal(const DismissedMap& map, const std::string& key, std::int64_t now);
// Only dormant and follow-up keys may be dismissed this way.
bool isDerivedKey(const std::string& key);

struct NearNotification {
  std::string tag, title, body;
};

// The notifications to raise now: rows not contacted and due in 0..7 days whose tag
// (alert id, "-", today's UTC date) is not yet in `notified`; their tags are added.
std::vector<NearNotification> notifyNearOpportunities(const std::vector<OutreachAlert>& alerts,
                                                      const std::map<std::string, std::string>& clientNames,
                                                      std::int64_t now, const std::string& language,
                                                      std::set<std::string>& notified);

}  // namespace orbisk::outreach
