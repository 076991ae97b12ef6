#include "workspace/row_search.h"

#include <string.h>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orbisk::workspace {

namespace {

// The first place of `needle` (two bytes or more) in [at, end), or null. Sixteen places
// are tried at once: those whose first and last bytes both match the needle's are few,
// and only they are compared in full. A search text's first letter alone (say "m") is so
// common in notes that trying each place where it occurs was most of a search's time.
const char* findNeedle(const char* at, const char* end, std::string_view needle) {
  const std::size_t n = needle.size();
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(needle.front()), last = _mm_set1_epi8(needle.back());
  while (end - at >= static_cast<std::ptrdiff_t>(16 + n - 1)) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + n - 1));
    auto mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
    while (mask) {
      const int bit = __builtin_ctz(mask);
      if (std::memcmp(at + bit + 1, needle.data() + 1, n - 2) == 0) return at + bit;
      mask &= mask - 1;
    }
    at += 16;
  }
#endif
  const void* hit = ::memmem(at, static_cast<std::size_t>(end - at), needle.data(), n);
  return static_cast<const char*>(hit);
}

// The same for any needle: one byte goes to memchr.
const char* find(const char* at, const char* end, std::string_view needle) {
  if (at >= end || needle.size() > static_cast<std::size_t>(end - at)) return nullptr;
  if (needle.size() == 1)
    return static_cast<const char*>(std::memchr(at, needle.front(), static_cast<std::size_t>(end - at)));
  return findNeedle(at, end, needle);
}

}  // namespace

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
  std::size_t r = 0;  // the row of the last hit: hits come in order, so the next is found by walking on
  while (at < end) {
    const char* hit = find(at, end, needle);
    if (!hit) break;
    const auto offset = static_cast<std::size_t>(hit - begin);
    while (r + 1 < starts_.size() && starts_[r + 1] <= offset) ++r;
    const std::string_view text = row(r);
    // A hit running past the row's end joins two rows; any later start in this row would
    // too, so the search goes on at the next row either way.
    if (offset + needle.size() <= starts_[r] + text.size()) flags[r] = 1;
    at = begin + starts_[r] + text.size() + 1;
  }
  return flags;
}

std::vector<std::uint8_t> RowTexts::matchingWithin(std::string_view needle,
                                                   const std::vector<std::uint8_t>& within) const {
  std::vector<std::uint8_t> flags(starts_.size(), 0);
  for (std::size_t i = 0; i < starts_.size() && i < within.size(); ++i)
    if (within[i]) {
      const std::string_view text = row(i);
      flags[i] = find(text.data(), text.data() + text.size(), needle) != nullptr;
    }
  return flags;
}

}  // namespace orbisk::workspace
