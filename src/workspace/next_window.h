// The "Next ideal window" of a client's package card: the nearest coming target date
// among the client's open outreach rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace orbisk::workspace {

using Json = nlohmann::json;

// The earliest `target_date` (year-month-day) among the rows of `alerts` (the open
// outreach list) belonging to `clientId` whose day starts, at 00:00 UTC, no earlier
// than `nowMs` (UTC milliseconds). nullopt when there is none.
std::optional<std::string> nextIdealWindow(const Json& alerts, const std::string& clientId, std::int64_t nowMs);

// Days since 1970-01-01 of a year-month-day text; nullopt when it is not one.
std::optional<std::int64_t> daysSinceEpoch(const std::string& ymd);

}  // namespace orbisk::workspace
