/*
 * Builds each statement on the packages table once, as function-local statics, and turns result
 * rows into Package records through packageOf, which reads cells by position in the order
 * selected() lists them. Reads go through Database::forEachRow on the worker's connection, or
 * forEachRowAside when asked; writes and locks go through query. FOR UPDATE row locks are held
 * only until the enclosing transaction ends.
 */
#include "store/package_repository.h"

#include "store/columns.h"
#include "store/database.h"
#include "store/row_cells.h"

namespace orbisk::store {

namespace {

using namespace package_columns;

const std::string& selected() {
  static const std::string list =
      cells::columnList({ID, CLIENT_ID, NAME, TOTAL_SESSIONS, PRICE, CURRENCY, PURCHASED_AT, CREATED_AT});
  return list;
}

// Positions 0 to 7 follow selected()'s column order; a new column must be added to both in the
// same place. A null session total reads as 0.
Package packageOf(const RowView& row) {
  Package p;
  p.id = cells::id(row, 0);
  p.clientId = cells::id(row, 1);
  p.name = cells::text(row, 2);
  p.totalSessions = cells::optionalInteger(row, 3).value_or(0);
  p.price = cells::optionalInteger(row, 4);
  p.currency = cells::optionalText(row, 5);
  p.purchasedAt = cells::text(row, 6);
  p.createdAt = cells::optionalText(row, 7);
  return p;
}

const std::string SELECT_FROM = "SELECT " + selected() + " FROM " + TABLE;

}  // namespace

std::vector<Package> PackageRepository::read(const std::string& sql, const Json& params) {
  std::vector<Package> out;
  db_.forEachRow(sql, params, [&](const RowView& row) { out.push_back(packageOf(row)); });
  return out;
}

void PackageRepository::forEach(const std::function<void(Package&&)>& each, bool aside,
                                const std::optional<std::vector<RowId>>& ids) {
  std::string sql = SELECT_FROM;
  Json params = Json::array();
  if (ids) {
    // An empty id list runs no statement and calls `each` for nothing; no list at all reads every
    // package.
    if (ids->empty()) return;
    // All ids travel as one array parameter, whatever their number.
    sql += std::string(" WHERE ") + ID + " = ANY($1::uuid[])";
    params.push_back(cells::idArray(*ids));
  }
  const auto row = [&](const RowView& r) { each(packageOf(r)); };
  if (aside)
    db_.forEachRowAside(sql, params, row);
  else
    db_.forEachRow(sql, params, row);
}

std::optional<Package> PackageRepository::find(const RowId& id) {
  static const std::string sql = SELECT_FROM + " WHERE " + ID + " = $1";
  std::vector<Package> rows = read(sql, Json::array({rowIdText(id)}));
  if (rows.empty()) return std::nullopt;
  // The first row when several match.
  return std::move(rows.front());
}

std::vector<Package> PackageRepository::forClient(const RowId& clientId) {
  static const std::string sql = SELECT_FROM + " WHERE " + CLIENT_ID + " = $1 ORDER BY " + PURCHASED_AT + " ASC";
  return read(sql, Json::array({rowIdText(clientId)}));
}

std::vector<std::pair<Package, long long>> PackageRepository::forClientWithUse(const RowId& clientId) {
  namespace s = session_columns;
  // The ninth column (index 8) counts the sessions whose client and package both match this
  // package's row.
  static const std::string sql =
      "SELECT " +
      cells::columnList({ID, CLIENT_ID, NAME, TOTAL_SESSIONS, PRICE, CURRENCY, PURCHASED_AT, CREATED_AT}, "p.") +
      ", (SELECT COUNT(*) FROM " + s::TABLE + " s WHERE s." + s::CLIENT_ID + " = p." + CLIENT_ID + " AND s." +
      s::PACKAGE_ID + " = p." + ID + ") FROM " + TABLE + " p WHERE p." + CLIENT_ID + " = $1 ORDER BY p." +
      PURCHASED_AT + " ASC";
  std::vector<std::pair<Package, long long>> out;
  db_.forEachRow(sql, Json::array({rowIdText(clientId)}), [&](const RowView& row) {
    out.emplace_back(packageOf(row), cells::optionalInteger(row, 8).value_or(0));
  });
  return out;
}

Package PackageRepository::insert(const PackageValues& v) {
  static const std::string sql = std::string("INSERT INTO ") + TABLE + " (" +
                                 cells::columnList({CLIENT_ID, NAME, TOTAL_SESSIONS, PRICE, CURRENCY, PURCHASED_AT}) +
                                 ") VALUES ($1, $2, $3, $4, $5, $6) RETURNING " + selected();
  return read(sql, Json::array({rowIdText(v.clientId), v.name, v.totalSessions, v.price, v.currency, v.purchasedAt}))
      .at(0);
}

void PackageRepository::remove(const RowId& id) {
  static const std::string sql = std::string("DELETE FROM ") + TABLE + " WHERE " + ID + " = $1";
  db_.query(sql, Json::array({rowIdText(id)}));
}

void PackageRepository::lockForClient(const RowId& clientId) {
  static const std::string sql =
      std::string("SELECT ") + ID + " FROM " + TABLE + " WHERE " + CLIENT_ID + " = $1 ORDER BY " + ID + " FOR UPDATE";
  db_.query(sql, Json::array({rowIdText(clientId)}));
}

void PackageRepository::lock(const RowId& id) {
  // The rows are discarded; only the lock matters, and an id with no row locks nothing without an
  // error.
  static const std::string sql = std::string("SELECT ") + ID + " FROM " + TABLE + " WHERE " + ID + " = $1 FOR UPDATE";
  db_.query(sql, Json::array({rowIdText(id)}));
}

}  // namespace orbisk::store
