#include "store/pg_link.h"

#include <algorithm>
#include <utility>

#include <libpq-fe.h>
#include <poll.h>

#include "store/diagnostic_log.h"
#include "store/pg_values.h"
#include "store/store_error.h"

namespace orbisk::store {

namespace {

// Statements per commit when one statement runs for many parameter lists; two groups are
// in flight at a time, which keeps both sides' buffers small.
constexpr std::size_t PIPELINE_GROUP = 128;

// Change notices kept between two readers' visits at most.
constexpr std::size_t MAX_KEPT_NOTICES = 200'000;

std::string field(const PGresult* r, int code) {
  const char* v = PQresultErrorField(r, code);
  return v ? v : "";
}

// Data errors (class 22) quote the offending value, which is a parameter; the log gets
// the message with quoted parts blanked. The caller still receives the whole message.
std::string loggableMessage(const std::string& sqlstate, const std::string& message) {
  if (sqlstate.rfind("22", 0) != 0) return message;
  // Everything from the first quote to the last: a quoted value may itself hold quotes,
  // and may be of any length (no pattern matcher sees it).
  const std::size_t open = message.find('"');
  if (open == std::string::npos) return message;
  const std::size_t close = message.rfind('"');
  if (close == open) return message.substr(0, open) + "\"…";
  return message.substr(0, open) + "\"…\"" + message.substr(close + 1);
}

std::string connectionError(PGconn* conn) {
  std::string msg = conn ? PQerrorMessage(conn) : "out of memory";
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
  return msg;
}

void logStatementError(const std::string& sql, const std::string& sqlstate, const std::string& message) {
  logDiagnostic("SQL query error:",
                sql + " | " + (sqlstate.empty() ? "" : sqlstate + " ") + loggableMessage(sqlstate, message));
}

// Clears the failed statement's result `r`, logs the failure and throws it. Only the
// primary message: the server's DETAIL line repeats row values.
[[noreturn]] void failStatement(PGconn* conn, PGresult* r, const std::string& sql) {
  std::string message = field(r, PG_DIAG_MESSAGE_PRIMARY);
  const std::string sqlstate = field(r, PG_DIAG_SQLSTATE);
  PQclear(r);
  if (message.empty()) message = connectionError(conn);
  logStatementError(sql, sqlstate, message);
  throw StoreError(message);
}

PGconn* connectWith(const LinkSettings& s) {
  std::vector<const char*> k, v;
  for (size_t i = 0; i < s.keys.size(); ++i) {
    k.push_back(s.keys[i].c_str());
    v.push_back(s.values[i].c_str());
  }
  k.push_back(nullptr);
  v.push_back(nullptr);
  return PQconnectdbParams(k.data(), v.data(), 0);
}

}  // namespace

void LinkSettings::set(const std::string& key, const std::string& value) {
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) {
      values[i] = value;
      return;
    }
  keys.push_back(key);
  values.push_back(value);
}

bool LinkSettings::has(const std::string& key) const {
  for (const auto& k : keys)
    if (k == key) return true;
  return false;
}

LinkSettings parseLinkSettings(const std::string& conninfo) {
  char* err = nullptr;
  PQconninfoOption* opts = PQconninfoParse(conninfo.c_str(), &err);
  if (!opts) {
    std::string msg = err ? err : "invalid connection settings";
    PQfreemem(err);
    throw StoreError("invalid database URL: " + msg);
  }
  LinkSettings s;
  for (PQconninfoOption* o = opts; o->keyword; ++o)
    if (o->val && *o->val) s.set(o->keyword, o->val);
  PQconninfoFree(opts);
  return s;
}

