// The workspace's figures computed from the in-memory practice: the statistics record of
// the dashboard and the status counts of the sidebar.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "workspace/practice.h"

namespace orbisk::workspace {

// Revenue of `year` (session fees of sessions not drawn from a package, and package
// prices), per currency as the dashboard shows it; with none, `formCurrency` and "0".
std::string annualRevenueText(const PracticeData& practice, int year, const std::string& formCurrency,
                              const std::string& localeTag);

// {totalClients, totalSessions, annualRevenue, contacted, booked}.
nlohmann::json workspaceStats(const PracticeData& practice, int year, const std::string& formCurrency,
                              const std::string& localeTag);
// The same with the revenue text already made (it is the one figure that reads every
// session, so callers keep it while sessions and packages stay as they are).
nlohmann::json workspaceStats(const PracticeData& practice, const std::string& annualRevenue);

// The tag drop-down's vocabulary: every client's tags (name order), one per lower-case
// form with the first written form winning, collated in `localeTag`.
std::vector<std::string> tagVocabulary(const PracticeData& practice, const std::string& localeTag);

// {all, active, passive}: every client, whatever the filters show.
nlohmann::json statusCounts(const PracticeData& practice);

}  // namespace orbisk::workspace
