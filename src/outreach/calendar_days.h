// Calendar days as the pipeline counts them: a year-month-day text is 00:00 UTC of that day.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orbisk::outreach {

// 00:00 UTC of a "YYYY-MM-DD" text (anything after the day ignored); none when it does not parse.
std::optional<std::int64_t> dayStart(const std::string& date);
// floor((now − that day) / DAY): whole days since the day began.
std::optional<long long> daysSince(const std::string& date, std::int64_t now);
// The UTC calendar date of an instant as "YYYY-MM-DD".
std::string utcDate(std::int64_t instant);

}  // namespace orbisk::outreach
