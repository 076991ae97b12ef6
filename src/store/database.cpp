#include "store/database.h"

#include <libpq-fe.h>

#include <chrono>
#include <regex>
#include <vector>

#include "store/diagnostic_log.h"
#include "store/pg_values.h"
#include "store/private_cluster.h"
#include "store/schema.h"

namespace orbisk::store {

namespace {

constexpr const char* MIGRATION_LOCK_KEY = "7310593858020254569";  // any fixed number, ours alone

// Statements per commit when one statement runs for many parameter lists; two groups are
// in flight at a time, which keeps both sides' buffers small.
constexpr std::size_t PIPELINE_GROUP = 128;

std::string field(const PGresult* r, int code) {
  const char* v = PQresultErrorField(r, code);
  return v ? v : "";
}

// Data errors (class 22) quote the offending value, which is a parameter; the log gets
// the message with quoted parts blanked. The caller still receives the whole message.
std::string loggableMessage(const std::string& sqlstate, const std::string& message) {
  if (sqlstate.rfind("22", 0) != 0) return message;
  static const std::regex quoted("\"[^\"]*\"");
  return std::regex_replace(message, quoted, "\"…\"");
}

std::string connectionError(PGconn* conn) {
  std::string msg = conn ? PQerrorMessage(conn) : "out of memory";
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
  return msg;
}

struct ConnSettings {
  std::vector<std::string> keys, values;
  void set(const std::string& k, const std::string& v) {
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == k) {
        values[i] = v;
        return;
      }
    keys.push_back(k);
    values.push_back(v);
  }
  bool has(const std::string& k) const {
    for (const auto& key : keys)
      if (key == k) return true;
    return false;
  }
  PGconn* connect() const {
    std::vector<const char*> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
      k.push_back(keys[i].c_str());
      v.push_back(values[i].c_str());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    return PQconnectdbParams(k.data(), v.data(), 0);
  }
};

ConnSettings parseSettings(const std::string& conninfo) {
  char* err = nullptr;
  PQconninfoOption* opts = PQconninfoParse(conninfo.c_str(), &err);
  if (!opts) {
    std::string msg = err ? err : "invalid connection settings";
    PQfreemem(err);
    throw StoreError("invalid database URL: " + msg);
  }
  ConnSettings s;
  for (PQconninfoOption* o = opts; o->keyword; ++o)
    if (o->val && *o->val) s.set(o->keyword, o->val);
  PQconninfoFree(opts);
  return s;
}

// Connects to the named database, creating it first when the server does not have it.
PGconn* connectCreating(ConnSettings settings, const std::string& defaultName) {
  if (!settings.has("dbname")) settings.set("dbname", defaultName);
  // Notices ("already exists, skipping") would go to stderr; dates and times in ISO form.
  settings.set("options", "-c client_min_messages=warning -c DateStyle=ISO,YMD");
  settings.set("client_encoding", "UTF8");
  settings.set("application_name", "orbisk");
  std::string dbname;
  for (size_t i = 0; i < settings.keys.size(); ++i)
    if (settings.keys[i] == "dbname") dbname = settings.values[i];

  PGconn* conn = settings.connect();
  if (PQstatus(conn) == CONNECTION_OK) return conn;
  const std::string first = connectionError(conn);
  PQfinish(conn);
  if (first.find("does not exist") == std::string::npos) throw StoreError(first);

  ConnSettings admin = settings;
  admin.set("dbname", "postgres");
  PGconn* adminConn = admin.connect();
  if (PQstatus(adminConn) != CONNECTION_OK) {
    std::string msg = connectionError(adminConn);
    PQfinish(adminConn);
    throw StoreError(first + "; cannot create it: " + msg);
  }
  char* ident = PQescapeIdentifier(adminConn, dbname.c_str(), dbname.size());
  const std::string create = std::string("CREATE DATABASE ") + (ident ? ident : "\"\"") + " ENCODING 'UTF8'";
  PQfreemem(ident);
  PGresult* r = PQexec(adminConn, create.c_str());
  // Another run creating it at the same moment fails either way; it exists then.
  const std::string state = field(r, PG_DIAG_SQLSTATE);
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || state == "42P04" || state == "23505";
  const std::string createError = field(r, PG_DIAG_MESSAGE_PRIMARY);
  PQclear(r);
  PQfinish(adminConn);
  if (!ok) throw StoreError("cannot create database: " + createError);

  conn = settings.connect();
  if (PQstatus(conn) != CONNECTION_OK) {
    std::string msg = connectionError(conn);
    PQfinish(conn);
    throw StoreError(msg);
  }
  return conn;
}

}  // namespace

