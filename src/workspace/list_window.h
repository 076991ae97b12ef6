// Which entries of a long list a scrolled viewport shows: the page draws only those, and
// the list's full height keeps the scroll bar true. Entries have one of two heights.
#pragma once

#include <cstddef>
#include <vector>

namespace orbisk::workspace {

struct ListViewport {
  double scrollTop = 0;        // px scrolled from the list's top
  double viewportHeight = 0;   // px of the list visible
  double entryHeight = 0;      // px of an ordinary entry
  double tallEntryHeight = 0;  // px of an entry with an extra line (a client's tags)
  double overscan = 0;         // px drawn beyond each edge, so scrolling shows no gap
};

struct ListWindow {
  std::size_t first = 0, count = 0;  // entries [first, first + count)
  double firstTop = 0;               // px from the list's top to entry `first`
  double totalHeight = 0;            // px of the whole list
};

// The consecutive entries that meet [scrollTop − overscan, scrollTop + viewportHeight +
// overscan]. A scroll position past the end shows the last entries that fit; negative
// sizes count as 0.
ListWindow listWindow(const std::vector<bool>& tall, const ListViewport& viewport);

}  // namespace orbisk::workspace
