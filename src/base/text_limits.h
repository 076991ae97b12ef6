// How much text the practice takes where it enters (forms, the API, a restore): a bound
// on every text that is drawn or read back whole, so no one value can make a drawing, a
// report or a reload take minutes.
#pragma once

#include <cstddef>
#include <string_view>

namespace orbisk::base {

// A client's name, in characters: enough for any real full name; a longer one (a paste
// gone wrong) would fill the card.
inline constexpr std::size_t MAX_CLIENT_NAME_CHARACTERS = 120;
// Any other name (a package's), in characters.
inline constexpr std::size_t MAX_NAME_CHARACTERS = 200;
// One stored model answer (a session's summary, roadmap or insights), in bytes.
inline constexpr std::size_t MAX_MODEL_ANSWER_BYTES = 256 * 1024;
// Lines of the business address on a receipt.
inline constexpr std::size_t MAX_ADDRESS_LINES = 20;

// Characters (Unicode code points) of UTF-8 text.
constexpr std::size_t characterCount(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Lines of a text broken at "\n" (a trailing break starts no line; empty text has none).
constexpr std::size_t lineCount(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t n = 1;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) n += text[i] == '\n';
  return n;
}

}  // namespace orbisk::base