Database::Database(DatabaseOptions options, RefreshClock clock)
    : options_(std::move(options)), clock_(std::move(clock)) {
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
  if (conn_) PQfinish(conn_);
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
    ConnSettings settings;
    if (options_.databaseUrl.empty()) {
      cluster_ = std::make_unique<PrivateCluster>(options_.dataDir);
      cluster_->start();
      settings = parseSettings(cluster_->conninfo());
    } else {
      settings = parseSettings(options_.databaseUrl);
    }
    PGconn* conn = connectCreating(std::move(settings), options_.databaseName);
    // The batch runs as one multi-statement execution, which the server treats as one
    // transaction. Two runs opening a new database at once would collide in CREATE TABLE
    // IF NOT EXISTS; a transaction-scoped advisory lock lets the second wait and then
    // find everything in place.
    const std::string batch = std::string("SELECT pg_advisory_xact_lock(") + MIGRATION_LOCK_KEY + ");\n" +
                              MIGRATION_BATCH;
    PGresult* r = PQexec(conn, batch.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string message = field(r, PG_DIAG_MESSAGE_PRIMARY);
    PQclear(r);
    if (!ok) {
      PQfinish(conn);
      throw StoreError(message.empty() ? INIT_FAILED : message);
    }
    conn_ = conn;
    {
      std::lock_guard lock(mutex_);
      state_.loading = false;
    }
    changed_.notify_all();
    reloadAlerts();  // the outreach refresh runs once as soon as the database is open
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

Json Database::execute(const std::string& sql, const Json& params) {
  if (!conn_) throw StoreError(NOT_INITIALIZED);
  std::vector<std::optional<std::string>> texts;
  if (params.is_array())
    for (const auto& p : params) texts.push_back(parameterText(p));
  else if (!params.is_null())
    throw StoreError("query parameters must be a list");
  std::vector<const char*> values;
  for (const auto& t : texts) values.push_back(t ? t->c_str() : nullptr);

  PGresult* r = PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                             nullptr, nullptr, 0);
  const ExecStatusType status = PQresultStatus(r);
  if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
    Json rows = rowsToJson(r);
    PQclear(r);
    return rows;
  }
  // Only the primary message: the server's DETAIL line repeats row values.
  std::string message = field(r, PG_DIAG_MESSAGE_PRIMARY);
  const std::string sqlstate = field(r, PG_DIAG_SQLSTATE);
  PQclear(r);
  if (message.empty()) message = connectionError(conn_);
  logDiagnostic("SQL query error:", sql + " | " + (sqlstate.empty() ? "" : sqlstate + " ") +
                                        loggableMessage(sqlstate, message));
  throw StoreError(message);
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
  // Called from the worker itself (the outreach scan): run in place, not behind itself.
  if (std::this_thread::get_id() == worker_.get_id()) return execute(sql, params);
  return queryAsync(sql, params).get();
}

