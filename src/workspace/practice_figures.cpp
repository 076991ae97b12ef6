#include "workspace/practice_figures.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "store/revenue_text.h"
#include "workspace/tags.h"

namespace orbisk::workspace {

namespace {

bool inYear(const std::string& ymd, int year) {
  return ymd.size() >= 5 && ymd[4] == '-' && std::atoi(ymd.substr(0, 4).c_str()) == year;
}

}  // namespace

std::string annualRevenueText(const PracticeData& practice, int year, const std::string& formCurrency,
                              const std::string& localeTag) {
  // The currencies are listed in the order they first appear among the year's sessions,
  // newest first (equal dates by id), then among its packages (by id): each currency's
  // place is where its first item stands, found in one pass without sorting.
  struct Currency {
    double sum = 0;
    bool inSessions = false;
    const std::string* date = nullptr;  // newest session date seen
    const RowId* id = nullptr;          // first id at that date, or first package id
  };
  std::map<std::string, Currency> currencies;
  const auto symbol = [](const std::string& c) { return c.empty() ? std::string("$") : c; };
  for (const auto& [id, s] : practice.sessions) {
    // As in the all-sessions list, which joins each session to its client.
    if (s.fromPackage || !s.fee || *s.fee == 0 || s.clientId.none() || !inYear(s.sessionDate, year)) continue;
    Currency& c = currencies[symbol(s.currency)];
    c.sum += static_cast<double>(*s.fee);
    if (!c.inSessions || s.sessionDate > *c.date || (s.sessionDate == *c.date && id < *c.id)) {
      c.inSessions = true;
      c.date = &s.sessionDate;
      c.id = &id;
    }
  }
  for (const auto& [id, p] : practice.packages) {
    if (!inYear(p.purchasedAt, year)) continue;
    Currency& c = currencies[symbol(p.currency)];
    c.sum += static_cast<double>(p.price.value_or(0));
    if (!c.inSessions && (!c.id || id < *c.id)) c.id = &id;
  }
  std::vector<std::pair<const std::string*, const Currency*>> order;
  for (const auto& [name, c] : currencies) order.emplace_back(&name, &c);
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    const Currency &x = *a.second, &y = *b.second;
    if (x.inSessions != y.inSessions) return x.inSessions;
    if (x.inSessions && *x.date != *y.date) return *x.date > *y.date;
    return *x.id < *y.id;
  });
  store::CurrencySums sums;
  for (const auto& [name, c] : order) sums.add(*name, c->sum);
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
    if (c.search.status == "active") ++active;
    if (c.search.status == "passive") ++passive;
  }
  return {{"all", practice.clients.size()}, {"active", active}, {"passive", passive}};
}

}  // namespace orbisk::workspace
