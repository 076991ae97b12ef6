// The practice database as the rest of the program sees it: opened once per run in the
// background, then `query` for every read and write. Those statements run on one worker
// thread over one connection, in the order they were issued. Background work (the outreach
// refresh) runs beside them on connections of its own (connectBeside).
#pragma once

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
// The scheduling priority of work beside the workspace's (the outreach refresh): its
// threads and its server processes on the private cluster yield to the page's answers.
inline constexpr int BACKGROUND_NICE = 10;

struct DatabaseOptions {
  std::string dataDir;                       // the private cluster lives here unless databaseUrl is set
  std::string databaseUrl;                   // an existing server: a libpq URL or key=value settings
  std::string databaseName = DATABASE_NAME;  // used when the URL names no database
};

struct DatabaseState {
  bool loading = true;
  std::optional<std::string> error;
  bool diskFull = false;  // the error is a full disk; the opening is tried again meanwhile
};

class Database {
 public:
  // Starts opening at once on the worker thread; returns without waiting.
  explicit Database(DatabaseOptions options);
  // Closes the connection and stops the private server when this run started it.
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  DatabaseState state() const;
  // Blocks until opening has finished; true when the database is ready.
  bool waitUntilOpened() const;
  // Calls `opened` once the opening has succeeded: at once (on the caller's thread) when
  // the database is open already, else on the worker as it opens (an opening that failed
  // on a full disk is tried again, and calls it then). It runs under the database's lock,
  // before anyone sees the database open: it must be quick and call nothing of Database.
  // The answer names the call for forgetOpened, after which it is never called.
  std::uint64_t whenOpened(std::function<void()> opened);
  void forgetOpened(std::uint64_t id);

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

  // Connects `link` beside the worker's connection, for work in the background (the
  // outreach refresh): when it is empty, and again when the server dropped it. Its server
  // process on this run's private cluster yields to the workspace's. Throws StoreError
  // NOT_INITIALIZED until the database is open.
  void connectBeside(std::unique_ptr<PgLink>& link);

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
  void open();
  // The server stopped, or cannot start, for lack of room: say so and open again later.
  void noteFullDisk();
  // Makes link_ usable for the worker's next statement, or throws why it cannot be.
  void linkWorker();
  // After a statement on link_ failed: throws a plain reason when the connection is gone
  // or the disk is full; returns when the statement itself was at fault.
  void failedOnWorker(const StoreError& failure);
  Json execute(const std::string& sql, const Json& params);
  // A link that works: `link` itself, or a new one when the server dropped it. A private
  // server that went away (another run started it and has quit) is started again.
  void keepLinked(std::unique_ptr<PgLink>& link);

  DatabaseOptions options_;
  std::unique_ptr<PrivateCluster> cluster_;
  std::unique_ptr<PgLink> link_;                     // the worker's, subscribed to change notices
  std::uint64_t relinks_ = 0, relinksReported_ = 0;  // worker's connection made again (worker only)
  bool inTransaction_ = false;                       // the worker runs a transaction's body (worker only)
  std::unique_ptr<PgLink> asideLink_;                // reads beside the worker's
  std::mutex asideMutex_;
  std::unique_ptr<LinkSettings> settings_;  // set once opened
  std::mutex clusterMutex_;                 // the worker and work beside it may restart it

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  DatabaseState state_;
  std::vector<std::pair<std::uint64_t, std::function<void()>>> opened_;
  std::uint64_t openedIds_ = 0;
  std::optional<std::chrono::steady_clock::time_point> reopenAt_;  // a failed opening's next try
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace orbisk::store