std::unique_ptr<PgLink> PgLink::connect(LinkSettings settings, const std::string& defaultName) {
  if (!settings.has("dbname")) settings.set("dbname", defaultName);
  // Notices ("already exists, skipping") would go to stderr; dates and times in ISO form.
  settings.set("options", "-c client_min_messages=warning -c DateStyle=ISO,YMD");
  settings.set("client_encoding", "UTF8");
  settings.set("application_name", "orbisk");
  std::string dbname;
  for (size_t i = 0; i < settings.keys.size(); ++i)
    if (settings.keys[i] == "dbname") dbname = settings.values[i];

  PGconn* conn = connectWith(settings);
  if (PQstatus(conn) == CONNECTION_OK) return std::unique_ptr<PgLink>(new PgLink(conn));
  const std::string first = connectionError(conn);
  PQfinish(conn);
  if (first.find("does not exist") == std::string::npos) throw StoreError(first);

  LinkSettings admin = settings;
  admin.set("dbname", "postgres");
  PGconn* adminConn = connectWith(admin);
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

  conn = connectWith(settings);
  if (PQstatus(conn) != CONNECTION_OK) {
    std::string msg = connectionError(conn);
    PQfinish(conn);
    throw StoreError(msg);
  }
  return std::unique_ptr<PgLink>(new PgLink(conn));
}

PgLink::~PgLink() { PQfinish(conn_); }

bool PgLink::broken() const { return PQstatus(conn_) != CONNECTION_OK; }

bool PgLink::lostWhileIdle() {
  if (broken()) return true;
  pollfd p{PQsocket(conn_), POLLIN, 0};
  if (p.fd < 0) return true;
  if (::poll(&p, 1, 0) <= 0) return false;
  collectNotices();  // those already read are no news about the connection
  if (!PQconsumeInput(conn_)) return true;
  // Change notices are expected input; anything else means the server is going away.
  return !collectNotices() || broken();
}

void PgLink::listen(const std::string& channel) {
  char* ident = PQescapeIdentifier(conn_, channel.c_str(), channel.size());
  if (!ident) throw StoreError(connectionError(conn_));
  const std::string sql = std::string("LISTEN ") + ident;
  PQfreemem(ident);
  query(sql, Json::array());
}

bool PgLink::collectNotices() {
  bool any = false;
  while (PGnotify* n = PQnotifies(conn_)) {
    // Nobody has asked for a long while: keep memory bounded and say some were dropped.
    if (notices_.size() >= MAX_KEPT_NOTICES) {
      notices_.clear();
      noticesDropped_ = true;
    }
    notices_.push_back({n->extra ? n->extra : "", n->be_pid});
    PQfreemem(n);
    any = true;
  }
  return any;
}

std::vector<std::string> PgLink::takeNotices(bool& dropped) {
  // A round trip first: the server sends the notices of every transaction committed
  // before it answers, so a write another connection has finished is never missed.
  PQclear(PQexec(conn_, ""));
  PQconsumeInput(conn_);
  collectNotices();
  dropped = std::exchange(noticesDropped_, false);
  std::vector<std::string> payloads;
  payloads.reserve(notices_.size());
  for (Notice& n : notices_) payloads.push_back(std::move(n.payload));
  notices_.clear();
  return payloads;
}

std::size_t PgLink::noticeMark() {
  collectNotices();
  return notices_.size();
}

void PgLink::forgetOwnNotices(std::size_t mark, const std::function<bool(std::string_view)>& applied) {
  collectNotices();
  const int own = PQbackendPID(conn_);
  // Dropped for want of a reader meanwhile: the mark no longer counts, none is forgotten.
  if (mark > notices_.size()) return;
  const auto from = notices_.begin() + static_cast<std::ptrdiff_t>(mark);
  notices_.erase(
      std::remove_if(from, notices_.end(), [&](const Notice& n) { return n.sender == own && applied(n.payload); }),
      notices_.end());
}

void PgLink::runBatch(const std::string& sql, const std::string& fallback) {
  PGresult* r = PQexec(conn_, sql.c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  const std::string message = field(r, PG_DIAG_MESSAGE_PRIMARY);
  PQclear(r);
  if (!ok) throw StoreError(message.empty() ? fallback : message);
}

PGresult* PgLink::execute(const std::string& sql, const Json& params) {
  std::vector<std::optional<std::string>> texts;
  if (params.is_array())
    for (const auto& p : params) texts.push_back(parameterText(p));
  else if (!params.is_null())
    throw StoreError("query parameters must be a list");
  std::vector<const char*> values;
  for (const auto& t : texts) values.push_back(t ? t->c_str() : nullptr);

  PGresult* r =
      PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
  const ExecStatusType status = PQresultStatus(r);
  if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) return r;
  failStatement(conn_, r, sql);
}

Json PgLink::query(const std::string& sql, const Json& params) {
  PGresult* r = execute(sql, params);
  Json rows = rowsToJson(r);
  PQclear(r);
  return rows;
}

