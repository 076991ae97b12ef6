/*
 * ExplorerIndex holds the explorer's clients and sessions and answers which rows to show, and in
 * which order. The constructor folds sessions and packages into per-client metrics (count, last
 * date, totals per currency) and builds one lower-cased search text per row. Sort columns, sorted
 * orders and search masks are worked out on first request and cached in maps that const methods
 * fill. rows holds mutex_ while it combines a cached order with a cached match mask. A search that
 * extends the previous one hands matchingWithin the previous mask.
 */
#include "workspace/explorer.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <numeric>
#include <string_view>
#include <tuple>
#include <stdexcept>
#include <unordered_map>

#include "i18n/strings.h"
#include "store/revenue_text.h"

namespace orbisk::workspace {

namespace {

std::string lower(const std::string& s) {
  // Most texts are plain ASCII: lower-cased here without ICU's conversions, which made up
  // most of the index's building time on a large practice.
  if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string out = s;
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  std::string out;
  icu::UnicodeString::fromUTF8(s).toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

std::string trimmed(const std::string& s) {
  // Only spaces, tabs, carriage returns and line feeds are trimmed.
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// A YYYY-MM-DD day as a number that orders like its time value; 0 when empty.
double dayNumber(const std::string& text) {
  // Text shorter than ten characters gives 0, which orders before any real day.
  if (text.size() < 10) return 0;
  const auto digits = [&](std::size_t at, std::size_t n) {
    double v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      // Stops at the first non-digit and keeps the digits read so far.
      if (text[i] < '0' || text[i] > '9') return v;
      v = v * 10 + (text[i] - '0');
    }
    return v;
  };
  // Year y, month m and day d give y*10000 + m*100 + d, so later days are larger numbers.
  return digits(0, 4) * 10000 + digits(5, 2) * 100 + digits(8, 2);
}

// The searched columns lower-cased and joined by NUL, which no stored text and no search
// text holds: "contained in any column" is then one search.
std::string hayOf(const Json& row, std::initializer_list<const char*> columns) {
  std::string joined;
  for (const char* c : columns) {
    joined += columnText(row, c);
    // The NUL after each column keeps a needle from matching across the end of one column and the
    // start of the next.
    joined += '\0';
  }
  return lower(joined);
}

void add(ClientMetrics& m, const std::string& currency, double amount) {
  m.ltvTotal += amount;
  // ltvTotal adds amounts across all currencies, while amounts keeps one sum per currency in
  // first-seen order.
  for (auto& [c, sum] : m.amounts)
    if (c == currency) {
      sum += amount;
      return;
    }
  m.amounts.emplace_back(currency, amount);
}

}  // namespace

std::string columnText(const Json& row, const char* column) {
  const auto it = row.find(column);
  // A missing or null column is empty text; a non-string value becomes its JSON text, so 42
  // becomes "42".
  if (it == row.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string currencyOf(const Json& row) {
  const std::string c = columnText(row, "currency");
  // A missing or empty currency counts as "$".
  return c.empty() ? "$" : c;
}

double numberOf(const Json& row, const char* column) {
  const auto it = row.find(column);
  // A missing or non-numeric column counts as 0.
  return it != row.end() && it->is_number() ? it->get<double>() : 0;
}

std::unique_ptr<icu::Collator> numericCollator(const std::string& language) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(
      icu::Collator::createInstance(icu::Locale::forLanguageTag(i18n::localeTag(language), status), status));
  // If no collator can be made for the language, the root locale's collator is used instead.
  if (U_FAILURE(status) || !collator) {
    status = U_ZERO_ERROR;
    collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
  }
  // Numeric collation orders runs of digits by their value, so "Client 9" sorts before "Client
  // 10".
  collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
  return collator;
}

std::string ltvText(const ClientMetrics& metrics, const std::string& numberLocale) {
  std::string out;
  for (const auto& [currency, sum] : metrics.amounts) {
    if (!out.empty()) out += " + ";
    // Each currency's sum is written as the currency followed by its grouped sum, and the sums are
    // joined by " + ".
    out += currency + store::formatGrouped(sum, numberLocale);
  }
  return out;
}

// One sortable column as each row's rank among the column's distinct values (equal
// values, or texts the collation holds equal, share a rank): an order in either direction
// is then a counting sort, and the costly collation keys are made once per distinct text.
struct ExplorerIndex::SortColumn {
  std::vector<std::uint32_t> rank;
  std::uint32_t distinct = 0;
};

namespace {

using SortColumnRanks = std::pair<std::vector<std::uint32_t>, std::uint32_t>;

// Each value's rank among the distinct values (equal values share one).
template <typename T>
SortColumnRanks ranksOf(const std::vector<T>& values) {
  std::vector<std::uint32_t> order(values.size());
  std::iota(order.begin(), order.end(), 0u);
  // Indices are sorted by value, then ranked in that order. Rank rises only when a value is
  // strictly greater than the one before: {5, 3, 5} gives order [1, 0, 2], ranks {1, 0, 1} and 2
  // distinct values.
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return values[a] < values[b]; });
  std::vector<std::uint32_t> rank(values.size());
  std::uint32_t next = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i > 0 && values[order[i - 1]] < values[order[i]]) ++next;
    rank[order[i]] = next;
  }
  // An empty list has 0 distinct values; otherwise the last rank plus one.
  return {std::move(rank), values.empty() ? 0 : next + 1};
}

