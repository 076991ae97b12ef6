#include "store/database.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <vector>

#include "store/diagnostic_log.h"
#include "store/pg_link.h"
#include "store/private_cluster.h"
#include "store/schema.h"

namespace orbisk::store {

namespace {

constexpr const char* MIGRATION_LOCK_KEY = "7310593858020254569";  // any fixed number, ours alone

// One statement for many parameter lists over two connections at once: two server
// processes share the work, each taking whole batches. The first failure stops both.
void queryEachOnBoth(PgLink& first, PgLink& second, const std::string& sql,
                     const std::function<bool(std::vector<Json>&)>& next) {
  std::atomic<bool> failed{false};
  const auto guarded = [&](std::vector<Json>& batch) { return !failed && next(batch); };
  std::exception_ptr secondFailure;
  std::thread helper([&] {
    try {
      second.queryEach(sql, guarded);
    } catch (...) {
      secondFailure = std::current_exception();
      failed = true;
    }
  });
  std::exception_ptr firstFailure;
  try {
    first.queryEach(sql, guarded);
  } catch (...) {
    firstFailure = std::current_exception();
    failed = true;
  }
  helper.join();
  if (firstFailure) std::rethrow_exception(firstFailure);
  if (secondFailure) std::rethrow_exception(secondFailure);
}

}  // namespace

Database::Database(DatabaseOptions options, RefreshClock clock)
    : options_(std::move(options)), clock_(std::move(clock)) {
  worker_ = std::thread([this] { workerLoop(); });
  refresher_ = std::thread([this] { refresherLoop(); });
  post([this] { open(); });
}

Database::~Database() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
  refresher_.join();  // a refresh under way finishes first
  link_.reset();
  for (auto& link : refreshLinks_) link.reset();
  if (cluster_) cluster_->stop();
}

void Database::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  changed_.notify_all();
}

void Database::workerLoop() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
      if (stopping_) return;  // queued work is dropped: its callers see a broken promise
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void Database::open() {
  try {
    LinkSettings settings;
    if (options_.databaseUrl.empty()) {
      cluster_ = std::make_unique<PrivateCluster>(options_.dataDir);
      cluster_->start();
      settings = parseLinkSettings(cluster_->conninfo());
    } else {
      settings = parseLinkSettings(options_.databaseUrl);
    }
    auto link = PgLink::connect(settings, options_.databaseName);
    // The batch runs as one multi-statement execution, which the server treats as one
    // transaction. Two runs opening a new database at once would collide in CREATE TABLE
    // IF NOT EXISTS; a transaction-scoped advisory lock lets the second wait and then
    // find everything in place.
    link->runBatch(std::string("SELECT pg_advisory_xact_lock(") + MIGRATION_LOCK_KEY + ");\n" + MIGRATION_BATCH,
                   INIT_FAILED);
    link_ = std::move(link);
    {
      std::lock_guard lock(mutex_);
      settings_ = std::make_unique<LinkSettings>(std::move(settings));
      state_.loading = false;
      // The outreach refresh runs once as soon as the database is open; one asked for
      // while it opened serves as that one.
      if (refreshAsked_ == refreshStarted_) ++refreshAsked_;
    }
    changed_.notify_all();
  } catch (const std::exception& e) {
    logDiagnostic("Database initialization failed:", e.what());
    {
      std::lock_guard lock(mutex_);
      state_.loading = false;
      state_.error = *e.what() ? std::string(e.what()) : std::string(INIT_FAILED);
    }
    changed_.notify_all();
  }
}

DatabaseState Database::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

bool Database::waitUntilOpened() const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !state_.loading; });
  return !state_.error;
}

void Database::keepLinked(std::unique_ptr<PgLink>& link) {
  if (link && !link->lostWhileIdle()) return;
  if (!settings_) throw StoreError(NOT_INITIALIZED);
  if (link) logDiagnostic("Database connection lost:", "connecting again");
  link.reset();
  if (cluster_) {
    std::lock_guard lock(clusterMutex_);
    cluster_->start();
  }
  link = PgLink::connect(*settings_, options_.databaseName);
}

Json Database::execute(const std::string& sql, const Json& params) {
  if (!link_) throw StoreError(NOT_INITIALIZED);
  keepLinked(link_);
  return link_->query(sql, params);
}

std::future<Json> Database::queryAsync(std::string sql, Json params) {
  auto promise = std::make_shared<std::promise<Json>>();
  std::future<Json> result = promise->get_future();
  post([this, promise, sql = std::move(sql), params = std::move(params)] {
    try {
      promise->set_value(execute(sql, params));
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  return result;
}

Json Database::query(const std::string& sql, const Json& params) {
  // Called from the worker itself: run in place, not behind itself.
  if (std::this_thread::get_id() == worker_.get_id()) return execute(sql, params);
  return queryAsync(sql, params).get();
}

void Database::refresherLoop() {
  for (;;) {
    std::uint64_t target;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || (!state_.loading && refreshAsked_ > refreshStarted_); });
      if (stopping_) return;
      target = refreshStarted_ = refreshAsked_;
    }
    runRefresh();
    {
      std::lock_guard lock(mutex_);
      refreshDone_ = target;
    }
    changed_.notify_all();
  }
}

void Database::runRefresh() {
  try {
    // Connected on first use, and again after the server dropped a connection.
    for (auto& link : refreshLinks_) keepLinked(link);
    AlertConnection conn;
    conn.query = [this](const std::string& sql, const Json& params) { return refreshLinks_[0]->query(sql, params); };
    conn.queryEach = [this](const std::string& sql, const std::function<bool(std::vector<Json>&)>& next) {
      queryEachOnBoth(*refreshLinks_[0], *refreshLinks_[1], sql, next);
    };
    const std::int64_t now =
        clock_ ? clock_()
               : std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    AlertRefreshStats stats;
    Json rows = refreshTransitAlerts(conn, now, &stats);
    {
      std::lock_guard lock(mutex_);
      std::swap(transitAlerts_, rows);
      lastRefresh_ = stats;
    }
    // `rows` now holds the previous list, freed here rather than under the lock.
  } catch (const std::exception& e) {
    logDiagnostic("Failed to refresh transit alerts:", e.what());
  }
}

void Database::refreshAlerts() {
  std::unique_lock lock(mutex_);
  const std::uint64_t target = refreshAsked_ > refreshStarted_ ? refreshAsked_ : ++refreshAsked_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return stopping_ || refreshDone_ >= target; });
}

void Database::waitForRefreshes() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopping_ || refreshDone_ >= refreshAsked_; });
}

Json Database::transitAlerts() const {
  std::lock_guard lock(mutex_);
  return transitAlerts_;
}

AlertRefreshStats Database::lastAlertRefresh() const {
  std::lock_guard lock(mutex_);
  return lastRefresh_;
}

}  // namespace orbisk::store
