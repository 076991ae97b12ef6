// Every statement on the packages table. Rows come and go as `Package` records.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/records.h"

namespace orbisk::store {

class Database;

struct PackageValues {
  RowId clientId;
  std::string name;
  long long totalSessions = 0;
  long long price = 0;
  std::string currency = "$";
  std::string purchasedAt;  // YYYY-MM-DD
};

class PackageRepository {
 public:
  explicit PackageRepository(Database& db) : db_(db) {}

  // Every package, or those of `ids`; on a connection beside the worker's when `aside`.
  void forEach(const std::function<void(Package&&)>& each, bool aside = false,
               const std::optional<std::vector<RowId>>& ids = std::nullopt);
  std::optional<Package> find(const RowId& id);
  // The client's packages, earliest purchase first (ties as the server leaves them).
  std::vector<Package> forClient(const RowId& clientId);
  // The same, each with the number of the client's sessions drawn from it, as committed
  // now (inside a transaction holding lockForClient: with every other draw-down counted).
  std::vector<std::pair<Package, long long>> forClientWithUse(const RowId& clientId);

  Package insert(const PackageValues& values);
  void remove(const RowId& id);
  // Inside a transaction, until it ends: the client's packages, or one package, locked
  // against a concurrent draw-down or deletion (on any connection).
  void lockForClient(const RowId& clientId);
  void lock(const RowId& id);

 private:
  std::vector<Package> read(const std::string& sql, const Json& params);

  Database& db_;
};

}  // namespace orbisk::store