void PgLink::forEachRow(const std::string& sql, const Json& params, const std::function<void(const RowView&)>& each) {
  PGresult* r = execute(sql, params);
  try {
    for (int row = 0, n = PQntuples(r); row < n; ++row) each(RowView(r, row));
  } catch (...) {
    PQclear(r);
    throw;
  }
  PQclear(r);
}

void PgLink::copyIn(const std::string& sql, const std::function<bool(std::string&)>& next) {
  PGresult* r = PQexec(conn_, sql.c_str());
  if (PQresultStatus(r) != PGRES_COPY_IN) failStatement(conn_, r, sql);
  PQclear(r);
  std::string data;
  bool sent = true;
  std::string failure;
  try {
    while (sent) {
      data.clear();
      const bool more = next(data);
      if (!data.empty()) sent = PQputCopyData(conn_, data.data(), static_cast<int>(data.size())) == 1;
      if (!more) break;
    }
  } catch (const std::exception& e) {
    failure = e.what();  // ends the COPY as failed, then rethrown below
  }
  PQputCopyEnd(conn_, failure.empty() && sent ? nullptr : "the data could not be sent");
  std::string message, sqlstate;
  while ((r = PQgetResult(conn_)) != nullptr) {
    if (PQresultStatus(r) != PGRES_COMMAND_OK && message.empty()) {
      message = field(r, PG_DIAG_MESSAGE_PRIMARY);
      sqlstate = field(r, PG_DIAG_SQLSTATE);
      if (message.empty()) message = connectionError(conn_);
    }
    PQclear(r);
  }
  if (!failure.empty()) throw StoreError(failure);
  if (!sent && message.empty()) message = connectionError(conn_);
  if (!message.empty()) {
    logStatementError(sql, sqlstate, message);
    throw StoreError(message);
  }
}

int RowView::count() const { return PQntuples(result_); }

bool RowView::isNull(int column) const { return PQgetisnull(result_, row_, column); }

std::string_view RowView::text(int column) const {
  return std::string_view(PQgetvalue(result_, row_, column),
                          static_cast<std::size_t>(PQgetlength(result_, row_, column)));
}

// Results are read while later statements are already on their way. Without synchronous
// commit for these rows: a crash can lose only the last fraction of a second of them, and
// the next scan writes them again.
void PgLink::queryEach(const std::string& sql, const std::function<bool(std::vector<Json>&)>& next) {
  // Parsed and planned once per connection, then only bound and run.
  auto named = prepared_.find(sql);
  if (named == prepared_.end()) {
    const std::string name = "orbisk_each_" + std::to_string(prepared_.size());
    PGresult* r = PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string message = ok ? "" : field(r, PG_DIAG_MESSAGE_PRIMARY);
    const std::string sqlstate = ok ? "" : field(r, PG_DIAG_SQLSTATE);
    PQclear(r);
    if (!ok) {
      logStatementError(sql, sqlstate, message);
      throw StoreError(message.empty() ? connectionError(conn_) : message);
    }
    named = prepared_.emplace(sql, name).first;
  }
  query("SET synchronous_commit TO off", Json::array());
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
  // run; the rest of its group is skipped and the group's rows roll back. Two groups are
  // in flight at a time: one being sent, the one before it being read back.
  bool alive = true;
  std::size_t inFlight = 0;
  std::vector<Json> batch;
  std::vector<std::optional<std::string>> texts;
  std::vector<const char*> values;
  while (alive && firstError.empty()) {
    batch.clear();
    const bool more = next(batch);
    for (std::size_t begin = 0; begin < batch.size() && alive && firstError.empty(); begin += PIPELINE_GROUP) {
      const std::size_t end = std::min(batch.size(), begin + PIPELINE_GROUP);
      for (std::size_t i = begin; i < end && alive; ++i) {
        texts.clear();
        values.clear();
        for (const auto& p : batch[i]) texts.push_back(parameterText(p));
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
  if (PQstatus(conn_) == CONNECTION_OK) query("RESET synchronous_commit", Json::array());
  if (!firstError.empty()) {
    logStatementError(sql, firstState, firstError);
    throw StoreError(firstError);
  }
}

}  // namespace orbisk::store
