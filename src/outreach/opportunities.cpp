#include "outreach/opportunities.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "outreach/calendar_days.h"
#include "outreach/plain_text.h"

namespace orbisk::outreach {

namespace {

std::string lowerCased(const std::string& text) {
  std::string out;
  icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

bool containsAny(const std::string& text, std::initializer_list<const char*> parts) {
  for (const char* part : parts)
    if (text.find(part) != std::string::npos) return true;
  return false;
}

// The first `count` characters (code points) of a UTF-8 text.
std::string firstCharacters(const std::string& text, std::size_t count) {
  std::size_t i = 0, seen = 0;
  while (i < text.size() && seen < count) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    ++seen;
  }
  return text.substr(0, i);
}

constexpr int DISMISS_DAYS = 90;

// True while a dismissal of `key` is younger than 90 days.
bool dismissedRecently(const DismissedMap& dismissed, const std::string& key, Instant now) {
  const auto it = dismissed.find(key);
  if (it == dismissed.end()) return false;
  const auto since = daysSince(it->second, now);
  return since && *since < DISMISS_DAYS;
}

}  // namespace

int templateIndexFor(const std::string& transitName) {
  const std::string name = lowerCased(transitName);
  if (containsAny(name, {"saturn", "satürn"})) return 0;
  if (containsAny(name, {"jupiter", "jüpiter"})) return 1;
  if (containsAny(name, {"uranus", "uranüs"})) return 2;
  if (containsAny(name, {"solar", "güneş"})) return 3;
  if (containsAny(name, {"lunar", "moon", "ay dönüşü", "ay "})) return 4;
  if (containsAny(name, {"mars"})) return 5;
  if (containsAny(name, {"nodal", "düğüm"})) return 6;
  return 9;
}

const char* transitTier(long long daysRef) {
  if (daysRef <= 7) return "high";
  if (daysRef <= 30) return "med";
  return "low";
}

std::optional<long long> daysUntil(const std::string& targetDate, Instant now) {
  const auto day = dayStart(targetDate);
  if (!day) return std::nullopt;
  const Instant diff = *day - now;
  // Ceiling of a division whose divisor is positive.
  return diff >= 0 ? (diff + DAY_MS - 1) / DAY_MS : -((-diff) / DAY_MS);
}

std::vector<Opportunity> buildOpportunities(const PipelineInput& input, Instant now) {
  std::unordered_map<std::string, const OutreachClient*> clientById;
  for (const OutreachClient& c : input.clients) clientById.emplace(c.id, &c);
  const auto clientOf = [&](const std::string& id) -> const OutreachClient* {
    const auto it = clientById.find(id);
    return it == clientById.end() ? nullptr : it->second;
  };

  std::unordered_map<std::string, double> ltv;
  std::unordered_map<std::string, const OutreachSession*> latest;  // first in the newest-first list
  for (const OutreachSession& s : input.sessions) {
    if (!s.fromPackage && std::isfinite(s.fee)) ltv[s.clientId] += s.fee;
    latest.emplace(s.clientId, &s);
  }
  for (const OutreachPackage& p : input.packages)
    if (std::isfinite(p.price)) ltv[p.clientId] += p.price;
  const auto ltvOf = [&](const std::string& id) {
    const auto it = ltv.find(id);
    return it == ltv.end() ? 0.0 : it->second;
  };

  std::vector<Opportunity> out;
  out.reserve(input.alerts.size() + latest.size());
  for (const OutreachAlert& alert : input.alerts) {
    const auto days = daysUntil(alert.targetDate, now);
    if (!days) continue;  // the list only holds valid dates; a broken one has no place
    Opportunity o;
    o.key = "transit-" + alert.id;
    o.kind = "transit";
    o.clientId = alert.clientId;
    o.client = clientOf(alert.clientId);
    o.title = alert.transitName;
    o.targetDate = alert.targetDate;
    o.daysRef = *days;
    o.alertId = alert.id;
    o.status = alert.status;
    o.contactedAt = alert.contactedAt;
    o.ltv = ltvOf(alert.clientId);
    o.score = std::max(0.0, 210.0 - static_cast<double>(*days)) + std::min(o.ltv, 3000.0) / 10;
    o.tier = transitTier(*days);
    o.templateIndex = templateIndexFor(alert.transitName);
    if (alert.transitName == "Solar Return" && input.profectionAt)
      o.profection = input.profectionAt(alert.clientId, *dayStart(alert.targetDate));
    out.push_back(std::move(o));
  }

  // Derived rows, in client list order.
  for (const OutreachClient& client : input.clients) {
    const auto it = latest.find(client.id);
    if (it == latest.end()) continue;
    const OutreachSession& session = *it->second;
    const auto since = daysSince(session.sessionDate, now);
    if (!since) continue;
    const double value = ltvOf(client.id);
    const double capped = std::min(static_cast<double>(*since), 365.0);
    if (client.status == "active" && *since >= 120 && !dismissedRecently(input.dismissed, "dormant-" + client.id, now)) {
      Opportunity o;
      o.key = "dormant-" + client.id;
      o.kind = "dormant";
      o.clientId = client.id;
      o.client = &client;
      o.title = input.dormantTitle;
      o.daysRef = *since;
      o.ltv = value;
      o.score = 60 + capped / 4 + std::min(value, 3000.0) / 12;
      o.tier = *since >= 240 ? "high" : "med";
      o.templateIndex = 9;
      out.push_back(std::move(o));
    }
    const std::string focus = trimmed(session.nextFocus);
    if (!focus.empty() && *since >= 60 && !dismissedRecently(input.dismissed, "followup-" + session.id, now)) {
      Opportunity o;
      o.key = "followup-" + session.id;
      o.kind = "followup";
      o.clientId = client.id;
      o.client = &client;
      o.title = input.followupTitlePrefix + firstCharacters(focus, 60);
      o.daysRef = *since;
      o.ltv = value;
      o.score = 50 + capped / 5 + std::min(value, 3000.0) / 15;
      o.tier = "low";
      o.templateIndex = 9;
      out.push_back(std::move(o));
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const Opportunity& a, const Opportunity& b) { return a.score > b.score; });
  return out;
}

std::vector<OpportunityGroup> groupOpportunities(const std::vector<Opportunity>& sorted) {
  std::vector<OpportunityGroup> groups;
  std::unordered_map<std::string, std::size_t> at;
  for (const Opportunity& o : sorted) {
    auto [it, added] = at.emplace(o.clientId, groups.size());
    if (added) {
      groups.push_back({});
      groups.back().clientId = o.clientId;
      groups.back().client = o.client;
    }
    OpportunityGroup& g = groups[it->second];
    const bool past = o.kind == "transit" && o.daysRef < 0;
    std::vector<Opportunity>& list = past ? g.pasts : g.ups;
    g.score = std::max(g.score, o.score);
    g.ltv = std::max(g.ltv, o.ltv);
    // One transit per title: the nearest coming date, or the most recent past one.
    bool kept = false;
    if (o.kind == "transit") {
      for (Opportunity& other : list) {
        if (other.kind != "transit" || other.title != o.title) continue;
        if (past ? o.daysRef > other.daysRef : o.daysRef < other.daysRef) other = o;
        kept = true;
        break;
      }
    }
    if (!kept) list.push_back(o);
  }
  std::vector<OpportunityGroup> out;
  out.reserve(groups.size());
  for (OpportunityGroup& g : groups) {
    if (g.ups.empty() && g.pasts.empty()) continue;
    std::stable_sort(g.ups.begin(), g.ups.end(), [](const Opportunity& a, const Opportunity& b) { return a.daysRef < b.daysRef; });
    std::stable_sort(g.pasts.begin(), g.pasts.end(), [](const Opportunity& a, const Opportunity& b) { return a.daysRef > b.daysRef; });
    out.push_back(std::move(g));
  }
  std::stable_sort(out.begin(), out.end(), [](const OpportunityGroup& a, const OpportunityGroup& b) { return a.score > b.score; });
  return out;
}

std::string mostUsedCurrency(const std::string& clientId, const std::vector<OutreachSession>& sessions,
                             const std::vector<OutreachPackage>& packages) {
  std::vector<std::pair<std::string, int>> counts;  // in the order first counted
  const auto count = [&](const std::string& currency) {
    const std::string symbol = currency.empty() ? "$" : currency;
    for (auto& [s, n] : counts)
      if (s == symbol) return void(++n);
    counts.emplace_back(symbol, 1);
  };
  for (const OutreachSession& s : sessions)
    if (s.clientId == clientId) count(s.currency);
  for (const OutreachPackage& p : packages)
    if (p.clientId == clientId) count(p.currency);
  std::string best = "$";
  int bestCount = 0;
  for (const auto& [symbol, n] : counts)
    if (n > bestCount) best = symbol, bestCount = n;
  return best;
}

}  // namespace orbisk::outreach
