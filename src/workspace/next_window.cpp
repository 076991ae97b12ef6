#include "workspace/next_window.h"

#include <chrono>
#include <cstdio>

namespace orbisk::workspace {

std::optional<std::int64_t> daysSinceEpoch(const std::string& ymd) {
  int y = 0;
  unsigned m = 0, d = 0;
  char tail = 0;
  if (ymd.size() < 10 || std::sscanf(ymd.substr(0, 10).c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3)
    return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date).time_since_epoch().count();
}

std::optional<std::string> nextIdealWindow(const Json& alerts, const std::string& clientId, std::int64_t nowMs) {
  constexpr std::int64_t DAY_MS = 86'400'000;
  std::optional<std::string> best;
  for (const auto& alert : alerts) {
    if (alert.value("client_id", "") != clientId) continue;
    const std::string date = alert.value("target_date", "");
    const auto days = daysSinceEpoch(date);
    if (!days || *days * DAY_MS < nowMs) continue;
    if (!best || date.substr(0, 10) < *best) best = date.substr(0, 10);
  }
  return best;
}

}  // namespace orbisk::workspace
