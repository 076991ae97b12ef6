// The outreach refresh: the transit scan of every active client, the removal of "Yaş"
// alerts, the promotion of contacted alerts that led to a booking, and the reload of the
// visible list. Runs on the refresh thread over connections of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orbisk::store {

using Json = nlohmann::json;

// The worker's connection as the refresh uses it.
struct AlertConnection {
  std::function<Json(const std::string& sql, const Json& params)> query;
  // One statement once per parameter list, the lists coming in batches from `next` (false
  // when there are no more); each statement stands on its own. `next` may be called from
  // several threads at once, each call taking a whole batch.
  std::function<void(const std::string& sql, const std::function<bool(std::vector<Json>& batch)>& next)> queryEach;
};

struct AlertRefreshStats {
  std::size_t clients = 0;  // active clients scanned
  std::size_t found = 0;    // transits found (inserted or already there)
  double scanMs = 0;   // from the table's start to the last client scanned (inserts run alongside)
  double totalMs = 0;  // the whole refresh, statements included
};

// Runs the whole refresh at `nowMs` and returns the new visible list. Throws on the first
// failure; rows already written stay. The scan uses up to two threads besides the caller's
// (the astronomy layer keeps its state per thread).
Json refreshTransitAlerts(const AlertConnection& conn, std::int64_t nowMs, AlertRefreshStats* stats = nullptr);

}  // namespace orbisk::store
