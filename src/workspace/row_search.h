// Substring search over many rows' texts: every row's text sits in one buffer, so a
// search is a single pass of the C library's memmem over it instead of one small search
// per row; a longer text typed after a shorter one looks only at the rows that matched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orbisk::workspace {

class RowTexts {
 public:
  // Appends the next row's text (already lower-cased by the caller).
  void add(std::string_view text);
  std::size_t rows() const { return starts_.size(); }

  // One flag per row: 1 where the row's text holds `needle` (every row for an empty one).
  std::vector<std::uint8_t> matching(std::string_view needle) const;
  // The same, looking only at the rows flagged in `within` (a search for a shorter text
  // that `needle` begins with).
  std::vector<std::uint8_t> matchingWithin(std::string_view needle, const std::vector<std::uint8_t>& within) const;

 private:
  std::string_view row(std::size_t i) const;

  std::string text_;                 // the rows' texts, each followed by a NUL
  std::vector<std::size_t> starts_;  // where each row's text begins
};

}  // namespace orbisk::workspace
