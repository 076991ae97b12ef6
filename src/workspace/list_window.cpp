/*
 * Sums every entry's height and clamps the scroll position. It then walks the entries once to find
 * the first that reaches the overscanned band, and counts on until the band ends.
 */
#include "workspace/list_window.h"

#include <algorithm>

namespace orbisk::workspace {

ListWindow listWindow(const std::vector<bool>& tall, const ListViewport& v) {
  const double plain = std::max(0.0, v.entryHeight), high = std::max(0.0, v.tallEntryHeight);
  const double viewport = std::max(0.0, v.viewportHeight), overscan = std::max(0.0, v.overscan);
  ListWindow w;
  for (bool t : tall) w.totalHeight += t ? high : plain;
  // A stale scroll position (the list got shorter) shows the end of the list.
  const double top = std::clamp(v.scrollTop, 0.0, std::max(0.0, w.totalHeight - viewport));
  const double from = top - overscan, to = top + viewport + overscan;

  double y = 0;
  std::size_t i = 0;
  for (; i < tall.size(); ++i) {
    const double h = tall[i] ? high : plain;
    // An entry that is partly above the band still counts, since only its bottom edge must pass
    // `from`.
    if (y + h > from) break;
    y += h;
  }
  w.first = i;
  w.firstTop = y;
  for (; i < tall.size() && y < to; ++i) y += tall[i] ? high : plain;
  w.count = i - w.first;
  return w;
}

}  // namespace orbisk::workspace
