// Reading a result row's cells into record fields, and the parameter forms the
// repositories send. Internal to the repositories.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/pg_link.h"
#include "store/row_id.h"

namespace orbisk::store::cells {

inline std::string text(const RowView& row, int column) { return std::string(row.text(column)); }

inline std::optional<std::string> optionalText(const RowView& row, int column) {
  if (row.isNull(column)) return std::nullopt;
  return std::string(row.text(column));
}

inline std::optional<long long> optionalInteger(const RowView& row, int column) {
  if (row.isNull(column)) return std::nullopt;
  // strtoll has no end check here: a cell that is not a number reads as 0, and "12abc" reads as
  // 12.
  return std::strtoll(std::string(row.text(column)).c_str(), nullptr, 10);
}

inline std::optional<double> optionalDouble(const RowView& row, int column) {
  if (row.isNull(column)) return std::nullopt;
  return std::strtod(std::string(row.text(column)).c_str(), nullptr);
}

// A null cell, or text that is not a UUID, gives a default RowId instead of failing.
inline RowId id(const RowView& row, int column) { return rowIdOf(row.text(column)).value_or(RowId{}); }

inline std::optional<RowId> optionalId(const RowView& row, int column) {
  if (row.isNull(column)) return std::nullopt;
  // A cell that is not null but is not a UUID also gives nullopt, the same as NULL.
  return rowIdOf(row.text(column));
}

template <class T>
nlohmann::json param(const std::optional<T>& value) {
  // An empty optional is sent as JSON null; a filled one is sent as its value.
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}
inline nlohmann::json param(const RowId& id) { return rowIdText(id); }

// "a, b, c" (or "p.a, p.b" with a prefix).
inline std::string columnList(std::initializer_list<const char*> columns, const std::string& prefix = "") {
  std::string out;
  for (const char* c : columns) {
    // The separator goes in before every column but the first, so no comma ever trails.
    if (!out.empty()) out += ", ";
    out += prefix + c;
  }
  return out;
}

// Ids as one parameter for "= ANY($n::uuid[])".
inline std::string idArray(const std::vector<RowId>& ids) {
  std::string out = "{";
  for (const RowId& id : ids) {
    // A size above 1 means an id already follows the brace; no ids gives "{}", the empty array
    // literal.
    if (out.size() > 1) out += ',';
    out += rowIdText(id);
  }
  return out + "}";
}

}  // namespace orbisk::store::cells
