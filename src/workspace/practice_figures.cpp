#include "workspace/practice_figures.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "store/revenue_text.h"

namespace orbisk::workspace {

namespace {

bool inYear(const std::string& ymd, int year) {
  return ymd.size() >= 5 && ymd[4] == '-' && std::atoi(ymd.substr(0, 4).c_str()) == year;
}

}  // namespace

std::string annualRevenueText(const PracticeData& practice, int year, const std::string& formCurrency,
                              const std::string& localeTag) {
  // Sessions newest first, as the all-sessions list; currencies are listed in the order
  // they first appear there, then among the packages.
  std::vector<std::pair<const std::string*, const SessionFacts*>> sessions;
  for (const auto& [id, s] : practice.sessions)
    if (inYear(s.sessionDate, year) && practice.clientAt.count(s.clientId)) sessions.emplace_back(&id, &s);
  std::sort(sessions.begin(), sessions.end(), [](const auto& a, const auto& b) {
    return a.second->sessionDate != b.second->sessionDate ? a.second->sessionDate > b.second->sessionDate
                                                          : *a.first < *b.first;
  });
  std::vector<std::pair<const std::string*, const PackageFacts*>> packages;
  for (const auto& [id, p] : practice.packages)
    if (inYear(p.purchasedAt, year)) packages.emplace_back(&id, &p);
  std::sort(packages.begin(), packages.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });

  store::CurrencySums sums;
  for (const auto& [id, s] : sessions) {
    // A session drawn from a package brings nothing: the package's price counts instead.
    const double revenue = s->fromPackage ? 0 : static_cast<double>(s->fee.value_or(0));
    if (revenue != 0) sums.add(s->currency, revenue);
  }
  for (const auto& [id, p] : packages) sums.add(p->currency, static_cast<double>(p->price.value_or(0)));
  return sums.text(formCurrency, localeTag);
}

nlohmann::json workspaceStats(const PracticeData& practice, int year, const std::string& formCurrency,
                              const std::string& localeTag) {
  return {{"totalClients", practice.clients.size()},
          {"totalSessions", practice.sessions.size()},
          {"annualRevenue", annualRevenueText(practice, year, formCurrency, localeTag)},
          {"contacted", practice.contacted},
          {"booked", practice.booked}};
}

nlohmann::json statusCounts(const PracticeData& practice) {
  std::size_t active = 0, passive = 0;
  for (const auto& c : practice.clients) {
    if (c.search.status == "active") ++active;
    if (c.search.status == "passive") ++passive;
  }
  return {{"all", practice.clients.size()}, {"active", active}, {"passive", passive}};
}

}  // namespace orbisk::workspace
