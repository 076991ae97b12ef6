/*
 * Converts values in both directions between JSON and libpq's text format. parameterText turns
 * each parameter into the text libpq sends. rowsToJson walks a result row by row and lets
 * cellToJson pick each cell's JSON kind from its column's type oid.
 */
#include "store/pg_values.h"

#include <cstdlib>

#include "store/store_error.h"

namespace orbisk::store {

namespace {
// Type oids from the server's catalogue (pg_type.dat); stable across versions.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kJson = 114, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700, kJsonb = 3802;

Json cellToJson(const PGresult* r, int row, int col) {
  // NULL is tested first because PQgetvalue gives an empty string for it, which the cases below
  // would read as false, 0 or "".
  if (PQgetisnull(r, row, col)) return nullptr;
  const char* text = PQgetvalue(r, row, col);
  switch (PQftype(r, col)) {
    case kBool: return text[0] == 't';
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: return static_cast<long long>(std::strtoll(text, nullptr, 10));
    case kFloat4:
    case kFloat8:
    case kNumeric: {
      char* end = nullptr;
      double v = std::strtod(text, &end);
      // Only a text that strtod reads to its end becomes a number, so "12.50" gives 12.5; any
      // other text is returned as written.
      if (end && *end == '\0') return v;
      return text;  // NaN, Infinity: keep the server's word for it
    }
    case kJson:
    case kJsonb: {
      // Parsed without exceptions: text the parser rejects comes back as a plain string and does
      // not fail the whole result.
      Json parsed = Json::parse(text, nullptr, false);
      return parsed.is_discarded() ? Json(text) : parsed;
    }
    default: return text;
  }
}
}  // namespace

std::optional<std::string> parameterText(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) {
    // libpq takes parameters as C strings: the text would silently end at the NUL.
    if (value.get_ref<const std::string&>().find('\0') != std::string::npos)
      throw StoreError("A text holding the NUL character (code 0) cannot be stored.");
    return value.get<std::string>();
  }
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  return value.dump();
}

Json rowsToJson(const PGresult* result) {
  Json rows = Json::array();
  const int nRows = PQntuples(result), nCols = PQnfields(result);
  for (int row = 0; row < nRows; ++row) {
    Json obj = Json::object();
    for (int col = 0; col < nCols; ++col) obj[PQfname(result, col)] = cellToJson(result, row, col);
    rows.push_back(std::move(obj));
  }
  return rows;
}

}  // namespace orbisk::store
