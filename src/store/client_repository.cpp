/*
 * Reads and writes the clients table through `Database`, turning each result row into a `Client`.
 * Every SELECT and every RETURNING clause uses the one column list from `selected()`, so
 * `clientOf` can read cells by fixed position 0 to 15. Statements are built from the column-name
 * constants, most of them once as function-local statics, and their parameters travel as a JSON
 * array whose order matches $1 to $n. Each write returns the row as stored through RETURNING, and
 * `first` turns an empty result into nullopt when no client had the id.
 */
#include "store/client_repository.h"

#include "store/columns.h"
#include "store/database.h"
#include "store/row_cells.h"

namespace orbisk::store {

namespace {

using namespace client_columns;

// The columns every read returns, in the order `clientOf` reads them.
const std::string& selected() {
  // Built once on first call. The order here is the contract with `clientOf`: moving a column
  // shifts every index after it.
  static const std::string list =
      cells::columnList({ID, NAME, BIRTH_DATE, BIRTH_TIME, BIRTH_PLACE, EMAIL, PHONE, REFERRAL_SOURCE, STATUS,
                         CREATED_AT, LATITUDE, LONGITUDE, TIMEZONE, COUNTRY, TAGS, BIRTH_UTC_OFFSET});
  return list;
}

Client clientOf(const RowView& row) {
  Client c;
  c.id = cells::id(row, 0);
  c.name = cells::text(row, 1);
  c.birthDate = cells::text(row, 2);
  c.birthTime = cells::text(row, 3);
  c.birthPlace = cells::text(row, 4);
  c.email = cells::optionalText(row, 5);
  c.phone = cells::optionalText(row, 6);
  c.referralSource = cells::optionalText(row, 7);
  c.status = cells::optionalText(row, 8);
  c.createdAt = cells::optionalText(row, 9);
  c.latitude = cells::optionalDouble(row, 10);
  c.longitude = cells::optionalDouble(row, 11);
  c.timezone = cells::optionalText(row, 12);
  c.country = cells::optionalText(row, 13);
  c.tags = cells::optionalText(row, 14);
  // The cell is read as an integer and narrowed to int; a null cell leaves `birthUtcOffset` empty.
  if (const auto offset = cells::optionalInteger(row, 15)) c.birthUtcOffset = static_cast<int>(*offset);
  return c;
}

// Built at namespace scope, so it calls `selected()` during static initialisation; the
// function-local static inside it makes that independent of where `list` would otherwise be
// defined.
const std::string SELECT_FROM = "SELECT " + selected() + " FROM " + TABLE;
const std::string RETURNING = " RETURNING " + selected();

Json valueParams(const ClientValues& v) {
  // The thirteen values in the order of $1 to $13 in both `insert` and `update`; `update` appends
  // the id as $14.
  return Json::array({v.name, v.birthDate, v.birthTime, v.birthPlace, cells::param(v.email), cells::param(v.phone),
                      cells::param(v.referralSource), cells::param(v.latitude), cells::param(v.longitude),
                      cells::param(v.timezone), cells::param(v.country), cells::param(v.tags),
                      cells::param(v.birthUtcOffset)});
}

// Takes the vector by value so the front record can be moved out instead of copied.
std::optional<Client> first(std::vector<Client> rows) {
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

}  // namespace

std::vector<Client> ClientRepository::read(const std::string& sql, const Json& params) {
  std::vector<Client> out;
  db_.forEachRow(sql, params, [&](const RowView& row) {
    // Reserves once, on the first row, using the count the row reports, so the following pushes do
    // not reallocate.
    if (row.index() == 0) out.reserve(static_cast<std::size_t>(row.count()));
    out.push_back(clientOf(row));
  });
  return out;
}

std::vector<Client> ClientRepository::all() {
  return read(SELECT_FROM + std::string(" ORDER BY ") + NAME + " ASC", Json::array());
}

std::vector<Client> ClientRepository::withIds(const std::vector<RowId>& ids) {
  // An empty list returns at once without a round trip.
  if (ids.empty()) return {};
  // The whole id list binds as one uuid array parameter, so one statement matches any number of
  // ids.
  return read(SELECT_FROM + std::string(" WHERE ") + ID + " = ANY($1::uuid[])", Json::array({cells::idArray(ids)}));
}

std::optional<Client> ClientRepository::find(const RowId& id) {
  return first(read(SELECT_FROM + std::string(" WHERE ") + ID + " = $1", Json::array({rowIdText(id)})));
}

std::vector<RowId> ClientRepository::idsInNameOrder() {
  std::vector<RowId> out;
  db_.forEachRow(std::string("SELECT ") + ID + " FROM " + TABLE + " ORDER BY " + NAME + " ASC", Json::array(),
                 [&](const RowView& row) { out.push_back(cells::id(row, 0)); });
  return out;
}

bool ClientRepository::namesInByteOrder() {
  const Json rows = db_.query("SELECT datcollate FROM pg_database WHERE datname = current_database()");
  // A missing row or a missing key gives an empty name, which counts as not byte order.
  const std::string name = rows.empty() ? std::string() : rows.front().value("datcollate", "");
  // Only these four names count: "en_US.UTF-8", for example, returns false.
  return name == "C" || name == "POSIX" || name == "C.UTF-8" || name == "C.utf8";
}

std::vector<Client> ClientRepository::withoutCoordinates() {
  // OR, so a client missing either coordinate is returned; the clause has no other condition to
  // need parentheses.
  return read(SELECT_FROM + std::string(" WHERE ") + LATITUDE + " IS NULL OR " + LONGITUDE + " IS NULL", Json::array());
}

Client ClientRepository::insert(const ClientValues& values) {
  static const std::string sql =
      std::string("INSERT INTO ") + TABLE + " (" +
      cells::columnList({NAME, BIRTH_DATE, BIRTH_TIME, BIRTH_PLACE, EMAIL, PHONE, REFERRAL_SOURCE, LATITUDE, LONGITUDE,
                         TIMEZONE, COUNTRY, TAGS, BIRTH_UTC_OFFSET}) +
      ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)" + RETURNING;
  // RETURNING yields the new row; `at(0)` throws std::out_of_range if the result came back empty.
  return read(sql, valueParams(values)).at(0);
}

std::optional<Client> ClientRepository::update(const RowId& id, const ClientValues& values) {
  static const std::string sql = std::string("UPDATE ") + TABLE + " SET " + NAME + " = $1, " + BIRTH_DATE + " = $2, " +
                                 BIRTH_TIME + " = $3, " + BIRTH_PLACE + " = $4, " + EMAIL + " = $5, " + PHONE +
                                 " = $6, " + REFERRAL_SOURCE + " = $7, " + LATITUDE + " = $8, " + LONGITUDE +
                                 " = $9, " + TIMEZONE + " = $10, " + COUNTRY + " = $11, " + TAGS + " = $12, " +
                                 BIRTH_UTC_OFFSET + " = $13 WHERE " + ID + " = $14" + RETURNING;
  Json params = valueParams(values);
  // Pushed after the thirteen values so it binds as $14 in the WHERE clause.
  params.push_back(rowIdText(id));
  return first(read(sql, params));
}

std::optional<Client> ClientRepository::setStatus(const RowId& id, const std::string& status) {
  static const std::string sql =
      std::string("UPDATE ") + TABLE + " SET " + STATUS + " = $1 WHERE " + ID + " = $2" + RETURNING;
  return first(read(sql, Json::array({status, rowIdText(id)})));
}

std::optional<Client> ClientRepository::setPlace(const RowId& id, const PlaceValues& place) {
  static const std::string sql = std::string("UPDATE ") + TABLE + " SET " + LATITUDE + " = $1, " + LONGITUDE +
                                 " = $2, " + TIMEZONE + " = $3, " + COUNTRY + " = $4 WHERE " + ID + " = $5" + RETURNING;
  // Latitude, longitude and timezone are always bound as values; only the country may go in as
  // null.
  return first(read(
      sql, Json::array({place.latitude, place.longitude, place.timezone, cells::param(place.country), rowIdText(id)})));
}

std::optional<Client> ClientRepository::setBirthPlace(const RowId& id, const std::string& birthPlace) {
  static const std::string sql =
      std::string("UPDATE ") + TABLE + " SET " + BIRTH_PLACE + " = $1 WHERE " + ID + " = $2" + RETURNING;
  return first(read(sql, Json::array({birthPlace, rowIdText(id)})));
}

void ClientRepository::remove(const RowId& id) {
  static const std::string sql = std::string("DELETE FROM ") + TABLE + " WHERE " + ID + " = $1";
  // Nothing is returned or checked: an id with no row deletes nothing and raises nothing here.
  db_.query(sql, Json::array({rowIdText(id)}));
}

}  // namespace orbisk::store
