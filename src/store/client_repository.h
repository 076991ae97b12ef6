// Every statement on the clients table. Rows come and go as `Client` records.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/records.h"

namespace orbisk::store {

class Database;

// What a client form writes; the place columns as the pick or the lookup gave them.
struct ClientValues {
  std::string name, birthDate, birthTime, birthPlace;
  std::optional<std::string> email, phone, referralSource;
  std::optional<double> latitude, longitude;
  std::optional<std::string> timezone, country;
  std::optional<std::string> tags;
  std::optional<int> birthUtcOffset;  // seconds east of UTC, picked; none: the zone's rules
};

// The four place columns of a looked-up or picked birth place.
struct PlaceValues {
  double latitude = 0, longitude = 0;
  std::string timezone;
  std::optional<std::string> country;
};

class ClientRepository {
 public:
  explicit ClientRepository(Database& db) : db_(db) {}

  // Every client in the database's name order ("ORDER BY name").
  std::vector<Client> all();
  std::vector<Client> withIds(const std::vector<RowId>& ids);
  std::optional<Client> find(const RowId& id);
  // Every client's id in the database's name order.
  std::vector<RowId> idsInNameOrder();
  // Whether the database compares names byte by byte (a C collation).
  bool namesInByteOrder();
  std::vector<Client> withoutCoordinates();

  Client insert(const ClientValues& values);
  // The row as written, or nullopt when there is no client `id`.
  std::optional<Client> update(const RowId& id, const ClientValues& values);
  std::optional<Client> setStatus(const RowId& id, const std::string& status);
  std::optional<Client> setPlace(const RowId& id, const PlaceValues& place);
  std::optional<Client> setBirthPlace(const RowId& id, const std::string& birthPlace);
  // Its sessions, packages and outreach rows go with it (cascade).
  void remove(const RowId& id);

 private:
  std::vector<Client> read(const std::string& sql, const Json& params);

  Database& db_;
};

}  // namespace orbisk::store
