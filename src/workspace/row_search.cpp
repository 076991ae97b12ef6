#include "workspace/row_search.h"

#include <string.h>

#include <algorithm>

namespace orbisk::workspace {

void RowTexts::add(std::string_view text) {
  starts_.push_back(text_.size());
  text_.append(text);
  text_.push_back('\0');
}

std::string_view RowTexts::row(std::size_t i) const {
  const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] - 1 : text_.size() - 1;
  return std::string_view(text_).substr(starts_[i], end - starts_[i]);
}

std::vector<std::uint8_t> RowTexts::matching(std::string_view needle) const {
  std::vector<std::uint8_t> flags(starts_.size(), needle.empty() ? 1 : 0);
  if (needle.empty() || starts_.empty()) return flags;
  const char* const begin = text_.data();
  const char* const end = begin + text_.size();
  const char* at = begin;
  while (at < end) {
    const void* hit = ::memmem(at, static_cast<std::size_t>(end - at), needle.data(), needle.size());
    if (!hit) break;
    const auto offset = static_cast<std::size_t>(static_cast<const char*>(hit) - begin);
    const std::size_t r = static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin()) - 1;
    const std::string_view text = row(r);
    // A hit running past the row's end joins two rows; any later start in this row would
    // too, so the search goes on at the next row either way.
    if (offset + needle.size() <= starts_[r] + text.size()) flags[r] = 1;
    at = begin + starts_[r] + text.size() + 1;
  }
  return flags;
}

std::vector<std::uint8_t> RowTexts::matchingWithin(std::string_view needle, const std::vector<std::uint8_t>& within) const {
  std::vector<std::uint8_t> flags(starts_.size(), 0);
  for (std::size_t i = 0; i < starts_.size() && i < within.size(); ++i)
    if (within[i]) flags[i] = row(i).find(needle) != std::string_view::npos;
  return flags;
}

}  // namespace orbisk::workspace
