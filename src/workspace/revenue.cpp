/*
 * Works out the money figures from the in-memory sessions and packages. Sessions count only when
 * they earn something and have a client, and package prices are dated by purchase.
 * yearRevenueByCurrency sums each currency and fixes the order of the currencies.
 * monthlyRevenueSeries reuses that order to spread the same amounts over twelve months with
 * localised labels. revenueChartSvg scales that series with chartTop. practiceHealth compares one
 * currency's month revenue with the target and finds dormant active clients from their latest
 * session dates.
 */
#include "workspace/revenue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unordered_map>

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>

#include "chart/timezone.h"
#include "i18n/strings.h"
#include "presentation/revenue_chart_svg.h"
#include "store/revenue_text.h"
#include "workspace/appointments.h"
#include "workspace/next_window.h"

namespace orbisk::workspace {

namespace {

using store::roundToCents;

// Checks the dash after four digits and compares the year numerically. monthOf gives 0 for a
// non-number, which `add` rejects.
bool inYear(const std::string& ymd, int year) {
  return ymd.size() >= 7 && ymd[4] == '-' && std::atoi(ymd.substr(0, 4).c_str()) == year;
}
int monthOf(const std::string& ymd) { return std::atoi(ymd.substr(5, 2).c_str()); }
// An empty currency counts as "$", as it does in yearRevenueByCurrency.
std::string symbolOf(const std::string& c) { return c.empty() ? std::string("$") : c; }

// The first three letters of each month's stand-alone name in the language.
std::vector<std::string> monthLabels(const std::string& language) {
  std::vector<std::string> labels;
  // The status is reset after forLanguageTag so a failed tag does not make the ICU symbols call
  // return early. Months missing from ICU get empty labels.
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(i18n::localeTag(language), status);
  status = U_ZERO_ERROR;
  icu::DateFormatSymbols symbols(locale, status);
  int32_t count = 0;
  const icu::UnicodeString* months =
      U_SUCCESS(status) ? symbols.getMonths(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::WIDE)
                        : nullptr;
  for (int i = 0; i < 12; ++i) {
    std::string label;
    if (months && i < count) {
      icu::UnicodeString name = months[i];
      // moveIndex32 counts three code points, so a letter outside the basic plane is not split in
      // half.
      name.tempSubString(0, name.moveIndex32(0, 3)).toUTF8String(label);
    }
    labels.push_back(label);
  }
  return labels;
}

}  // namespace

std::vector<std::pair<std::string, double>> yearRevenueByCurrency(const PracticeData& practice, int year) {
  // Each currency's place is where its first item stands in the all-sessions order
  // (newest first, equal dates by id), then among the packages (by id): found in one
  // pass without sorting the rows.
  struct Currency {
    // The date and id point into the practice's own rows and stay valid only during this call.
    double sum = 0;
    bool inSessions = false;
    const std::string* date = nullptr;
    const RowId* id = nullptr;
  };
  // A practice holds a few currencies: a short list searched in place beats a map.
  std::vector<std::pair<std::string, Currency>> currencies;
  static const std::string DOLLAR = "$";
  const auto slot = [&](const std::string& currency) -> Currency& {
    const std::string& symbol = currency.empty() ? DOLLAR : currency;
    for (auto& entry : currencies)
      if (entry.first == symbol) return entry.second;
    return currencies.emplace_back(symbol, Currency{}).second;
  };
  char prefix[16];
  // Builds "YYYY-" with four digits, so year 7 gives "0007-", and the first five characters of a
  // date must equal it.
  std::snprintf(prefix, sizeof prefix, "%04d-", year % 10000);
  const auto inThisYear = [&](const std::string& ymd) { return ymd.size() >= 7 && ymd.compare(0, 5, prefix) == 0; };
  for (const auto& [id, s] : practice.sessions) {
    if (s.earns() == 0 || s.clientId.none() || !inThisYear(s.sessionDate)) continue;
    Currency& c = slot(s.currency);
    c.sum += static_cast<double>(s.earns());
    // Keeps the newest session date per currency, with the smaller id winning on equal dates.
    if (!c.inSessions || s.sessionDate > *c.date || (s.sessionDate == *c.date && id < *c.id)) {
      c.inSessions = true;
      c.date = &s.sessionDate;
      c.id = &id;
    }
  }
  for (const auto& [id, p] : practice.packages) {
    if (!inThisYear(p.purchasedAt)) continue;
    Currency& c = slot(p.currency);
    c.sum += static_cast<double>(p.price.value_or(0));
    // Packages set the place only for a currency that no session reached, keeping the smallest
    // package id.
    if (!c.inSessions && (!c.id || id < *c.id)) c.id = &id;
  }
  std::vector<std::pair<const std::string*, const Currency*>> order;
  for (const auto& [name, c] : currencies) order.emplace_back(&name, &c);
  // Currencies that appear in sessions sort before package-only ones, newest date first.
  // Package-only currencies sort by id. Every entry has an id, since it was made by a session or a
  // package.
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    const Currency &x = *a.second, &y = *b.second;
    if (x.inSessions != y.inSessions) return x.inSessions;
    if (x.inSessions && *x.date != *y.date) return *x.date > *y.date;
    return *x.id < *y.id;
  });
  std::vector<std::pair<std::string, double>> out;
  for (const auto& [name, c] : order) out.emplace_back(*name, c->sum);
  return out;
}

