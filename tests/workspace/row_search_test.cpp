// The search over all rows' texts at once: a hit that runs from one row into the next is
// no hit, and narrowing looks only at the rows that matched before.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace orbisk::workspace
