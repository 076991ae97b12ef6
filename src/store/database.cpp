#include "store/database.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <vector>

#include "store/diagnostic_log.h"
#include "store/disk_space.h"
#include "store/pg_link.h"
#include "store/private_cluster.h"
#include "store/schema.h"

namespace orbisk::store {

namespace {

constexpr auto REOPEN_DELAY = std::chrono::seconds(3);             // between openings on a full disk
constexpr std::int64_t ROOM_TO_REOPEN = 24ll << 20;                // a WAL segment and some
constexpr const char* CHANGES_CHANNEL = "orbisk_changes";          // the migration's triggers notify it
constexpr const char* MIGRATION_LOCK_KEY = "7310593858020254569";  // any fixed number, ours alone

}  // namespace

Database::Database(DatabaseOptions options) : options_(std::move(options)) {
  worker_ = std::thread([this] { workerLoop(); });
  post([this] { open(); });
}

Database::~Database() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
  link_.reset();
  asideLink_.reset();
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
      const auto reopenDue = [&] { return reopenAt_ && std::chrono::steady_clock::now() >= *reopenAt_; };
      const auto ready = [&] { return stopping_ || !tasks_.empty() || reopenDue(); };
      if (reopenAt_)
        changed_.wait_until(lock, *reopenAt_, ready);
      else
        changed_.wait(lock, ready);
      if (stopping_) return;  // queued work is dropped: its callers see a broken promise
      if (tasks_.empty()) {
        if (!reopenDue()) continue;
        reopenAt_.reset();
        task = [this] { open(); };
      } else {
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
    }
    task();
  }
}