// Texts rank by their collation keys (compared byte by byte, which orders as the
// collator does), made once per distinct text.
SortColumnRanks textRanks(const std::vector<std::string>& texts, const icu::Collator& collator) {
  std::unordered_map<std::string_view, std::uint32_t> idOf;
  std::vector<std::string_view> distinct;
  std::vector<std::uint32_t> ids(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Distinct texts get ids in first-seen order. The map's string_views point into texts, which
    // lives longer than the map.
    const auto [it, added] = idOf.try_emplace(texts[i], static_cast<std::uint32_t>(distinct.size()));
    if (added) distinct.push_back(texts[i]);
    ids[i] = it->second;
  }
  std::vector<std::string> keys(distinct.size());
  for (std::size_t d = 0; d < distinct.size(); ++d) {
    const icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(distinct[d].data(), static_cast<int32_t>(distinct[d].size())));
    std::string& key = keys[d];
    // Tries a 64-byte buffer first. getSortKey returns the length it needs, counting the closing
    // NUL, and the call is repeated with that size when the first buffer was too small.
    key.resize(64);
    int32_t n = collator.getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    if (n > static_cast<int32_t>(key.size())) {
      key.resize(n);
      n = collator.getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), n);
    }
    // Dropping the closing NUL lets the std::string comparison in ranksOf order the keys byte by
    // byte.
    key.resize(n > 0 ? n - 1 : 0);  // without its closing NUL
  }
  // The distinct keys are ranked, then each row takes its text's rank through its id.
  auto [rankOfId, distinctKeys] = ranksOf(keys);
  std::vector<std::uint32_t> rank(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) rank[i] = rankOfId[ids[i]];
  return {std::move(rank), distinctKeys};
}

}  // namespace

namespace {

// A session from a row as loadWorkspaceData reads it (client_name included).
ExplorerSession explorerSessionOf(const Json& row) {
  ExplorerSession s;
  s.id = columnText(row, "id");
  s.clientId = columnText(row, "client_id");
  s.clientName = columnText(row, "client_name");
  s.date = columnText(row, "session_date").substr(0, 10);
  s.topic = columnText(row, "topic");
  s.notes = columnText(row, "notes");
  s.focus = columnText(row, "next_session_focus");
  s.currency = currencyOf(row);
  s.fee = numberOf(row, "fee");
  s.revenue = store::sessionRevenue(row);
  return s;
}

std::vector<ExplorerSession> explorerSessionsOf(const Json& rows) {
  std::vector<ExplorerSession> out;
  out.reserve(rows.size());
  for (const Json& row : rows) out.push_back(explorerSessionOf(row));
  return out;
}

// The searched texts of a session, lower-cased and joined as hayOf joins a row's.
std::string sessionHay(const ExplorerSession& s) {
  std::string joined;
  for (const std::string* text : {&s.clientName, &s.topic, &s.notes, &s.focus}) {
    joined += *text;
    joined += '\0';
  }
  return lower(joined);
}

}  // namespace

ExplorerIndex::ExplorerIndex(Json clients, const Json& sessions, const Json& packages, const std::string& language)
    : ExplorerIndex(std::move(clients), explorerSessionsOf(sessions), packages, language) {}

ExplorerIndex::ExplorerIndex(Json clients, std::vector<ExplorerSession> sessions, const Json& packages,
                             const std::string& language)
    : language_(language), clients_(std::move(clients)), sessions_(std::move(sessions)) {
  std::unordered_map<std::string, std::size_t> clientAt;
  // emplace keeps the first row for a repeated id.
  for (std::size_t i = 0; i < clients_.size(); ++i) clientAt.emplace(columnText(clients_[i], "id"), i);
  metrics_.resize(clients_.size());
  for (const ExplorerSession& s : sessions_) {
    const auto at = clientAt.find(s.clientId);
    // Sessions of a client not in the list count toward nothing.
    if (at == clientAt.end()) continue;
    ClientMetrics& m = metrics_[at->second];
    ++m.count;
    // YYYY-MM-DD texts order correctly as text, so the greatest text is the latest day; an empty
    // date never raises last.
    if (s.date > m.last) m.last = s.date;
    add(m, s.currency, s.revenue);
  }
  for (const Json& p : packages) {
    const auto at = clientAt.find(columnText(p, "client_id"));
    // A package adds its price to the client's value, but not to the session count or the last
    // session.
    if (at != clientAt.end()) add(metrics_[at->second], currencyOf(p), numberOf(p, "price"));
  }
  for (const Json& c : clients_)
    clientTexts_.add(hayOf(c, {"name", "birth_place", "email", "phone", "referral_source", "country", "status"}));
  for (const ExplorerSession& s : sessions_) sessionTexts_.add(sessionHay(s));
}

