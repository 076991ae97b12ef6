// One libpq connection and the ways the store runs statements on it: one statement with
// its parameters, one statement for many parameter lists (pipelined), a migration batch.
// A link is used by one thread at a time.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

typedef struct pg_conn PGconn;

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
  // shut down: an idle connection has nothing to read unless the server is going away.
  bool lostWhileIdle();

  // Several statements in one execution, which the server runs as one transaction.
  // Throws StoreError with the server's message, or `fallback` when it gives none.
  void runBatch(const std::string& sql, const std::string& fallback);

  // One statement with positional parameters; rows as JSON objects. Throws StoreError
  // with the server's primary message; the log gets neither parameters nor row values.
  Json query(const std::string& sql, const Json& params);

  // The same statement once per parameter list, the lists coming in batches from `next`
  // (false when there are no more). Pipelined, committed in groups that never span two
  // batches. Throws on the first failing statement: its group rolls back, earlier groups
  // stay.
  void queryEach(const std::string& sql, const std::function<bool(std::vector<Json>&)>& next);

 private:
  explicit PgLink(PGconn* conn) : conn_(conn) {}
  PGconn* conn_;
  std::map<std::string, std::string> prepared_;  // statement text -> prepared name
};

}  // namespace orbisk::store
