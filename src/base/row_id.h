// Row ids: the UUIDs the database gives every row, checked in one place, and held as two
// numbers so that a key needs no allocation of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orbisk::base {

// 8-4-4-4-12 hexadecimal digits of either case with hyphens between: "0f8e…-…".
bool isUuid(std::string_view text);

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

// None when `text` is not a UUID.
std::optional<RowId> rowIdOf(std::string_view text);
// Lower case, with hyphens.
std::string rowIdText(const RowId& id);

}  // namespace orbisk::base

template <>
struct std::hash<orbisk::base::RowId> : orbisk::base::RowIdHash {};
