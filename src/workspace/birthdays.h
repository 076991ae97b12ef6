// The clients' birthdays of the coming 30 days, each with the age turned and the annual
// profection of the year that birthday opens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "chart/profection.h"
#include "workspace/practice.h"

namespace orbisk::workspace {

struct UpcomingBirthday {
  std::string id, name;
  std::int64_t nextMs = 0;  // the next birthday, 00:00 UTC
  std::string dateStr;      // its year-month-day
  int daysUntil = 0;
  int turningAge = 0;
  int profectionHouse = 1;                // turningAge mod 12 + 1
  std::optional<chart::Profection> prof;  // from the natal Ascendant, when the client has a place
};

// Clients not "passive" whose next birthday (29 February: 1 March in a common year) is 0
// to `horizonDays` days from the UTC day of `nowMs`, soonest first (equal days in name
// order). `withProfection` false skips the chart computation.
std::vector<UpcomingBirthday> upcomingBirthdays(const PracticeData& practice, std::int64_t nowMs, int horizonDays = 30,
                                                bool withProfection = true);
nlohmann::json toJson(const UpcomingBirthday& b);

// The profection of the year the birthday at `birthdayMs` opens, from the client's natal
// Ascendant; nullopt without a birth place. Kept for later asks: a list shows a few rows
// at a time, so callers may leave `withProfection` off and ask for the rows they show.
std::optional<chart::Profection> birthdayProfection(const ClientEntry& client, std::int64_t birthdayMs);

}  // namespace orbisk::workspace
