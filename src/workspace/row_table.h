// Rows of one table kept side by side in one array, found by id through a small index.
// The dashboard's figures pass over every session: rows next to each other in memory are
// read many times faster than rows scattered over the heap one node each.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orbisk::workspace {

template <class Id, class Facts, class Hash>
class RowTable {
 public:
  using Row = std::pair<Id, Facts>;

  // Rows in no particular order (a removal moves the last row into the gap).
  auto begin() const { return rows_.begin(); }
  auto end() const { return rows_.end(); }
  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }

  void reserve(std::size_t n) {
    rows_.reserve(n);
    at_.reserve(n);
  }
  void clear() {
    rows_.clear();
    at_.clear();
  }

  const Facts* find(const Id& id) const {
    const auto it = at_.find(id);
    return it == at_.end() ? nullptr : &rows_[it->second].second;
  }

  void insert_or_assign(const Id& id, Facts facts) {
    const auto [it, added] = at_.try_emplace(id, static_cast<std::uint32_t>(rows_.size()));
    if (added)
      rows_.emplace_back(id, std::move(facts));
    else
      rows_[it->second].second = std::move(facts);
  }
  // The row of `id`, added empty when missing.
  Facts& operator[](const Id& id) {
    const auto [it, added] = at_.try_emplace(id, static_cast<std::uint32_t>(rows_.size()));
    if (added) rows_.emplace_back(id, Facts{});
    return rows_[it->second].second;
  }
  // 1 when a row went, 0 when there was none.
  std::size_t erase(const Id& id) {
    const auto it = at_.find(id);
    if (it == at_.end()) return 0;
    const std::uint32_t gap = it->second;
    at_.erase(it);
    if (gap + 1 != rows_.size()) {
      rows_[gap] = std::move(rows_.back());
      at_[rows_[gap].first] = gap;
    }
    rows_.pop_back();
    return 1;
  }

 private:
  std::vector<Row> rows_;
  std::unordered_map<Id, std::uint32_t, Hash> at_;
};

}  // namespace orbisk::workspace