void Database::open() {
  // After the server stopped on a full disk, it is started again only once a new WAL
  // segment fits: started sooner, it would stop again at the next write.
  if (settings_ && cluster_) {
    const std::int64_t free = freeBytes(options_.dataDir);
    if (free >= 0 && free < ROOM_TO_REOPEN) {
      noteFullDisk();
      return;
    }
  }
  try {
    LinkSettings settings;
    if (options_.databaseUrl.empty()) {
      // Opened again after the server stopped on a full disk: the same cluster object,
      // which still owns the server it started.
      if (!cluster_) cluster_ = std::make_unique<PrivateCluster>(options_.dataDir);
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
    link->listen(CHANGES_CHANNEL);
    link_ = std::move(link);
    if (settings_) ++relinks_;  // opened again: notices sent meanwhile are lost
    {
      std::lock_guard lock(mutex_);
      if (!settings_) settings_ = std::make_unique<LinkSettings>(std::move(settings));
      state_.loading = false;
      state_.error.reset();
      state_.diskFull = false;
      // With the state: whoever sees the database open sees what these calls did.
      for (const auto& [id, opened] : opened_) opened();
    }
    changed_.notify_all();
  } catch (const std::exception& e) {
    logDiagnostic("Database initialization failed:", e.what());
    // A full disk is the one cause that goes away by itself: the opening is tried again
    // until there is room, and the state says what the user can do meanwhile.
    if (cluster_ && looksLikeFullDisk(options_.dataDir, options_.dataDir + "/postgres.log")) {
      noteFullDisk();
      return;
    }
    {
      std::lock_guard lock(mutex_);
      state_.loading = false;
      state_.diskFull = false;
      state_.error = *e.what() ? std::string(e.what()) : std::string(INIT_FAILED);
      // Opened before: whatever stopped the server, the worker keeps trying.
      if (settings_ && !reopenAt_) reopenAt_ = std::chrono::steady_clock::now() + REOPEN_DELAY;
    }
    changed_.notify_all();
  }
}

void Database::noteFullDisk() {
  {
    std::lock_guard lock(mutex_);
    state_.loading = false;
    state_.diskFull = true;
    state_.error = fullDiskMessage(options_.dataDir);
    if (!reopenAt_) reopenAt_ = std::chrono::steady_clock::now() + REOPEN_DELAY;
  }
  changed_.notify_all();
}

void Database::linkWorker() {
  {
    // The worker opens the database again by itself; a statement meanwhile fails at once.
    std::lock_guard lock(mutex_);
    if (state_.diskFull) throw StoreError(*state_.error);
  }
  if (!link_ && !settings_) throw StoreError(NOT_INITIALIZED);
  // A new connection inside a transaction would run the rest outside it: a lost one
  // fails the statement instead, and the transaction with it.
  if (inTransaction_) {
    if (!link_) throw StoreError(CONNECTION_LOST);  // lost under an earlier statement of it
    return;
  }
  keepLinked(link_);
  std::lock_guard lock(mutex_);
  if (state_.error && settings_) {  // a statement linked again before the worker's next try
    state_.error.reset();
    reopenAt_.reset();
  }
}

void Database::failedOnWorker(const StoreError& failure) {
  const bool lost = link_ && link_->broken();
  // A table that could not grow: the server still runs, but nothing more fits.
  const bool noRoom = std::string_view(failure.what()).find("No space left on device") != std::string_view::npos;
  if (lost) link_.reset();
  // The server went away under the statement: on a full disk it stopped (its WAL could
  // not grow) and cannot start again. The state says so and the worker opens the
  // database again once there is room.
  if (cluster_ && (noRoom || (lost && looksLikeFullDisk(options_.dataDir, options_.dataDir + "/postgres.log")))) {
    noteFullDisk();
    throw StoreError(fullDiskMessage(options_.dataDir));
  }
  if (lost) throw StoreError(CONNECTION_LOST);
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

std::uint64_t Database::whenOpened(std::function<void()> opened) {
  std::lock_guard lock(mutex_);
  const std::uint64_t id = ++openedIds_;
  if (!state_.loading && !state_.error) opened();
  opened_.emplace_back(id, std::move(opened));
  return id;
}

void Database::forgetOpened(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  std::erase_if(opened_, [id](const auto& entry) { return entry.first == id; });
}

void Database::connectBeside(std::unique_ptr<PgLink>& link) { keepLinked(link); }

void Database::keepLinked(std::unique_ptr<PgLink>& link) {
  if (link && !link->lostWhileIdle()) return;
  if (!settings_) throw StoreError(NOT_INITIALIZED);
  if (link) logDiagnostic("Database connection lost:", "connecting again");
  link.reset();
  try {
    if (cluster_) {
      std::lock_guard lock(clusterMutex_);
      cluster_->start();
    }
    link = PgLink::connect(*settings_, options_.databaseName);
  } catch (const StoreError& e) {
    if (cluster_ && looksLikeFullDisk(options_.dataDir, options_.dataDir + "/postgres.log")) {
      noteFullDisk();
      throw StoreError(fullDiskMessage(options_.dataDir));
    }
    // libpq's text names the socket and the server's state: the log keeps it.
    logDiagnostic("Database connection failed:", e.what());
    throw StoreError(CONNECTION_LOST);
  }
  if (&link == &link_) {
    // Notices sent while no connection listened are lost: the readers of the notices
    // learn that they must read everything again.
    link->listen(CHANGES_CHANNEL);
    ++relinks_;
  } else if (cluster_ && &link != &asideLink_) {
    // The server processes of work beside (the outreach refresh) on our own cluster yield
    // to the workspace's, as that work's threads do.
    const Json pid = link->query("SELECT pg_backend_pid() AS pid", Json::array());
    if (!pid.empty() && pid[0]["pid"].is_number_integer())
      ::setpriority(PRIO_PROCESS, static_cast<id_t>(pid[0]["pid"].get<long long>()), BACKGROUND_NICE);
  }
}

Database::ChangeNotices Database::takeChangeNotices() {
  auto task = [this] {
    ChangeNotices out;
    linkWorker();
    bool dropped = false;
    out.payloads = link_->takeNotices(dropped);
    out.complete = relinks_ == relinksReported_ && !dropped;
    relinksReported_ = relinks_;
    return out;
  };
  if (std::this_thread::get_id() == worker_.get_id()) return task();
  auto promise = std::make_shared<std::promise<ChangeNotices>>();
  std::future<ChangeNotices> result = promise->get_future();
  post([task, promise] {
    try {
      promise->set_value(task());
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  return result.get();
}

Json Database::execute(const std::string& sql, const Json& params) {
  linkWorker();
  try {
    return link_->query(sql, params);
  } catch (const StoreError& e) {
    failedOnWorker(e);
    throw;
  }
}

void Database::transaction(const std::function<void()>& body) { transaction(body, {}); }

void Database::transaction(const std::function<void()>& body, const std::vector<std::string>& applied) {
  auto run = [this, &body, &applied] {
    if (inTransaction_) return body();
    execute("BEGIN", Json::array());
    // Notices of this connection's earlier work all arrived before BEGIN's answer.
    const std::size_t mark = link_->noticeMark();
    inTransaction_ = true;
    try {
      body();
      inTransaction_ = false;
      execute("COMMIT", Json::array());
      if (!applied.empty())
        link_->forgetOwnNotices(mark, [&](std::string_view payload) {
          const std::string_view table = payload.substr(0, payload.find(' '));
          return std::find(applied.begin(), applied.end(), table) != applied.end();
        });
    } catch (...) {
      inTransaction_ = false;
      try {
        if (link_) link_->query("ROLLBACK", Json::array());
      } catch (const std::exception&) {
        // The connection is gone, and the transaction with it.
      }
      throw;
    }
  };
  onWorker(run);
}

void Database::copyIn(const std::string& sql, const std::function<bool(std::string&)>& next) {
  onWorker([&] {
    linkWorker();
    try {
      link_->copyIn(sql, next);
    } catch (const StoreError& e) {
      failedOnWorker(e);
      throw;
    }
  });
}

void Database::onWorker(const std::function<void()>& run) {
  if (std::this_thread::get_id() == worker_.get_id()) return run();
  // Shared with the task, so a task dropped at shutdown breaks the promise instead of
  // leaving this caller waiting.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  post([&run, done] {
    try {
      run();
      done->set_value();
    } catch (...) {
      done->set_exception(std::current_exception());
    }
  });
  finished.get();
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

void Database::forEachRow(const std::string& sql, const Json& params, const std::function<void(const RowView&)>& each) {
  auto run = [&] {
    linkWorker();
    try {
      link_->forEachRow(sql, params, each);
    } catch (const StoreError& e) {
      failedOnWorker(e);
      throw;
    }
  };
  onWorker(run);
}

void Database::forEachRowAside(const std::string& sql, const Json& params,
                               const std::function<void(const RowView&)>& each) {
  if (!waitUntilOpened()) throw StoreError(NOT_INITIALIZED);
  std::lock_guard lock(asideMutex_);
  keepLinked(asideLink_);
  asideLink_->forEachRow(sql, params, each);
}

}  // namespace orbisk::store
