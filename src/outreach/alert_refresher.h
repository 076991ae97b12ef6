// The outreach refresh as a run schedules it: on a thread and connections of its own,
// beside the workspace's statements, once when the database opens, again when asked, and
// for one changed client a moment after its write. Holds the visible list between
// refreshes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "outreach/alert_refresh.h"
#include "store/alert_repository.h"
#include "store/database.h"

namespace orbisk::outreach {

using Json = nlohmann::json;

// "Now" of the refresh, UTC milliseconds.
using RefreshClock = std::function<std::int64_t()>;

// A row of the list as the views and scripts read it: the columns of transit_alerts plus
// client_name.
Json alertRowJson(const store::AlertRow& row);

class AlertRefresher {
 public:
  // Starts its thread; the refresh at opening runs as soon as `db` is open, unless `held`
  // (then it waits for releaseRefreshes: the program reads its practice first, with both
  // cores, and then lets the scan start). Reads the system clock unless given another one
  // (tests pin it). `db` outlives the refresher.
  explicit AlertRefresher(store::Database& db, RefreshClock clock = {}, bool held = false);
  // A refresh under way finishes first.
  ~AlertRefresher();
  AlertRefresher(const AlertRefresher&) = delete;
  AlertRefresher& operator=(const AlertRefresher&) = delete;

  // The whole refresh: transit scan of the active clients, booked promotion, and the
  // reload of the visible list; returns once it has finished. Never throws: a failure is
  // logged and the previous list stays. Refreshes run one after another; a caller
  // arriving while a refresh is asked for but not started shares that one, since it
  // starts after the caller's own earlier writes.
  void refreshAlerts();
  // The refresh after a change to one client (added, edited, re-statused, deleted): asks
  // for it and returns at once. It starts a moment later (the reads that follow the write
  // go first), scans that client only, and leaves the list a whole refresh would give.
  // Several asked for before one starts run as one; a whole refresh asked for meanwhile
  // covers them.
  void refreshClientAlertsLater(const std::string& clientId);
  // Lets refreshes held at construction start.
  void releaseRefreshes();
  // Blocks until every refresh asked for so far (the one at opening included) has finished.
  // A client's refresh still waiting for its moment starts at once.
  void waitForRefreshes();

  Json transitAlerts() const;
  // The same rows handed to `read` as they are held (no JSON between), under the list's lock.
  void readTransitAlerts(const std::function<void(const std::vector<store::AlertRow>&)>& read) const;
  // Grows each time a refresh replaces the visible list: what was built from it is old then.
  std::uint64_t alertListVersion() const;
  // The rows of the list that belong to one client, soonest first.
  Json clientAlerts(const std::string& clientId) const;
  // Counts and timings of the last refresh that finished.
  AlertRefreshStats lastAlertRefresh() const;

 private:
  void loop();
  void runRefresh(const std::vector<std::string>& clients);
  std::int64_t now() const;

  store::Database& db_;
  RefreshClock clock_;
  store::AlertRepository repository_;  // the refresher's thread alone uses it
  std::uint64_t openedCall_ = 0;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<store::AlertRow> list_;
  std::uint64_t listVersion_ = 0;
  bool wholeListRead_ = false;     // a whole refresh has filled list_
  std::int64_t wholeListDay_ = 0;  // the UTC day of that refresh
  AlertRefreshStats lastRefresh_;
  // Whole refreshes asked for, started and finished, counted since construction.
  std::uint64_t asked_ = 0, started_ = 0, done_ = 0;
  std::vector<std::string> clientRefreshes_;                // asked for, not started
  std::chrono::steady_clock::time_point clientRefreshDue_;  // when those may start
  bool clientRefreshRunning_ = false;
  bool held_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace orbisk::outreach
