// Which entries of a long list a scrolled viewport shows.
#include <gtest/gtest.h>

#include "workspace/list_window.h"

namespace orbisk::workspace {
namespace {

// The viewport values are the scroll offset, viewport height, plain height, tall height and
// overscan, in that order; the total is 2 × 30 + 98 × 10 = 1040.
TEST(ListWindow, EntriesMeetingTheViewportWithOverscan) {
  // Heights 10 (plain) and 30 (tall): tops 0,10,40,50,80,90,100,... for this pattern.
  std::vector<bool> tall = {false, true, false, true, false, false};
  for (int i = 0; i < 94; ++i) tall.push_back(false);  // 100 entries, 1040 px
  const struct {
    const char* what;
    ListViewport viewport;
    std::size_t first, count;
    double firstTop;
  } cases[] = {
      {"top, no overscan", {0, 45, 10, 30, 0}, 0, 3, 0},
      {"top, overscan reaches further down only", {0, 45, 10, 30, 20}, 0, 4, 0},
      {"inside a tall entry", {15, 10, 10, 30, 0}, 1, 1, 10},
      {"edge between entries", {40, 10, 10, 30, 0}, 2, 1, 40},
      {"overscan above", {100, 20, 10, 30, 25}, 3, 8, 50},
      {"past the end shows the last that fit", {5000, 35, 10, 30, 0}, 96, 4, 1000},
      {"negative scroll is the top", {-50, 20, 10, 30, 0}, 0, 2, 0},
      {"empty viewport still names the entry under the top", {60, 0, 10, 30, 0}, 3, 1, 50},
  };
  // Overscan above: scroll 100, height 20, overscan 25 covers 75 to 145, so entries 3 (50 to 80)
  // through 10 (140 to 150) give first 3, count 8.
  for (const auto& c : cases) {
    const ListWindow w = listWindow(tall, c.viewport);
    EXPECT_EQ(w.first, c.first) << c.what;
    EXPECT_EQ(w.count, c.count) << c.what;
    EXPECT_DOUBLE_EQ(w.firstTop, c.firstTop) << c.what;
    EXPECT_DOUBLE_EQ(w.totalHeight, 1040) << c.what;
  }
}

TEST(ListWindow, EmptyListAndAListShorterThanTheViewport) {
  const ListWindow none = listWindow({}, {0, 500, 60, 84, 100});
  EXPECT_EQ(none.first, 0u);
  EXPECT_EQ(none.count, 0u);
  EXPECT_DOUBLE_EQ(none.totalHeight, 0);

  // Heights 60 + 84 + 60 make 204; a scroll of 300 lies past that end, yet all three entries are
  // still shown.
  const ListWindow few = listWindow({false, true, false}, {300, 500, 60, 84, 0});
  EXPECT_EQ(few.first, 0u);
  EXPECT_EQ(few.count, 3u);
  EXPECT_DOUBLE_EQ(few.totalHeight, 204);
}

}  // namespace
}  // namespace orbisk::workspace
