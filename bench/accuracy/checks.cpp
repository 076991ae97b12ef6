/*
 * Collects measured maxima with their limits in call order, then prints them as one table whose
 * result decides the harness's exit status. add stores a copy of each Stat, so changes the caller
 * makes to its Stat afterwards do not reach the table.
 */
#include "checks.h"

#include <cstdio>
#include <utility>

namespace orbisk::accuracy {

void Checks::add(std::string group, std::string name, const Stat& stat, double limit, std::string unit) {
  checks_.push_back({std::move(group), std::move(name), stat, limit, std::move(unit)});
}

bool Checks::report() const {
  std::printf("\nChecks: the largest difference against its limit (n = instants or cusps compared)\n");
  std::printf("  %-18s %-18s %10s %8s  %-6s %5s  %s\n", "group", "what", "worst", "limit", "", "n", "worst at");
  int failed = 0;
  std::string lastGroup;
  for (const Check& c : checks_) {
    // A check that compared nothing fails, even though its maximum of 0 would be within any
    // non-negative limit.
    const bool ok = c.stat.n > 0 && c.stat.max <= c.limit;
    failed += ok ? 0 : 1;
    char worst[32], limit[32];
    std::snprintf(worst, sizeof worst, "%.4f%s", c.stat.max, c.unit.c_str());
    std::snprintf(limit, sizeof limit, "%g%s", c.limit, c.unit.c_str());
    // Where the worst case was is only worth naming when it shows in the printed digits.
    const char* where = c.stat.n == 0 ? "(nothing compared)" : c.stat.max < 0.00005 ? "-" : c.stat.worstAt.c_str();
    // The group name is printed only on the first of consecutive rows of the same group, so checks
    // added in group order read as blocks.
    std::printf("  %-18s %-18s %10s %8s  %-6s %5ld  %s\n", c.group == lastGroup ? "" : c.group.c_str(), c.name.c_str(),
                worst, limit, ok ? "ok" : "FAILED", c.stat.n, where);
    lastGroup = c.group;
  }
  if (failed == 0) {
    std::printf("\nAll %zu checks within their limits.\n", checks_.size());
  } else {
    std::printf("\n%d of %zu checks exceeded their limits.\n", failed, checks_.size());
  }
  return failed == 0;
}

}  // namespace orbisk::accuracy
