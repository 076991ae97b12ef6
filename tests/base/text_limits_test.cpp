/*
 * Checks that characterCount counts code points rather than bytes, and that lineCount ignores a
 * trailing break, counts empty lines and treats a carriage return with line feed as one break.
 */
#include "base/text_limits.h"

#include <gtest/gtest.h>

#include <string>

namespace orbisk::base {
namespace {

TEST(TextLimits, CharactersAndLinesAsAReaderCountsThem) {
  const struct {
    std::string text;
    std::size_t characters, lines;
  } cases[] = {
      {"", 0, 0},           {"Ada", 3, 1}, {"Şölen 🌙 東京", 10, 1},
      {"a\nb", 3, 2},       {"a\n", 2, 1},  // a trailing break starts no line
      {"\n\n", 2, 2},                       // empty lines count
      {"a\r\nb\r\n", 6, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(characterCount(c.text), c.characters) << c.text;
    EXPECT_EQ(lineCount(c.text), c.lines) << c.text;
  }
}

}  // namespace
}  // namespace orbisk::base
