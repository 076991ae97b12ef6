// The session and package table: every row stays findable by id through additions,
// replacements and removals (a removal moves the last row into the gap).
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "workspace/row_table.h"

namespace orbisk::workspace {
namespace {

struct IntHash {
  std::size_t operator()(int v) const { return std::hash<int>()(v); }
};
using Table = RowTable<int, std::string, IntHash>;

// The table holds exactly what `expected` holds, each row found by its id.
void expectSame(const Table& table, const std::map<int, std::string>& expected) {
  ASSERT_EQ(table.size(), expected.size());
  std::map<int, std::string> iterated;
  for (const auto& [id, facts] : table) iterated.emplace(id, facts);
  EXPECT_EQ(iterated, expected);
  for (const auto& [id, facts] : expected) {
    const std::string* found = table.find(id);
    ASSERT_NE(found, nullptr) << id;
    EXPECT_EQ(*found, facts) << id;
  }
}

TEST(RowTable, RemovalsFromTheMiddleTheEndAndOfMissingRows) {
  Table table;
  std::map<int, std::string> expected;
  for (int id : {1, 2, 3, 4}) {
    table.insert_or_assign(id, "row " + std::to_string(id));
    expected[id] = "row " + std::to_string(id);
  }
  EXPECT_EQ(table.erase(2), 1u);  // the middle: row 4 moves into its place
  expected.erase(2);
  expectSame(table, expected);
  EXPECT_EQ(table.erase(4), 1u);  // the row that moved, now in the middle
  EXPECT_EQ(table.erase(3), 1u);  // the last row
  EXPECT_EQ(table.erase(3), 0u);  // already gone
  expected.erase(4);
  expected.erase(3);
  expectSame(table, expected);
  table[7] = "added empty, then filled";
  expected[7] = "added empty, then filled";
  table.insert_or_assign(1, "replaced");
  expected[1] = "replaced";
  expectSame(table, expected);
  EXPECT_EQ(table.find(99), nullptr);
}

TEST(RowTable, FollowsAMapThroughRandomWrites) {
  std::mt19937 random(42);
  Table table;
  std::map<int, std::string> expected;
  for (int step = 0; step < 5'000; ++step) {
    const int id = static_cast<int>(random() % 300);
    if (random() % 3 == 0) {
      EXPECT_EQ(table.erase(id), expected.erase(id)) << step;
    } else {
      table.insert_or_assign(id, std::to_string(step));
      expected[id] = std::to_string(step);
    }
  }
  expectSame(table, expected);
}

}  // namespace
}  // namespace orbisk::workspace
