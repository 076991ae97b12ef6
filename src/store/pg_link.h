// One libpq connection and the ways the store runs statements on it: one statement with
// its parameters, one statement for many parameter lists (pipelined), a migration batch.
// A link is used by one thread at a time.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace orbisk::store {

using Json = nlohmann::json;

// libpq connection settings as key/value pairs.
struct LinkSettings {
  std::vector<std::string> keys, values;
  void set(const std::string& key, const std::string& value);
  bool has(const std::string& key) const;
};

// A libpq URL or key=value string; throws StoreError when libpq cannot read it.
LinkSettings parseLinkSettings(const std::string& conninfo);

// One row of a result, read in place: cells as the server's text, without building JSON
// (for reading many rows into records of fixed shape).
class RowView {
 public:
  RowView(const PGresult* result, int row) : result_(result), row_(row) {}
  bool isNull(int column) const;
  std::string_view text(int column) const;  // empty for NULL
  int index() const { return row_; }        // this row's place in the result
  int count() const;                        // rows in the result

 private:
  const PGresult* result_;
  int row_;
};

class PgLink {
 public:
  // Connects, creating the named database (or `defaultName` when the settings name none)
  // when the server does not have it yet. Throws StoreError with libpq's message.
  static std::unique_ptr<PgLink> connect(LinkSettings settings, const std::string& defaultName);
  ~PgLink();
  PgLink(const PgLink&) = delete;
  PgLink& operator=(const PgLink&) = delete;

  bool broken() const;
  // True when the server has closed this idle connection, for example because it was
  // shut down: an idle connection has nothing to read but change notices unless the
  // server is going away.
  bool lostWhileIdle();

  // Subscribes this connection to the notices of `channel` (a fixed identifier).
  void listen(const std::string& channel);
  // The payloads of the notices received so far, oldest first, reading what has arrived
  // without waiting. `dropped` tells that some were dropped because nobody took them.
  std::vector<std::string> takeNotices(bool& dropped);
  // Where the notices received so far end: a write that follows, and applies its own rows
  // where it keeps them, names this mark to forgetOwnNotices once it has committed.
  std::size_t noticeMark();
  // Forgets the notices received after `mark` that this connection's own server process
  // sent and whose payload `applied` accepts (libpq gives each notice its sender's pid).
  void forgetOwnNotices(std::size_t mark, const std::function<bool(std::string_view)>& applied);

  // Several statements in one execution, which the server runs as one transaction.
  // Throws StoreError with the server's message, or `fallback` when it gives none.
  void runBatch(const std::string& sql, const std::string& fallback);

  // One statement with positional parameters; rows as JSON objects. Throws StoreError
  // with the server's primary message; the log gets neither parameters nor row values.
  Json query(const std::string& sql, const Json& params);

  // One statement; `each` is called for every row, columns in the statement's order.
  void forEachRow(const std::string& sql, const Json& params, const std::function<void(const RowView&)>& each);

  // The same statement once per parameter list, the lists coming in batches from `next`
  // (false when there are no more). Pipelined, committed in groups that never span two
  // batches. Throws on the first failing statement: its group rolls back, earlier groups
  // stay.
  void queryEach(const std::string& sql, const std::function<bool(std::vector<Json>&)>& next);

  // A "COPY ... FROM STDIN" statement fed with the data `next` fills in, piece by piece
  // (false when there is none left): many rows at the server's fastest. Throws StoreError
  // with the server's message when it refuses a row.
  void copyIn(const std::string& sql, const std::function<bool(std::string&)>& next);

 private:
  explicit PgLink(PGconn* conn) : conn_(conn) {}
  // Runs the statement; returns its result (owned by the caller) or throws as `query` does.
  PGresult* execute(const std::string& sql, const Json& params);
  PGconn* conn_;
  std::map<std::string, std::string> prepared_;  // statement text -> prepared name
  struct Notice {
    std::string payload;
    int sender = 0;  // the server process that sent it
  };
  std::vector<Notice> notices_;  // received, not yet taken
  bool noticesDropped_ = false;
  // Moves libpq's queued notices into notices_; true when there was at least one.
  bool collectNotices();
};

}  // namespace orbisk::store