ExplorerIndex::~ExplorerIndex() = default;

const ExplorerIndex::SortColumn& ExplorerIndex::column(const std::string& kind, const std::string& key) const {
  // The cache key is "kind/key". A key not named below falls to the last branch (name for clients,
  // date for sessions) and is cached under its own text.
  auto& slot = columns_[kind + "/" + key];
  if (slot) return *slot;
  std::vector<double> numbers;
  std::vector<std::string> texts;
  if (kind == "clients") {
    for (std::size_t i = 0; i < clients_.size(); ++i) {
      const Json& c = clients_[i];
      const ClientMetrics& m = metrics_[i];
      if (key == "status")
        texts.push_back(columnText(c, "status"));
      else if (key == "birthDate")
        numbers.push_back(dayNumber(columnText(c, "birth_date")));
      else if (key == "birthPlace")
        texts.push_back(columnText(c, "birth_place"));
      else if (key == "sessions")
        numbers.push_back(static_cast<double>(m.count));
      else if (key == "value")
        numbers.push_back(m.ltvTotal);
      else if (key == "lastSession")
        numbers.push_back(dayNumber(m.last));
      else
        texts.push_back(lower(columnText(c, "name")));
    }
  } else {
    for (const ExplorerSession& s : sessions_) {
      if (key == "client")
        texts.push_back(lower(s.clientName));
      else if (key == "topic")
        texts.push_back(lower(s.topic));
      else if (key == "fee")
        numbers.push_back(s.fee);
      else
        numbers.push_back(dayNumber(s.date));
    }
  }
  auto col = std::make_unique<SortColumn>();
  // Numbers are ranked when no texts were collected, which includes an empty list. Texts are
  // ranked with a numeric collator for the index's language.
  std::tie(col->rank, col->distinct) = texts.empty() ? ranksOf(numbers) : textRanks(texts, *numericCollator(language_));
  slot = std::move(col);
  return *slot;
}

// Rows by rank, rows of equal rank in the list's order: a stable counting sort.
const std::vector<std::size_t>& ExplorerIndex::sorted(const std::string& kind, const std::string& key,
                                                      bool descending) const {
  auto& order = orders_[{kind, key, descending}];
  // An empty cached order is rebuilt unless the list has no rows, in which case the empty order is
  // the answer.
  if (!order.empty() || (kind == "clients" ? clients_.empty() : sessions_.empty())) return order;
  const SortColumn& col = column(kind, key);
  // Descending maps rank r to distinct - 1 - r, so the same stable fill still keeps equal rows in
  // list order.
  const auto bucket = [&](std::size_t i) { return descending ? col.distinct - 1 - col.rank[i] : col.rank[i]; };
  std::vector<std::size_t> next(col.distinct + 1, 0);
  // Counts each bucket into the slot after it; the prefix sum then gives each bucket's first
  // position. Ranks {1, 0, 1} ascending give counts [0, 1, 2], starts [0, 1, 3] and the order [1,
  // 0, 2].
  for (std::size_t i = 0; i < col.rank.size(); ++i) ++next[bucket(i) + 1];
  std::partial_sum(next.begin(), next.end(), next.begin());
  order.resize(col.rank.size());
  for (std::size_t i = 0; i < col.rank.size(); ++i) order[next[bucket(i)]++] = i;
  return order;
}

const std::vector<std::uint8_t>& ExplorerIndex::matches(const std::string& kind, const std::string& needle) const {
  const RowTexts& texts = kind == "clients" ? clientTexts_ : sessionTexts_;
  LastSearch& last = lastSearch_[kind];
  // The same needle reuses the cached mask; an empty mask is always recomputed.
  if (last.needle == needle && !last.matched.empty()) return last.matched;
  // Rows holding the longer text are among those that held its beginning.
  const bool narrows = !last.needle.empty() && needle.rfind(last.needle, 0) == 0;
  last.matched = narrows ? texts.matchingWithin(needle, last.matched) : texts.matching(needle);
  last.needle = needle;
  return last.matched;
}

std::vector<std::size_t> ExplorerIndex::rows(const ExplorerQuery& query) const {
  if (query.kind != "clients" && query.kind != "sessions")
    throw std::invalid_argument("kind must be 'clients' or 'sessions'");
  // The needle is trimmed and lower-cased like the search texts. An empty needle returns the whole
  // sorted order.
  const std::string needle = lower(trimmed(query.searchText));
  // One lock covers every lazy cache that the const methods below fill.
  std::lock_guard lock(mutex_);
  const std::vector<std::size_t>& order = sorted(query.kind, query.sortKey, query.descending);
  if (needle.empty()) return order;
  const std::vector<std::uint8_t>& matched = matches(query.kind, needle);
  std::vector<std::size_t> out;
  for (std::size_t i : order)
    if (matched[i]) out.push_back(i);
  return out;
}

}  // namespace orbisk::workspace