// The same statement for many parameter lists, pipelined: results are read while later
// statements are already on their way. Without synchronous commit for these rows: a crash
// can lose only the last fraction of a second of them, and the next scan writes them again.
void Database::executeEach(const std::string& sql, const std::function<bool(std::vector<Json>&)>& next) {
  if (!conn_) throw StoreError(NOT_INITIALIZED);
  // Parsed and planned once per connection, then only bound and run.
  auto named = preparedEach_.find(sql);
  if (named == preparedEach_.end()) {
    const std::string name = "orbisk_each_" + std::to_string(preparedEach_.size());
    PGresult* r = PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string message = ok ? "" : field(r, PG_DIAG_MESSAGE_PRIMARY);
    PQclear(r);
    if (!ok) {
      logDiagnostic("SQL query error:", sql + " | " + message);
      throw StoreError(message.empty() ? connectionError(conn_) : message);
    }
    named = preparedEach_.emplace(sql, name).first;
  }
  execute("SET synchronous_commit TO off", Json::array());
  if (PQenterPipelineMode(conn_) != 1) throw StoreError(connectionError(conn_));

  std::string firstError, firstState;
  // Reads until `syncs` sync points have come back.
  auto readSyncs = [&](std::size_t syncs) -> bool {
    for (std::size_t done = 0; done < syncs;) {
      PGresult* r = PQgetResult(conn_);
      if (r == nullptr) {  // the end of one statement's results
        if (PQstatus(conn_) == CONNECTION_BAD) return false;
        continue;
      }
      const ExecStatusType status = PQresultStatus(r);
      if (status == PGRES_PIPELINE_SYNC) {
        ++done;
      } else if (status == PGRES_FATAL_ERROR && firstError.empty()) {
        firstError = field(r, PG_DIAG_MESSAGE_PRIMARY);
        firstState = field(r, PG_DIAG_SQLSTATE);
        if (firstError.empty()) firstError = connectionError(conn_);
      }
      PQclear(r);
    }
    return true;
  };

  // The statements go in groups of PIPELINE_GROUP, each group ended by one sync point: the
  // server commits once per group instead of once per row. A failing statement ends the
  // refresh; the rest of its group is skipped and the group's rows roll back (the next
  // scan writes them again), earlier groups stay. Two groups are in flight at a time:
  // one being sent, the one before it being read back.
  bool alive = true;
  std::size_t inFlight = 0;
  std::vector<Json> batch;
  while (alive && firstError.empty()) {
    batch.clear();
    const bool more = next(batch);
    for (std::size_t begin = 0; begin < batch.size() && alive; begin += PIPELINE_GROUP) {
      const std::size_t end = std::min(batch.size(), begin + PIPELINE_GROUP);
      for (std::size_t i = begin; i < end && alive; ++i) {
        std::vector<std::optional<std::string>> texts;
        for (const auto& p : batch[i]) texts.push_back(parameterText(p));
        std::vector<const char*> values;
        for (const auto& t : texts) values.push_back(t ? t->c_str() : nullptr);
        alive = PQsendQueryPrepared(conn_, named->second.c_str(), static_cast<int>(values.size()), values.data(),
                                    nullptr, nullptr, 0) == 1;
      }
      alive = alive && PQpipelineSync(conn_) == 1;
      if (alive && PQflush(conn_) != 0) alive = false;
      if (alive) alive = readSyncs(inFlight);
      inFlight = 1;
    }
    if (!more) break;
  }
  if (alive) alive = readSyncs(inFlight);
  if (!alive && firstError.empty()) firstError = connectionError(conn_);
  PQexitPipelineMode(conn_);
  if (PQstatus(conn_) == CONNECTION_OK) execute("RESET synchronous_commit", Json::array());
  if (!firstError.empty()) {
    logDiagnostic("SQL query error:", sql + " | " + (firstState.empty() ? "" : firstState + " ") +
                                          loggableMessage(firstState, firstError));
    throw StoreError(firstError);
  }
}

void Database::reloadAlerts() {
  try {
    AlertConnection conn;
    conn.query = [this](const std::string& sql, const Json& params) { return execute(sql, params); };
    conn.queryEach = [this](const std::string& sql, const std::function<bool(std::vector<Json>&)>& next) {
      executeEach(sql, next);
    };
    const std::int64_t now =
        clock_ ? clock_()
                       : std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    AlertRefreshStats stats;
    Json rows = refreshTransitAlerts(conn, now, &stats);
    std::lock_guard lock(mutex_);
    transitAlerts_ = std::move(rows);
    lastRefresh_ = stats;
  } catch (const std::exception& e) {
    logDiagnostic("Failed to refresh transit alerts:", e.what());
  }
}

void Database::refreshAlerts() {
  if (std::this_thread::get_id() == worker_.get_id()) return reloadAlerts();
  std::shared_future<void> run;
  {
    std::lock_guard lock(mutex_);
    if (queuedRefresh_.valid()) {
      run = queuedRefresh_;
    } else {
      auto done = std::make_shared<std::promise<void>>();
      run = queuedRefresh_ = done->get_future().share();
      tasks_.push_back([this, done] {
        {
          std::lock_guard started(mutex_);
          queuedRefresh_ = {};  // later callers need a refresh of their own
        }
        reloadAlerts();
        done->set_value();
      });
    }
  }
  changed_.notify_all();
  run.wait();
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
