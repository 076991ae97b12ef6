// The outreach refresh: the transit scan of every active client, the removal of the age
// alerts of earlier versions, the promotion of contacted alerts that led to a booking,
// and the reload of the visible list. Runs on the refresher's thread (alert_refresher.h)
// over the repository's connections.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "store/alert_repository.h"
#include "store/backup.h"

namespace orbisk::outreach {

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
std::vector<store::AlertRow> refreshTransitAlerts(store::AlertRepository& alerts, std::int64_t nowMs,
                                                  AlertRefreshStats* stats = nullptr);

// The scan alone, without a database: the rows the refresh would insert for `clients`
// (all taken as active) at `nowMs`, in the order the refresh writes them, scanned on up
// to `threads` threads (two at most). Skipped clients are logged as there. Once
// `cancelled` is set, the scan stops soon and returns what it has.
std::vector<store::NewAlert> scanTransitRows(const std::vector<store::ScanClient>& clients, std::int64_t nowMs,
                                             unsigned threads = 2, const std::atomic<bool>* cancelled = nullptr);

// The scan a restore runs beside its checks (store::checkBackup), at `nowMs`.
store::AlertScan restoreScan(std::int64_t nowMs);

// The same refresh after a change to a few clients (`clientIds`; deleted ones included):
// scans only those of them that are active, runs the same removal and promotion
// statements, and returns `previous` with the rows those statements and clients changed
// replaced. The result is the list the whole refresh would give, as long as nothing else
// changed since `previous` was read and the day is the same.
std::vector<store::AlertRow> refreshClientAlerts(store::AlertRepository& alerts,
                                                 const std::vector<std::string>& clientIds, std::int64_t nowMs,
                                                 std::vector<store::AlertRow> previous,
                                                 AlertRefreshStats* stats = nullptr);

}  // namespace orbisk::outreach
