/*
 * Checks, parses and prints row ids in the 8-4-4-4-12 hex UUID form, held as two 64-bit halves:
 * the first 16 hex digits fill hi and the last 16 fill lo. Parsing accepts either letter case, and
 * printing always gives lower case.
 */
#include "store/row_id.h"

#include <cctype>

namespace orbisk::store {

bool isRowIdText(std::string_view s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}

std::optional<RowId> rowIdOf(std::string_view text) {
  if (!isRowIdText(text)) return std::nullopt;
  RowId id;
  int nibbles = 0;
  for (char c : text) {
    if (c == '-') continue;
    // OR-ing with 0x20 turns 'A'-'F' into 'a'-'f', so 'B' and 'b' both give 11; isRowIdText has
    // already ruled out anything else.
    const std::uint64_t v = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    std::uint64_t& half = nibbles < 16 ? id.hi : id.lo;
    half = half << 4 | v;
    ++nibbles;
  }
  return id;
}

std::string rowIdText(const RowId& id) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) out += '-';
    const std::uint64_t half = i < 16 ? id.hi : id.lo;
    // Digit i sits 15 - i % 16 nibbles from the low end of its half: i = 0 reads bits 60-63 of hi,
    // and i = 31 reads bits 0-3 of lo.
    out += digits[(half >> (4 * (15 - i % 16))) & 0xF];
  }
  return out;
}

}  // namespace orbisk::store
