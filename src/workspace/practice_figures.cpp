/*
 * Computes the dashboard and sidebar figures from a `PracticeData` the caller already holds,
 * without reading the database. These figures are the year's revenue text, the statistics record,
 * the tag vocabulary and the status counts.
 */
#include "workspace/practice_figures.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "store/revenue_text.h"
#include "workspace/revenue.h"
#include "workspace/tags.h"

namespace orbisk::workspace {

std::string annualRevenueText(const PracticeData& practice, int year, const std::string& formCurrency,
                              const std::string& localeTag) {
  store::CurrencySums sums;
  // Each currency's total is added to `CurrencySums`, which formats the text in the given locale.
  for (const auto& [currency, sum] : yearRevenueByCurrency(practice, year)) sums.add(currency, sum);
  return sums.text(formCurrency, localeTag);
}

nlohmann::json workspaceStats(const PracticeData& practice, int year, const std::string& formCurrency,
                              const std::string& localeTag) {
  return workspaceStats(practice, annualRevenueText(practice, year, formCurrency, localeTag));
}

nlohmann::json workspaceStats(const PracticeData& practice, const std::string& annualRevenue) {
  return {{"totalClients", practice.clients.size()},
          {"totalSessions", practice.sessions.size()},
          {"annualRevenue", annualRevenue},
          {"contacted", practice.contacted},
          {"booked", practice.booked}};
}

std::vector<std::string> tagVocabulary(const PracticeData& practice, const std::string& localeTag) {
  std::vector<std::string> vocabulary;
  std::unordered_set<std::string_view> seen;
  for (const auto& client : practice.clients)
    for (std::size_t i = 0; i < client.tags.size() && i < client.search.tagSet.size(); ++i)
      if (seen.insert(client.search.tagSet[i]).second) vocabulary.push_back(client.tags[i]);
  sortCollated(vocabulary, localeTag);
  return vocabulary;
}

nlohmann::json statusCounts(const PracticeData& practice) {
  std::size_t active = 0, passive = 0;
  for (const auto& c : practice.clients) {
    // Statuses other than these two count only towards "all".
    if (c.search.status == "active") ++active;
    if (c.search.status == "passive") ++passive;
  }
  return {{"all", practice.clients.size()}, {"active", active}, {"passive", passive}};
}

}  // namespace orbisk::workspace
