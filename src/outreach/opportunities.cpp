#include "outreach/opportunities.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "outreach/calendar_days.h"
#include "outreach/plain_text.h"

namespace orbisk::outreach {

namespace {

std::string lowerCased(const std::string& text) {
  std::string out;
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    out.reserve(text.size());
    for (const char c : text) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
  }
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
  // Per client, by its place in the list: one id lookup per session or alert.
  std::unordered_map<std::string_view, std::size_t> clientAt;
  clientAt.reserve(input.clients.size());
  for (std::size_t i = 0; i < input.clients.size(); ++i) clientAt.try_emplace(input.clients[i].id, i);
  const auto indexOf = [&](const std::string& id) -> std::optional<std::size_t> {
    const auto it = clientAt.find(id);
    return it == clientAt.end() ? std::nullopt : std::optional<std::size_t>(it->second);
  };
  std::vector<double> ltv(input.clients.size(), 0.0);
  std::vector<const OutreachSession*> latest(input.clients.size(), nullptr);  // first in the newest-first list
  for (const OutreachSession& s : input.sessions) {
    const auto at = indexOf(s.clientId);
    if (!at) continue;
    if (!s.fromPackage && std::isfinite(s.fee)) ltv[*at] += s.fee;
    if (!latest[*at]) latest[*at] = &s;
  }
  for (const OutreachPackage& p : input.packages)
    if (const auto at = indexOf(p.clientId); at && std::isfinite(p.price)) ltv[*at] += p.price;

  std::vector<Opportunity> out;
  out.reserve(input.alerts.size() + input.clients.size());
  std::unordered_map<std::string, int> templateOf;  // the same few names come again and again
  for (const OutreachAlert& alert : input.alerts) {
    const auto days = daysUntil(alert.targetDate, now);
    if (!days) continue;  // the list only holds valid dates; a broken one has no place
    const auto at = indexOf(alert.clientId);
    Opportunity o;
    o.key = "transit-" + alert.id;
    o.kind = "transit";
    o.clientId = alert.clientId;
    o.client = at ? &input.clients[*at] : nullptr;
    o.title = alert.transitName;
    o.targetDate = alert.targetDate;
    o.daysRef = *days;
    o.alertId = alert.id;
    o.status = alert.status;
    o.contactedAt = alert.contactedAt;
    o.ltv = at ? ltv[*at] : 0.0;
    o.score = std::max(0.0, 210.0 - static_cast<double>(*days)) + std::min(o.ltv, 3000.0) / 10;
    o.tier = transitTier(*days);
    auto known = templateOf.find(alert.transitName);
    if (known == templateOf.end()) known = templateOf.emplace(alert.transitName, templateIndexFor(alert.transitName)).first;
    o.templateIndex = known->second;
    if (alert.transitName == "Solar Return" && input.profectionAt)
      o.profection = input.profectionAt(alert.clientId, *dayStart(alert.targetDate));
    out.push_back(std::move(o));
  }

  // Derived rows, in client list order.
  for (std::size_t i = 0; i < input.clients.size(); ++i) {
    if (!latest[i]) continue;
    const OutreachClient& client = input.clients[i];
    const OutreachSession& session = *latest[i];
    const auto since = daysSince(session.sessionDate, now);
    if (!since) continue;
    const double value = ltv[i];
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
  // Sorted by position rather than moving whole records about.
  std::vector<std::uint32_t> order(out.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return out[a].score > out[b].score; });
  // Applied in place, cycle by cycle: no second list of records to allocate and touch.
  std::vector<bool> placed(out.size(), false);
  for (std::size_t start = 0; start < out.size(); ++start) {
    if (placed[start]) continue;
    Opportunity held = std::move(out[start]);
    std::size_t at = start;
    while (true) {
      placed[at] = true;
      const std::size_t from = order[at];
      if (from == start) break;
      out[at] = std::move(out[from]);
      at = from;
    }
    out[at] = std::move(held);
  }
  return out;
}

namespace {

// A client's few rows in order, stably, without the buffer std::stable_sort asks for.
template <class Before>
void insertionSort(std::vector<Opportunity>& rows, Before before) {
  for (std::size_t i = 1; i < rows.size(); ++i) {
    std::size_t j = i;
    if (!before(rows[j], rows[j - 1])) continue;
    Opportunity moving = std::move(rows[i]);
    while (j > 0 && before(moving, rows[j - 1])) {
      rows[j] = std::move(rows[j - 1]);
      --j;
    }
    rows[j] = std::move(moving);
  }
}

bool isPast(const Opportunity& o) { return o.kind == "transit" && o.daysRef < 0; }

}  // namespace

std::vector<OpportunityGroup> groupOpportunities(std::vector<Opportunity> sorted) {
  // First the group of each row (by the client record, a pointer cheap to hash; by id for
  // rows without one) and the sizes, so each list is allocated once.
  std::vector<OpportunityGroup> groups;
  std::vector<std::uint32_t> groupOf(sorted.size());
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;  // ups, pasts
  std::unordered_map<const OutreachClient*, std::uint32_t> atClient;
  std::unordered_map<std::string, std::uint32_t> atId;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const Opportunity& o = sorted[i];
    const auto next = static_cast<std::uint32_t>(groups.size());
    const auto [index, added] = [&] {
      if (o.client) {
        const auto [it, inserted] = atClient.try_emplace(o.client, next);
        return std::pair(it->second, inserted);
      }
      const auto [it, inserted] = atId.try_emplace(std::string(o.clientId), next);
      return std::pair(it->second, inserted);
    }();
    if (added) {
      groups.emplace_back();
      groups.back().clientId = std::string(o.clientId);
      groups.back().client = o.client;
      sizes.emplace_back(0, 0);
    }
    groupOf[i] = index;
    ++(isPast(o) ? sizes[index].second : sizes[index].first);
  }
  for (std::size_t g = 0; g < groups.size(); ++g) {
    groups[g].ups.reserve(sizes[g].first);
    groups[g].pasts.reserve(sizes[g].second);
  }
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    Opportunity& o = sorted[i];
    OpportunityGroup& g = groups[groupOf[i]];
    const bool past = isPast(o);
    std::vector<Opportunity>& list = past ? g.pasts : g.ups;
    g.score = std::max(g.score, o.score);
    g.ltv = std::max(g.ltv, o.ltv);
    // One transit per title: the nearest coming date, or the most recent past one.
    bool kept = false;
    if (o.kind == "transit") {
      for (Opportunity& other : list) {
        if (other.kind != "transit" || other.title != o.title) continue;
        if (past ? o.daysRef > other.daysRef : o.daysRef < other.daysRef) other = std::move(o);
        kept = true;
        break;
      }
    }
    if (!kept) list.push_back(std::move(o));
  }
  std::vector<OpportunityGroup> out;
  out.reserve(groups.size());
  for (OpportunityGroup& g : groups) {
    if (g.ups.empty() && g.pasts.empty()) continue;
    insertionSort(g.ups, [](const Opportunity& a, const Opportunity& b) { return a.daysRef < b.daysRef; });
    insertionSort(g.pasts, [](const Opportunity& a, const Opportunity& b) { return a.daysRef > b.daysRef; });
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