RevenueSeries monthlyRevenueSeries(const PracticeData& practice, int year, const std::string& language) {
  RevenueSeries series;
  for (const auto& [currency, sum] : yearRevenueByCurrency(practice, year)) series.currencies.push_back(currency);
  const auto labels = monthLabels(language);
  series.data.resize(12);
  for (int m = 0; m < 12; ++m) {
    series.data[m].label = labels[m];
    series.data[m].amounts.assign(series.currencies.size(), 0);
  }
  // An unknown currency gives an index equal to the count, and `add` then skips the amount.
  const auto indexOf = [&](const std::string& c) {
    return static_cast<std::size_t>(std::find(series.currencies.begin(), series.currencies.end(), symbolOf(c)) -
                                    series.currencies.begin());
  };
  const auto add = [&](const std::string& date, const std::string& currency, double amount) {
    const int m = monthOf(date);
    const std::size_t k = indexOf(currency);
    if (m < 1 || m > 12 || k >= series.currencies.size()) return;
    series.data[m - 1].amounts[k] += amount;
  };
  for (const auto& [id, s] : practice.sessions)
    if (s.earns() != 0 && !s.clientId.none() && inYear(s.sessionDate, year))
      add(s.sessionDate, s.currency, static_cast<double>(s.earns()));
  for (const auto& [id, p] : practice.packages)
    if (inYear(p.purchasedAt, year)) add(p.purchasedAt, p.currency, static_cast<double>(p.price.value_or(0)));
  // The month's total is the plain sum of its per-currency amounts.
  for (auto& month : series.data)
    for (double a : month.amounts) month.total += a;
  return series;
}

nlohmann::json toJson(const RevenueSeries& series) {
  nlohmann::json data = nlohmann::json::array();
  for (const auto& m : series.data) {
    nlohmann::json by = nlohmann::json::array();
    for (std::size_t k = 0; k < series.currencies.size(); ++k)
      by.push_back({{"currency", series.currencies[k]}, {"amount", m.amounts[k]}});
    data.push_back({{"label", m.label}, {"byCurrency", by}, {"total", m.total}});
  }
  return {{"currencies", series.currencies}, {"data", data}};
}

// Example 1234: the power of ten is 1000 and ceil(1.234) is 2, giving 2000. For 999 the power is
// 100 and ceil(9.99) is 10, giving 1000. Amounts below 1 are treated as 1.
double chartTop(double largest) {
  const double m = std::max(1.0, largest);
  const double p = std::pow(10, std::floor(std::log10(m)));
  const double top = std::ceil(m / p) * p;
  return top > 0 ? top : 1;
}

const char* currencyColour(std::size_t k) { return presentation::revenueColour(k); }

std::string revenueChartSvg(const RevenueSeries& series, const std::string& localeTag) {
  double largest = 0;
  bool any = false;
  for (const auto& m : series.data) {
    any = any || m.total > 0;
    for (double a : m.amounts) largest = std::max(largest, a);
  }
  // A chart appears only when some month's total is above zero.
  if (!any) return "";
  presentation::RevenueChart chart;
  chart.top = chartTop(largest);
  for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
    // Ticks are rounded to whole numbers: a top of 2000 gives 0, 500, 1000, 1500 and 2000.
    const double value = std::round(chart.top * f);
    chart.ticks.push_back({value, store::formatGrouped(value, localeTag)});
  }
  for (const auto& m : series.data) chart.months.push_back({m.label, m.amounts});
  chart.currencies = series.currencies.size();
  return presentation::revenueChartSvg(chart);
}

