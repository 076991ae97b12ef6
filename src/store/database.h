// The practice database as the rest of the program sees it: opened once per run in the
// background, then `query` for every read and write. All statements run on one worker
// thread over one connection, in the order they were issued.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "store/store_error.h"

typedef struct pg_conn PGconn;

namespace orbisk::store {

using Json = nlohmann::json;
class PrivateCluster;

inline constexpr const char* DATABASE_NAME = "orbisk-db-v1";
inline constexpr const char* NOT_INITIALIZED = "Database not initialized";
inline constexpr const char* INIT_FAILED = "Failed to initialize database";

struct DatabaseOptions {
  std::string dataDir;      // the private cluster lives here unless databaseUrl is set
  std::string databaseUrl;  // an existing server: a libpq URL or key=value settings
  std::string databaseName = DATABASE_NAME;  // used when the URL names no database
};

struct DatabaseState {
  bool loading = true;
  std::optional<std::string> error;
};

class Database {
 public:
  // Runs a statement on the worker thread; given to the outreach scan, which runs there.
  using WorkerQuery = std::function<Json(const std::string& sql, const Json& params)>;

  // Starts opening at once on the worker thread; returns without waiting.
  explicit Database(DatabaseOptions options);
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

  // Reloads the outreach list (after the scan, once one is installed). Never throws:
  // failures are logged. Runs once by itself as soon as the database is open.
  void refreshAlerts();
  Json transitAlerts() const;
  // The transit scan run at the start of every refresh (installed by the outreach layer).
  void setAlertScan(std::function<void(const WorkerQuery&)> scan);

  // The private cluster when this run uses one (tests and benchmarks look at it).
  const PrivateCluster* cluster() const { return cluster_.get(); }

 private:
  void post(std::function<void()> task);
  void workerLoop();
  void open();
  Json execute(const std::string& sql, const Json& params);
  void reloadAlerts();

  DatabaseOptions options_;
  std::unique_ptr<PrivateCluster> cluster_;
  PGconn* conn_ = nullptr;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  DatabaseState state_;
  Json transitAlerts_ = Json::array();
  std::function<void(const WorkerQuery&)> alertScan_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace orbisk::store
