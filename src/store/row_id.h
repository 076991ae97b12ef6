// A row's UUID as two numbers: a key without an allocation of its own, for the many
// session rows, and the one check of the UUID text every id read from outside passes.
// TODO(base): base/row_id.h holds the id type once it lands; this becomes an alias.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbisk::store {

// The zero id stands for none.
struct RowId {
  std::uint64_t hi = 0, lo = 0;
  bool operator==(const RowId&) const = default;
  bool operator<(const RowId& o) const { return hi != o.hi ? hi < o.hi : lo < o.lo; }
  bool none() const { return hi == 0 && lo == 0; }
};
struct RowIdHash {
  std::size_t operator()(const RowId& id) const { return id.hi ^ (id.lo * 0x9E3779B97F4A7C15ull); }
};

// Whether `text` is a UUID: 8-4-4-4-12 hexadecimal digits, either case.
bool isRowIdText(std::string_view text);
// nullopt when `text` is not a UUID.
std::optional<RowId> rowIdOf(std::string_view text);
std::string rowIdText(const RowId& id);  // lower-case, with hyphens

}  // namespace orbisk::store