PracticeHealth practiceHealth(const PracticeData& practice, long long targetAmount, const std::string& targetCurrency,
                              std::int64_t nowMs, int dormantDays) {
  PracticeHealth h;
  h.currency = symbolOf(targetCurrency);
  // A negative target counts as 0, and then pct stays 0.
  h.target = static_cast<double>(std::max(0LL, targetAmount));
  // The UTC month of now, as "YYYY-MM".
  const std::string monthPrefix = chart::dateText(nowMs).substr(0, 7);
  // The date must start with the current "YYYY-MM" and have a full day part.
  const auto inMonth = [&](const std::string& ymd) { return ymd.compare(0, 7, monthPrefix) == 0 && ymd.size() >= 10; };
  double month = 0, total = 0;
  long long count = 0;
  struct ClientPay {
    const std::string* latest = nullptr;  // year-month-day texts order as their days do
    double total = 0;
    long long count = 0;
  };
  std::unordered_map<RowId, ClientPay, RowIdHash> perClient;
  for (const auto& [id, s] : practice.sessions) {
    const bool matches = symbolOf(s.currency) == h.currency;
    // Every session updates its client's latest date whatever its currency. Only sessions in the
    // target currency count toward money.
    ClientPay& c = perClient[s.clientId];
    if (s.sessionDate.size() >= 10 && (!c.latest || s.sessionDate > *c.latest)) c.latest = &s.sessionDate;
    if (!matches) continue;
    if (inMonth(s.sessionDate)) month += static_cast<double>(s.earns());
    // The average session value uses all paid sessions in the currency, of any month.
    if (s.earns() > 0) {
      total += static_cast<double>(s.earns());
      ++count;
      c.total += static_cast<double>(s.earns());
      ++c.count;
    }
  }
  for (const auto& [id, p] : practice.packages)
    if (symbolOf(p.currency) == h.currency && inMonth(p.purchasedAt)) month += static_cast<double>(p.price.value_or(0));
  h.monthRevenue = roundToCents(month);
  h.avgSessionValue = count > 0 ? roundToCents(total / static_cast<double>(count)) : 0;
  h.remaining = roundToCents(std::max(0.0, h.target - h.monthRevenue));
  // Rounded up: 250 remaining at an average of 80 gives ceil(3.125) = 4 sessions.
  h.sessionsToGoal =
      h.remaining > 0 && h.avgSessionValue > 0 ? static_cast<long long>(std::ceil(h.remaining / h.avgSessionValue)) : 0;
  h.pct = h.target > 0 ? roundToCents(h.monthRevenue / h.target * 100) : 0;
  double atRisk = 0;
  for (const ClientEntry& client : practice.clients) {
    if (client.search.status != "active") continue;
    const auto rid = rowIdOf(client.id);
    if (!rid) continue;
    const auto it = perClient.find(*rid);
    if (it == perClient.end() || !it->second.latest) continue;
    const auto latest = daysSinceEpoch(*it->second.latest);
    // Measured from the start of the latest session's day: with 120 days, the client is dormant
    // once more than 120 full days have passed since that midnight.
    if (!latest || nowMs - *latest * DAY_MS <= static_cast<std::int64_t>(dormantDays) * DAY_MS) continue;
    ++h.dormantCount;
    h.dormantNames.push_back(client.name);
    // Each dormant client adds its own average paid session, or the practice average when it has
    // none.
    atRisk += it->second.count > 0 ? it->second.total / static_cast<double>(it->second.count) : h.avgSessionValue;
  }
  h.dormantAtRisk = roundToCents(atRisk);
  return h;
}

nlohmann::json toJson(const PracticeHealth& h, const std::string& localeTag) {
  // Numbers go out raw, and "text" holds the same figures grouped for `localeTag`.
  const auto grouped = [&](double v) { return store::formatGrouped(v, localeTag); };
  return {{"currency", h.currency},
          {"target", h.target},
          {"monthRevenue", h.monthRevenue},
          {"pct", h.pct},
          {"remaining", h.remaining},
          {"avgSessionValue", h.avgSessionValue},
          {"sessionsToGoal", h.sessionsToGoal},
          {"dormantCount", h.dormantCount},
          {"dormantAtRisk", h.dormantAtRisk},
          {"dormantNames", h.dormantNames},
          {"text",
           {{"monthRevenue", grouped(h.monthRevenue)},
            {"target", grouped(h.target)},
            {"pct", grouped(h.pct)},
            {"remaining", grouped(h.remaining)},
            {"dormantAtRisk", grouped(h.dormantAtRisk)}}}};
}

}  // namespace orbisk::workspace
