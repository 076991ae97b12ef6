// The search over all rows' texts at once: a hit that runs from one row into the next is
// no hit, and narrowing looks only at the rows that matched before.
#include <gtest/gtest.h>

#include <random>

#include "workspace/row_search.h"

namespace orbisk::workspace {
namespace {

std::vector<std::uint8_t> flags(std::initializer_list<int> values) { return {values.begin(), values.end()}; }

TEST(RowTexts, MatchesWithinRowsOnly) {
  RowTexts texts;
  for (const char* row : {"maria", "", "anna", "m", "anna\0maria" /* stops at its NUL */, "xm", "ar"}) texts.add(row);
  // Row 5 ends in "m" and row 6 begins with "ar": "mar" across them is no hit.
  const struct {
    const char* needle;
    std::vector<std::uint8_t> expected;
  } cases[] = {
      {"", flags({1, 1, 1, 1, 1, 1, 1})},      {"m", flags({1, 0, 0, 1, 0, 1, 0})},
      {"mar", flags({1, 0, 0, 0, 0, 0, 0})},   {"anna", flags({0, 0, 1, 0, 1, 0, 0})},
      {"ar", flags({1, 0, 0, 0, 0, 0, 1})},    {"nobody", flags({0, 0, 0, 0, 0, 0, 0})},
      {"maria", flags({1, 0, 0, 0, 0, 0, 0})}, {"xmar", flags({0, 0, 0, 0, 0, 0, 0})},
  };
  for (const auto& c : cases) EXPECT_EQ(texts.matching(c.needle), c.expected) << c.needle;

  // Narrowing gives what a whole search gives, and never brings back an excluded row.
  EXPECT_EQ(texts.matchingWithin("mar", texts.matching("m")), texts.matching("mar"));
  EXPECT_EQ(texts.matchingWithin("a", flags({0, 0, 1, 0, 0, 0, 0})), flags({0, 0, 1, 0, 0, 0, 0}));
}

TEST(RowTexts, RowsHoldingSeparatorsAndLongTexts) {
  RowTexts texts;
  const std::string joined("ada\0paris\0", 10);  // columns joined by NUL, as the explorer does
  texts.add(joined);
  texts.add(std::string(100'000, 'z') + "needle");
  texts.add("needle");
  EXPECT_EQ(texts.matching("paris"), flags({1, 0, 0}));
  EXPECT_EQ(texts.matching("needle"), flags({0, 1, 1}));
  EXPECT_EQ(texts.matching(std::string("ada\0paris", 9)), flags({1, 0, 0}));
  RowTexts none;
  EXPECT_TRUE(none.matching("a").empty());
}

// Random rows over a few letters, so near misses (first and last letter right, middle
// wrong) and hits across sixteen-byte steps and row ends are common: every answer equals
// a plain search of each row.
TEST(RowTexts, AgreesWithAPlainSearchOfEachRow) {
  std::mt19937 random(20261217);
  const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  const std::string letters = "amr";
  for (int round = 0; round < 20; ++round) {
    RowTexts texts;
    std::vector<std::string> rows(1 + pick(60));
    for (std::string& row : rows) {
      row.resize(pick(round % 2 ? 80 : 20));
      for (char& c : row) c = letters[pick(letters.size())];
      texts.add(row);
    }
    for (int k = 0; k < 20; ++k) {
      std::string needle(1 + pick(6), ' ');
      for (char& c : needle) c = letters[pick(letters.size())];
      std::vector<std::uint8_t> expected;
      for (const std::string& row : rows) expected.push_back(row.find(needle) != std::string::npos);
      ASSERT_EQ(texts.matching(needle), expected) << needle;
      ASSERT_EQ(texts.matchingWithin(needle, texts.matching(needle.substr(0, 1))), expected) << needle;
    }
  }
}

}  // namespace
}  // namespace orbisk::workspace
