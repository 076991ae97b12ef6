// The practice database as the rest of the program sees it: opened once per run in the
// background, then `query` for every read and write. Those statements run on one worker
// thread over one connection, in the order they were issued. The outreach refresh runs
// beside them on a thread and connections of its own.
#pragma once

#include <array>
#include <chrono>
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
class RowView;
struct LinkSettings;

inline constexpr const char* DATABASE_NAME = "orbisk-db-v1";
inline constexpr const char* NOT_INITIALIZED = "Database not initialized";
inline constexpr const char* INIT_FAILED = "Failed to initialize database";
inline constexpr const char* CONNECTION_LOST = "The connection to the database was lost; please try again.";

struct DatabaseOptions {
  std::string dataDir;                       // the private cluster lives here unless databaseUrl is set
  std::string databaseUrl;                   // an existing server: a libpq URL or key=value settings
  std::string databaseName = DATABASE_NAME;  // used when the URL names no database
  // The refresh at opening waits for releaseRefreshes(): the program reads its practice
  // first, with both cores, and then lets the scan start.
  bool holdRefreshes = false;
};

// "Now" of the outreach refresh, UTC milliseconds.
using RefreshClock = std::function<std::int64_t()>;

struct DatabaseState {
  bool loading = true;
  std::optional<std::string> error;
  bool diskFull = false;  // the error is a full disk; the opening is tried again meanwhile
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
  // One statement whose rows are handed to `each` one by one, on the worker thread, as
  // the server's text (for many rows read into records of fixed shape). Throws as `query`.
  void forEachRow(const std::string& sql, const Json& params, const std::function<void(const RowView&)>& each);
  // Runs `body` as one transaction on the worker's connection: the statements `body`
  // issues through `query` (on the worker thread, where it runs) join it, and nothing
  // else runs on that connection meanwhile. Commits when `body` returns; rolls back and
  // rethrows when it throws. Inside a transaction, another one simply joins it.
  void transaction(const std::function<void()>& body);
  // The same for a writer that applies the rows it writes to its own copy (the practice in
  // memory): the change notices this transaction sends about the tables in `applied` are
  // not handed back by takeChangeNotices. Other programs on the database still get them.
  void transaction(const std::function<void()>& body, const std::vector<std::string>& applied);
  // A "COPY ... FROM STDIN" on the worker's connection (inside a transaction, as part of
  // it), its data filled in piece by piece by `next`; see PgLink::copyIn.
  void copyIn(const std::string& sql, const std::function<bool(std::string&)>& next);
  // The same on a connection of its own, on the caller's thread, beside the worker's
  // statements: a large read that need neither wait behind them nor hold them up. One
  // such read at a time; waits for the opening.
  void forEachRowAside(const std::string& sql, const Json& params, const std::function<void(const RowView&)>& each);

  // The outreach refresh: transit scan of the active clients, booked promotion, and the
  // reload of the visible list; returns once it has finished. Never throws: a failure is
  // logged and the previous list stays. Runs once by itself as soon as the database is
  // open, beside the statements of `query`. Refreshes run one after another; a caller
  // arriving while a refresh is asked for but not started shares that one, since it
  // starts after the caller's own earlier writes.
  void refreshAlerts();
  // The refresh after a change to one client (added, edited, re-statused, deleted): asks
  // for it and returns at once. It starts a moment later (the reads that follow the write
  // go first), behind the statements issued so far, scans that
  // client only, and leaves the list a whole refresh would give. Several asked for
  // before one starts run as one; a whole refresh asked for meanwhile covers them.
  void refreshClientAlertsLater(const std::string& clientId);
  // Lets refreshes held by DatabaseOptions::holdRefreshes start.
  void releaseRefreshes();
  // Blocks until every refresh asked for so far (the one at opening included) has finished.
  // A client's refresh still waiting for its moment starts at once.
  void waitForRefreshes();
  Json transitAlerts() const;
  // The same rows handed to `read` as they are held (no JSON between), under the list's lock.
  void readTransitAlerts(const std::function<void(const std::vector<AlertRow>&)>& read) const;
  // Grows each time a refresh replaces the visible list: what was built from it is old then.
  std::uint64_t alertListVersion() const;
  // The rows of the outreach list that belong to one client, soonest first.
  Json clientAlerts(const std::string& clientId) const;
  // Counts and timings of the last refresh that finished.
  AlertRefreshStats lastAlertRefresh() const;

  // What changed in the database since the last call: the payloads of the change notices
  // the worker's connection received ("<table> <id>", or "<table>" for a whole table), in
  // order. `complete` is false when notices may have been lost (the connection was made
  // again since the last call), in which case everything must be read again.
  struct ChangeNotices {
    std::vector<std::string> payloads;
    bool complete = true;
  };
  ChangeNotices takeChangeNotices();

  // The private cluster when this run uses one (tests and benchmarks look at it).
  const PrivateCluster* cluster() const { return cluster_.get(); }

 private:
  void post(std::function<void()> task);
  // Runs `run` on the worker (in place when called there) and waits for it; rethrows.
  void onWorker(const std::function<void()>& run);
  void workerLoop();
  void refresherLoop();
  void open();
  // The server stopped, or cannot start, for lack of room: say so and open again later.
  void noteFullDisk();
  // Makes link_ usable for the worker's next statement, or throws why it cannot be.
  void linkWorker();
  // After a statement on link_ failed: throws a plain reason when the connection is gone
  // or the disk is full; returns when the statement itself was at fault.
  void failedOnWorker(const StoreError& failure);
  Json execute(const std::string& sql, const Json& params);
  void runRefresh(const std::vector<std::string>& clients);
  AlertConnection refreshConnection();
  // A link that works: `link` itself, or a new one when the server dropped it. A private
  // server that went away (another run started it and has quit) is started again.
  void keepLinked(std::unique_ptr<PgLink>& link);

  DatabaseOptions options_;
  RefreshClock clock_;
  std::unique_ptr<PrivateCluster> cluster_;
  std::unique_ptr<PgLink> link_;                         // the worker's, subscribed to change notices
  std::uint64_t relinks_ = 0, relinksReported_ = 0;      // worker's connection made again (worker only)
  bool inTransaction_ = false;                           // the worker runs a transaction's body (worker only)
  std::array<std::unique_ptr<PgLink>, 2> refreshLinks_;  // the refresher's
  std::unique_ptr<PgLink> asideLink_;                    // reads beside the worker's
  std::mutex asideMutex_;
  std::unique_ptr<LinkSettings> settings_;  // set once opened
  std::mutex clusterMutex_;                 // the worker and the refresher both may restart it

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  DatabaseState state_;
  std::vector<AlertRow> transitAlerts_;
  std::uint64_t alertListVersion_ = 0;
  bool wholeListRead_ = false;     // a whole refresh has filled transitAlerts_
  std::int64_t wholeListDay_ = 0;  // the UTC day of that refresh
  AlertRefreshStats lastRefresh_;
  // Whole refreshes asked for, started and finished, counted since construction.
  std::uint64_t refreshAsked_ = 0, refreshStarted_ = 0, refreshDone_ = 0;
  std::vector<std::string> clientRefreshes_;                // clients whose refresh is asked for, not started
  std::chrono::steady_clock::time_point clientRefreshDue_;  // when those may start
  bool clientRefreshRunning_ = false;
  bool refreshesHeld_ = false;
  std::optional<std::chrono::steady_clock::time_point> reopenAt_;  // a failed opening's next try
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread worker_;
  std::thread refresher_;
};

}  // namespace orbisk::store
