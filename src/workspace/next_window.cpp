/*
 * Turns year-month-day texts into day numbers and picks a client's earliest outreach date that has
 * not yet passed.
 */
#include "workspace/next_window.h"

#include "base/civil_date.h"

namespace orbisk::workspace {

std::optional<std::int64_t> daysSinceEpoch(const std::string& ymd) {
  const std::optional<base::CivilDate> date = base::CivilDate::parse(ymd);
  if (!date) return std::nullopt;
  return date->daysSinceEpoch();
}

std::optional<std::string> nextIdealWindow(const Json& alerts, const std::string& clientId, std::int64_t nowMs) {
  constexpr std::int64_t DAY_MS = 86'400'000;
  std::optional<std::string> best;
  for (const auto& alert : alerts) {
    if (alert.value("client_id", "") != clientId) continue;
    const std::string date = alert.value("target_date", "");
    const auto days = daysSinceEpoch(date);
    // A day whose midnight falls before nowMs is skipped, so today itself drops out as soon as any
    // part of it has passed.
    if (!days || *days * DAY_MS < nowMs) continue;
    if (!best || date < *best) best = date;
  }
  return best;
}

}  // namespace orbisk::workspace
