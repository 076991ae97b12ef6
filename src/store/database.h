// The practice database as the rest of the program sees it: opened once per run in the
// background, then `query` for every read and write. Those statements run on one worker
// thread over one connection, in the order they were issued. The outreach refresh runs
// beside them on a thread and connections of its own.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/alert_refresh.h"
#include "store/store_error.h"

namespace orbisk::store {

using Json = nlohmann::json;
class PrivateCluster;
class PgLink;
struct LinkSettings;

inline constexpr const char* DATABASE_NAME = "orbisk-db-v1";
inline constexpr const char* NOT_INITIALIZED = "Database not initialized";
inline constexpr const char* INIT_FAILED = "Failed to initialize database";

struct DatabaseOptions {
  std::string dataDir;      // the private cluster lives here unless databaseUrl is set
  std::string databaseUrl;  // an existing server: a libpq URL or key=value settings
  std::string databaseName = DATABASE_NAME;  // used when the URL names no database
};

// "Now" of the outreach refresh, UTC milliseconds.
using RefreshClock = std::function<std::int64_t()>;

struct DatabaseState {
  bool loading = true;
  std::optional<std::string> error;
};

class Database {
 public:
  // Starts opening at once on the worker thread; returns without waiting. The outreach
  // refresh reads the system clock unless given another one (tests pin it).
  explicit Database(DatabaseOptions options, RefreshClock clock = {});
  // Closes the connection and stops the private server when this run started it.
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  DatabaseState state() const;
  // Blocks until opening has finished; true when the database is ready.
  bool waitUntilOpened() const;

  // One statement with positional parameters $1, $2, ... (a JSON array). Returns the
  // rows as a JSON array of objects. Throws StoreError: NOT_INITIALIZED without a
  // database, else the server's message. Statements issued while opening wait for it.
  Json query(const std::string& sql, const Json& params = Json::array());
  std::future<Json> queryAsync(std::string sql, Json params = Json::array());

  // The outreach refresh: transit scan of the active clients, booked promotion, and the
  // reload of the visible list; returns once it has finished. Never throws: a failure is
  // logged and the previous list stays. Runs once by itself as soon as the database is
  // open, beside the statements of `query`. Refreshes run one after another; a caller
  // arriving while a refresh is asked for but not started shares that one, since it
  // starts after the caller's own earlier writes.
  void refreshAlerts();
  // Blocks until every refresh asked for so far (the one at opening included) has finished.
  void waitForRefreshes();
  Json transitAlerts() const;
  // Counts and timings of the last refresh that finished.
  AlertRefreshStats lastAlertRefresh() const;

  // The private cluster when this run uses one (tests and benchmarks look at it).
  const PrivateCluster* cluster() const { return cluster_.get(); }

 private:
  void post(std::function<void()> task);
  void workerLoop();
  void refresherLoop();
  void open();
  Json execute(const std::string& sql, const Json& params);
  void runRefresh();
  // A link that works: `link` itself, or a new one when the server dropped it. A private
  // server that went away (another run started it and has quit) is started again.
  void keepLinked(std::unique_ptr<PgLink>& link);

  DatabaseOptions options_;
  RefreshClock clock_;
  std::unique_ptr<PrivateCluster> cluster_;
  std::unique_ptr<PgLink> link_;                         // the worker's
  std::array<std::unique_ptr<PgLink>, 2> refreshLinks_;  // the refresher's
  std::unique_ptr<LinkSettings> settings_;               // set once opened
  std::mutex clusterMutex_;                              // the worker and the refresher both may restart it

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  DatabaseState state_;
  Json transitAlerts_ = Json::array();
  AlertRefreshStats lastRefresh_;
  // Refreshes asked for, started and finished, counted since construction.
  std::uint64_t refreshAsked_ = 0, refreshStarted_ = 0, refreshDone_ = 0;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread worker_;
  std::thread refresher_;
};

}  // namespace orbisk::store
