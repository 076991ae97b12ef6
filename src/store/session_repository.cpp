/*
 * Maps the sessions table to Session records. Every read selects its columns in one fixed order,
 * the nine facts and then the six texts, and sessionOf reads the cells by position. The column
 * lists, FACTS and the indexes in sessionOf must therefore change together. Statements are built
 * once into static strings and sent with positional parameters, with ids as their UUID text.
 * insert and unlinkPackage use RETURNING with the same column list, so the rows they write come
 * back through read, just like a query.
 */
#include "store/session_repository.h"

#include <stdexcept>

#include "store/columns.h"
#include "store/database.h"
#include "store/row_cells.h"

namespace orbisk::store {

namespace {

using namespace session_columns;

// The facts first, the texts after them: a read of the facts alone stops at FACTS.
constexpr int FACTS = 9;

// The order here is the cell index sessionOf uses: id is cell 0 and created_at is cell 8, which is
// why FACTS is 9.
const std::string& factColumns() {
  static const std::string list = cells::columnList(
      {ID, CLIENT_ID, SESSION_DATE, FEE, CURRENCY, PACKAGE_ID, APPT_STATUS, SESSION_TIME, CREATED_AT});
  return list;
}

const std::string& allColumns() {
  static const std::string list =
      factColumns() + ", " + cells::columnList({TOPIC, NOTES, NEXT_SESSION_FOCUS, SUMMARY, SUGGESTIONS, COMMENTS});
  return list;
}

// With texts false, the six text fields stay unset, which matches a SELECT of factColumns alone.
Session sessionOf(const RowView& row, bool texts) {
  Session s;
  // A null or malformed client_id gives a default RowId; the schema does not declare client_id NOT
  // NULL.
  s.id = cells::id(row, 0);
  s.clientId = cells::id(row, 1);
  s.sessionDate = cells::text(row, 2);
  s.fee = cells::optionalInteger(row, 3);
  s.currency = cells::optionalText(row, 4);
  s.packageId = cells::optionalId(row, 5);
  s.apptStatus = cells::optionalText(row, 6);
  s.sessionTime = cells::optionalText(row, 7);
  s.createdAt = cells::optionalText(row, 8);
  if (texts) {
    s.topic = cells::optionalText(row, FACTS);
    s.notes = cells::optionalText(row, FACTS + 1);
    s.nextSessionFocus = cells::optionalText(row, FACTS + 2);
    s.summary = cells::optionalText(row, FACTS + 3);
    s.suggestions = cells::optionalText(row, FACTS + 4);
    s.comments = cells::optionalText(row, FACTS + 5);
  }
  return s;
}

// allColumns is reached through a function, so its list is built on first use, even here during
// static initialization.
const std::string SELECT_FROM = "SELECT " + allColumns() + " FROM " + TABLE;
const std::string WHERE_ID = std::string(" WHERE ") + ID + " = $1";

}  // namespace

std::vector<Session> SessionRepository::read(const std::string& sql, const Json& params) {
  std::vector<Session> out;
  db_.forEachRow(sql, params, [&](const RowView& row) { out.push_back(sessionOf(row, true)); });
  return out;
}

void SessionRepository::forEach(const SessionRead& how, const std::function<void(Session&&)>& each) {
  std::string sql = "SELECT " + (how.texts ? allColumns() : factColumns()) + " FROM " + TABLE;
  Json params = Json::array();
  if (how.ids) {
    // An explicit empty id list matches nothing, so no statement is sent; with no id list at all,
    // the whole table is read.
    if (how.ids->empty()) return;
    sql += std::string(" WHERE ") + ID + " = ANY($1::uuid[])";
    // All ids go as one array-literal parameter: two ids become "{a,b}", which the SQL casts to
    // uuid[].
    params.push_back(cells::idArray(*how.ids));
  }
  const auto row = [&](const RowView& r) { each(sessionOf(r, how.texts)); };
  if (how.aside)
    db_.forEachRowAside(sql, params, row);
  else
    db_.forEachRow(sql, params, row);
}

std::optional<Session> SessionRepository::find(const RowId& id) {
  // id is the primary key, so read returns at most one row.
  std::vector<Session> rows = read(SELECT_FROM + WHERE_ID, Json::array({rowIdText(id)}));
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

std::vector<Session> SessionRepository::forClient(const RowId& clientId, SessionOrder order) {
  // Equal dates and entry times (a restored backup) fall back on the id, so that every
  // reading gives the same order.
  static const std::string byDate = SELECT_FROM + " WHERE " + CLIENT_ID + " = $1 ORDER BY " + SESSION_DATE + " DESC";
  static const std::string byDateThenEntry = byDate + ", " + CREATED_AT + " DESC, " + ID;
  // NewestDate sorts by date descending, then id. NewestDateThenEntry sorts by date descending,
  // then created_at descending, then id.
  return read(order == SessionOrder::NewestDate ? byDate + ", " + ID : byDateThenEntry,
              Json::array({rowIdText(clientId)}));
}

std::vector<Session> SessionRepository::onDay(const std::string& ymd) {
  // session_time is a TEXT column, so sessions with a time are ordered by that text.
  static const std::string sql = SELECT_FROM + " WHERE " + SESSION_DATE + " = $1::date ORDER BY " + SESSION_TIME +
                                 " ASC NULLS LAST, " + CREATED_AT + " ASC, " + ID;
  return read(sql, Json::array({ymd}));
}

std::vector<std::pair<RowId, long long>> SessionRepository::usedByPackage(const RowId& clientId) {
  // Only sessions drawn from a package are counted, one row per package, so a package with no
  // sessions gets no entry.
  static const std::string sql = std::string("SELECT ") + PACKAGE_ID + ", COUNT(*) FROM " + TABLE + " WHERE " +
                                 CLIENT_ID + " = $1 AND " + PACKAGE_ID + " IS NOT NULL GROUP BY " + PACKAGE_ID;
  std::vector<std::pair<RowId, long long>> out;
  db_.forEachRow(sql, Json::array({rowIdText(clientId)}), [&](const RowView& row) {
    out.emplace_back(cells::id(row, 0), cells::optionalInteger(row, 1).value_or(0));
  });
  return out;
}

Session SessionRepository::insert(const SessionValues& v) {
  static const std::string sql = std::string("INSERT INTO ") + TABLE + " (" +
                                 cells::columnList({CLIENT_ID, SESSION_DATE, SESSION_TIME, TOPIC, NOTES,
                                                    NEXT_SESSION_FOCUS, FEE, CURRENCY, PACKAGE_ID, APPT_STATUS}) +
                                 ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) RETURNING " + allColumns();
  // The parameter order follows the column list. session_time ($3) and appt_status ($10) go as
  // null when absent, and packageId goes as its UUID text or null.
  const Json params = Json::array(
      {rowIdText(v.clientId), v.sessionDate, cells::param(v.sessionTime), v.topic, v.notes, v.nextSessionFocus, v.fee,
       v.currency, v.packageId ? Json(rowIdText(*v.packageId)) : Json(nullptr), cells::param(v.apptStatus)});
  // A successful insert returns exactly one row; at(0) throws if none comes back.
  return read(sql, params).at(0);
}

void SessionRepository::remove(const RowId& id) {
  static const std::string sql = std::string("DELETE FROM ") + TABLE + WHERE_ID;
  db_.query(sql, Json::array({rowIdText(id)}));
}

// One fixed statement per kind: the column name is part of the statement text.
void SessionRepository::setText(const RowId& id, SessionText kind, const std::optional<std::string>& text) {
  static const auto statement = [](const char* column) {
    return std::string("UPDATE ") + TABLE + " SET " + column + " = $1 WHERE " + ID + " = $2";
  };
  // The array is indexed by the enum's value, so SessionText must list summary, suggestions and
  // comments in that order.
  static const std::string STATEMENTS[] = {statement(SUMMARY), statement(SUGGESTIONS), statement(COMMENTS)};
  db_.query(STATEMENTS[static_cast<int>(kind)], Json::array({cells::param(text), rowIdText(id)}));
}

bool SessionRepository::setAppointmentStatus(const RowId& id, const std::string& status) {
  static const std::string head =
      std::string("UPDATE ") + TABLE + " SET " + APPT_STATUS + " = $1 WHERE " + ID + " = $2 AND " + APPT_STATUS;
  static const std::string confirm = head + " = 'scheduled' RETURNING " + ID;
  static const std::string noShow = head + " IN ('scheduled', 'confirmed') RETURNING " + ID;
  // The status is checked before any statement is sent; an unknown value throws and writes
  // nothing.
  if (status != "confirmed" && status != "no_show") throw std::invalid_argument("unknown appointment status");
  // A row comes back only if both the id and the prior state matched, so "confirmed" on a no_show
  // session returns false.
  return !db_.query(status == "confirmed" ? confirm : noShow, Json::array({status, rowIdText(id)})).empty();
}

std::vector<Session> SessionRepository::unlinkPackage(const RowId& packageId) {
  // The rows come back with package_id already null and in no set order.
  static const std::string sql = std::string("UPDATE ") + TABLE + " SET " + PACKAGE_ID + " = NULL WHERE " + PACKAGE_ID +
                                 " = $1 RETURNING " + allColumns();
  return read(sql, Json::array({rowIdText(packageId)}));
}

}  // namespace orbisk::store
