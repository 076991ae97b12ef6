// The outreach refresh: the transit scan of every active client, the removal of "Yaş"
// alerts, the promotion of contacted alerts that led to a booking, and the reload of the
// visible list. Runs on the refresh thread over connections of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/alert_list.h"

namespace orbisk::store {

using Json = nlohmann::json;

// The worker's connection as the refresh uses it.
struct AlertConnection {
  std::function<Json(const std::string& sql, const Json& params)> query;
  // One statement once per parameter list, the lists coming in batches from `next` (false
  // when there are no more); each statement stands on its own. `next` may be called from
  // several threads at once, each call taking a whole batch.
  std::function<void(const std::string& sql, const std::function<bool(std::vector<Json>& batch)>& next)> queryEach;
  // One statement whose rows are handed over one by one.
  std::function<void(const std::string& sql, const Json& params, const std::function<void(const RowView&)>& each)>
      forEachRow;
};

struct AlertRefreshStats {
  std::size_t clients = 0;  // active clients scanned
  std::size_t skipped = 0;  // active clients left out: their chart cannot be computed (logged)
  std::size_t found = 0;    // transits found (inserted or already there)
  double scanMs = 0;        // from the table's start to the last client scanned (inserts run alongside)
  double totalMs = 0;       // the whole refresh, statements included
};

// Runs the whole refresh at `nowMs` and returns the new visible list. A client whose chart
// cannot be computed is logged and left out; any other failure throws, and rows already
// written stay. The scan uses up to two threads besides the caller's
// (the astronomy layer keeps its state per thread).
std::vector<AlertRow> refreshTransitAlerts(const AlertConnection& conn, std::int64_t nowMs,
                                           AlertRefreshStats* stats = nullptr);

// The scan alone, without a database: the rows the refresh would insert for `clients`
// (objects with the clients table's id, birth_date, birth_time and timezone; all taken
// as active) at `nowMs`, each as [client_id, transit_name, target_date], in the order
// the refresh writes them, scanned on up to `threads` threads (two at most). Skipped
// clients are logged as there. Once `cancelled` is set, the scan stops soon and returns
// what it has.
std::vector<Json> scanTransitRows(const Json& clients, std::int64_t nowMs, unsigned threads = 2,
                                  const std::atomic<bool>* cancelled = nullptr);

// The same refresh after a change to a few clients (`clientIds`; deleted ones included):
// scans only those of them that are active, runs the same removal and promotion
// statements, and returns `previous` with the rows those statements and clients changed
// replaced. The result is the list the whole refresh would give, as long as nothing else
// changed since `previous` was read and the day is the same.
std::vector<AlertRow> refreshClientAlerts(const AlertConnection& conn, const std::vector<std::string>& clientIds,
                                          std::int64_t nowMs, std::vector<AlertRow> previous,
                                          AlertRefreshStats* stats = nullptr);

}  // namespace orbisk::store
