#include "outreach/opportunities.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <string_view>
#include <unordered_map>

#include "outreach/calendar_days.h"
#include "outreach/client_index.h"
#include "outreach/plain_text.h"

namespace orbisk::outreach {

namespace {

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

int templateIndexFor(store::AlertKind kind) {
  switch (kind) {
    case store::AlertKind::Saturn: return 0;
    case store::AlertKind::Jupiter: return 1;
    case store::AlertKind::Uranus: return 2;
    case store::AlertKind::SolarReturn:
    case store::AlertKind::Solar: return 3;
    case store::AlertKind::Lunar: return 4;
    case store::AlertKind::Mars: return 5;
    case store::AlertKind::Nodal: return 6;
    case store::AlertKind::Age:
    case store::AlertKind::Other: break;
  }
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

std::string_view Opportunity::tier() const {
  switch (type) {
    case Kind::Transit: return transitTier(daysRef);
    case Kind::Dormant: return daysRef >= 240 ? "high" : "med";
    case Kind::Followup: break;
  }
  return "low";
}

namespace {

// What ranking needs of a row before the row itself is made: its score, where it comes
// from and what was worked out for it. Sorting these rather than the rows moves 24 bytes
// instead of a whole row, and each row is then made once, in its final place.
struct Ranked {
  double score;
  std::uint32_t source;  // transit: the alert's place; others: the client's place
  std::int32_t days;
  Opportunity::Kind kind;
};

// Days are counted from dates of years 1000 to 9999: they fit in 32 bits.
std::int32_t dayCount(long long days) {
  return static_cast<std::int32_t>(std::clamp<long long>(days, INT32_MIN, INT32_MAX));
}

// A key whose unsigned order is the reverse of the scores' order (highest score first).
std::uint64_t descendingKey(double score) {
  score += 0.0;  // -0 ranks with 0
  std::uint64_t bits;
  std::memcpy(&bits, &score, sizeof bits);
  bits = (bits >> 63) ? ~bits : bits | (1ull << 63);  // ascending as unsigned
  return ~bits;
}

// Highest score first, equal scores in their order in the list: a stable radix sort of
// the score's bits, one byte at a time, skipping bytes every key shares. Comparison sorts
// of 40,000 rows spent most of their time on mispredicted branches.
void rankByScore(std::vector<Ranked>& ranked) {
  const std::size_t n = ranked.size();
  std::vector<std::uint64_t> keys(n), keysOut(n);
  for (std::size_t i = 0; i < n; ++i) keys[i] = descendingKey(ranked[i].score);
  std::vector<Ranked> out(n);
  for (int shift = 0; shift < 64; shift += 8) {
    std::size_t counts[256] = {};
    for (const std::uint64_t k : keys) ++counts[(k >> shift) & 0xFF];
    if (n == 0 || counts[(keys[0] >> shift) & 0xFF] == n) continue;  // every key has this byte
    std::size_t at = 0;
    for (std::size_t& c : counts) at += std::exchange(c, at);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t to = counts[(keys[i] >> shift) & 0xFF]++;
      keysOut[to] = keys[i];
      out[to] = ranked[i];
    }
    keys.swap(keysOut);
    ranked.swap(out);
  }
}

}  // namespace

std::vector<Opportunity> buildOpportunities(const PipelineInput& input, Instant now) {
  const ClientIndex clientAt(input.clients.size(),
                             [&](std::size_t i) { return std::string_view(input.clients[i].id); });
  constexpr std::uint32_t NO_CLIENT = UINT32_MAX;
  std::vector<double> ltv(input.clients.size(), 0.0);
  std::vector<const OutreachSession*> latest(input.clients.size(), nullptr);  // first in the newest-first list
  for (std::size_t i = 0; i < input.sessions.size(); ++i) {
    // The ids' texts lie apart from the rows: ask for one a few rows ahead.
    if (i + 8 < input.sessions.size()) __builtin_prefetch(input.sessions[i + 8].clientId.data());
    const OutreachSession& s = input.sessions[i];
    const auto at = clientAt.find(s.clientId);
    if (!at) continue;
    if (!s.fromPackage && std::isfinite(s.fee)) ltv[*at] += s.fee;
    if (!latest[*at]) latest[*at] = &s;
  }
  for (const OutreachPackage& p : input.packages)
    if (const auto at = clientAt.find(p.clientId); at && std::isfinite(p.price)) ltv[*at] += p.price;

  // What each alert's row needs, worked out in list order: once the rows are ranked they
  // are made out of order, and reading the alerts again then would miss the cache.
  struct AlertFacts {
    std::uint32_t client;  // place, or NO_CLIENT
    std::uint32_t name;    // place in `names`
  };
  struct Name {
    std::string_view text;
    std::int8_t templateIndex;
    bool solarReturn;
  };
  std::vector<AlertFacts> alertFacts(input.alerts.size());
  std::vector<Name> names;  // the few distinct transit names
  std::unordered_map<std::string_view, std::uint32_t> nameAt;
  std::vector<Ranked> ranked;
  ranked.reserve(input.alerts.size() + input.clients.size());
  for (std::size_t i = 0; i < input.alerts.size(); ++i) {
    const OutreachAlert& alert = input.alerts[i];
    const auto days = daysUntil(alert.targetDate, now);
    if (!days) continue;  // the list only holds valid dates; a broken one has no place
    const auto at = clientAt.find(alert.clientId);
    const double value = at ? ltv[*at] : 0.0;
    auto known = nameAt.find(alert.transitName);
    if (known == nameAt.end()) {
      known = nameAt.emplace(alert.transitName, static_cast<std::uint32_t>(names.size())).first;
      names.push_back({alert.transitName, static_cast<std::int8_t>(templateIndexFor(alert.kind)),
                       alert.kind == store::AlertKind::SolarReturn});
    }
    alertFacts[i] = {at ? static_cast<std::uint32_t>(*at) : NO_CLIENT, known->second};
    ranked.push_back({std::max(0.0, 210.0 - static_cast<double>(*days)) + std::min(value, 3000.0) / 10,
                      static_cast<std::uint32_t>(i), dayCount(*days), Opportunity::Kind::Transit});
  }
  // Derived rows, in client list order.
  std::vector<std::string> focusOf(input.clients.size());  // the trimmed focus of a follow-up
  std::string scratch;                                     // a dismissal key, in one buffer for all
  for (std::size_t i = 0; i < input.clients.size(); ++i) {
    if (!latest[i]) continue;
    const OutreachClient& client = input.clients[i];
    const OutreachSession& session = *latest[i];
    const auto since = daysSince(session.sessionDate, now);
    if (!since) continue;
    const double value = ltv[i];
    const double capped = std::min(static_cast<double>(*since), 365.0);
    const auto place = static_cast<std::uint32_t>(i);
    if (client.status == "active" && *since >= 120 &&
        !dismissedRecently(input.dismissed, scratch.assign("dormant-").append(client.id), now))
      ranked.push_back(
          {60 + capped / 4 + std::min(value, 3000.0) / 12, place, dayCount(*since), Opportunity::Kind::Dormant});
    if (*since < 60 || session.nextFocus.empty()) continue;
    std::string focus = trimmed(session.nextFocus);
    if (!focus.empty() && !dismissedRecently(input.dismissed, scratch.assign("followup-").append(session.id), now)) {
      ranked.push_back(
          {50 + capped / 5 + std::min(value, 3000.0) / 15, place, dayCount(*since), Opportunity::Kind::Followup});
      focusOf[i] = std::move(focus);
    }
  }
  rankByScore(ranked);

  std::vector<Opportunity> out(ranked.size());
  for (std::size_t n = 0; n < ranked.size(); ++n) {
    const Ranked& r = ranked[n];
    Opportunity& o = out[n];
    o.type = r.kind;
    o.score = r.score;
    o.daysRef = r.days;
    if (r.kind == Opportunity::Kind::Transit) {
      const AlertFacts facts = alertFacts[r.source];
      const Name& name = names[facts.name];
      o.alert = &input.alerts[r.source];
      o.client = facts.client == NO_CLIENT ? nullptr : &input.clients[facts.client];
      o.ltv = facts.client == NO_CLIENT ? 0.0 : ltv[facts.client];
      o.sharedTitle = name.text;
      o.templateIndex = name.templateIndex;
      if (name.solarReturn && input.profectionAt) {
        const OutreachAlert& alert = input.alerts[r.source];
        if (auto p = input.profectionAt(alert.clientId, *dayStart(alert.targetDate)))
          o.profection = std::make_shared<const chart::Profection>(std::move(*p));
      }
      continue;
    }
    o.client = &input.clients[r.source];
    o.ltv = ltv[r.source];
    if (r.kind == Opportunity::Kind::Dormant) {
      o.sharedTitle = input.dormantTitle;
    } else {
      o.followup = std::make_shared<const Opportunity::FollowupTexts>(Opportunity::FollowupTexts{
          latest[r.source]->id, input.followupTitlePrefix + firstCharacters(focusOf[r.source], 60)});
    }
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

bool isPast(const Opportunity& o) { return o.isTransit() && o.daysRef < 0; }

}  // namespace

std::vector<OpportunityGroup> groupOpportunities(std::vector<Opportunity> sorted) {
  // First the group of each row (by the client record, a pointer cheap to hash; by id for
  // rows without one) and the sizes, so each list is allocated once.
  std::vector<OpportunityGroup> groups;
  std::vector<std::uint32_t> groupOf(sorted.size());
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;  // ups, pasts
  // The group of a client record. The records are those of one client list, so their
  // places in it make a dense index into a small array; records from elsewhere (not one
  // list) fall back to a map.
  std::uintptr_t lowest = UINTPTR_MAX, highest = 0;
  for (const Opportunity& o : sorted) {
    if (!o.client) continue;
    lowest = std::min(lowest, reinterpret_cast<std::uintptr_t>(o.client));
    highest = std::max(highest, reinterpret_cast<std::uintptr_t>(o.client));
  }
  bool dense = highest >= lowest && (highest - lowest) / sizeof(OutreachClient) <= 4 * sorted.size();
  for (std::size_t i = 0; dense && i < sorted.size(); ++i)
    if (sorted[i].client && (reinterpret_cast<std::uintptr_t>(sorted[i].client) - lowest) % sizeof(OutreachClient) != 0)
      dense = false;
  constexpr std::uint32_t NONE = UINT32_MAX;
  std::vector<std::uint32_t> atPlace(dense ? (highest - lowest) / sizeof(OutreachClient) + 1 : 0, NONE);
  std::unordered_map<const OutreachClient*, std::uint32_t> atClient;
  std::unordered_map<std::string, std::uint32_t> atId;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const Opportunity& o = sorted[i];
    const auto next = static_cast<std::uint32_t>(groups.size());
    const auto [index, added] = [&] {
      if (o.client && dense) {
        std::uint32_t& group = atPlace[(reinterpret_cast<std::uintptr_t>(o.client) - lowest) / sizeof(OutreachClient)];
        if (group != NONE) return std::pair(group, false);
        group = next;
        return std::pair(next, true);
      }
      if (o.client) {
        const auto [it, inserted] = atClient.try_emplace(o.client, next);
        return std::pair(it->second, inserted);
      }
      const auto [it, inserted] = atId.try_emplace(std::string(o.clientId()), next);
      return std::pair(it->second, inserted);
    }();
    if (added) {
      groups.emplace_back();
      groups.back().clientId = std::string(o.clientId());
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
    if (o.isTransit()) {
      for (Opportunity& other : list) {
        // Equal names share one text (see above): most checks end at the pointer.
        if (!other.isTransit() ||
            (other.sharedTitle.data() != o.sharedTitle.data() && other.sharedTitle != o.sharedTitle))
          continue;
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
  // Groups come in the order of their first row; from a list sorted by score that is
  // already their order (a group's score is that of its first row).
  const auto byScore = [](const OpportunityGroup& a, const OpportunityGroup& b) { return a.score > b.score; };
  if (!std::is_sorted(out.begin(), out.end(), byScore)) std::stable_sort(out.begin(), out.end(), byScore);
  return out;
}

namespace {

// The symbols a client paid in, each with its count, in the order first counted.
class CurrencyTally {
 public:
  void add(const std::string& currency) {
    const std::string_view symbol = currency.empty() ? std::string_view("$") : std::string_view(currency);
    for (auto& [s, n] : counts_)
      if (s == symbol) return void(++n);
    counts_.emplace_back(std::string(symbol), 1);
  }
  // The most counted; on a tie the one counted first.
  std::string best() const {
    std::string out = "$";
    int bestCount = 0;
    for (const auto& [symbol, n] : counts_)
      if (n > bestCount) out = symbol, bestCount = n;
    return out;
  }

 private:
  std::vector<std::pair<std::string, int>> counts_;
};

}  // namespace

std::string mostUsedCurrency(const std::string& clientId, const std::vector<OutreachSession>& sessions,
                             const std::vector<OutreachPackage>& packages) {
  CurrencyTally tally;
  for (const OutreachSession& s : sessions)
    if (s.clientId == clientId) tally.add(s.currency);
  for (const OutreachPackage& p : packages)
    if (p.clientId == clientId) tally.add(p.currency);
  return tally.best();
}

std::vector<std::string> groupCurrencies(std::span<const OpportunityGroup> groups,
                                         const std::vector<OutreachSession>& sessions,
                                         const std::vector<OutreachPackage>& packages) {
  const ClientIndex groupAt(groups.size(), [&](std::size_t i) { return std::string_view(groups[i].clientId); });
  std::vector<CurrencyTally> tallies(groups.size());
  for (const OutreachSession& s : sessions)
    if (const auto at = groupAt.find(s.clientId); at && groups[*at].ltv > 0) tallies[*at].add(s.currency);
  for (const OutreachPackage& p : packages)
    if (const auto at = groupAt.find(p.clientId); at && groups[*at].ltv > 0) tallies[*at].add(p.currency);
  std::vector<std::string> out(groups.size());
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (groups[i].ltv > 0) out[i] = tallies[i].best();
  return out;
}

}  // namespace orbisk::outreach
