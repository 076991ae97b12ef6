#include "workspace/explorer.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <numeric>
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
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// A YYYY-MM-DD day as a number that orders like its time value; 0 when empty.
double dayNumber(const std::string& text) {
  if (text.size() < 10) return 0;
  const auto digits = [&](std::size_t at, std::size_t n) {
    double v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (text[i] < '0' || text[i] > '9') return v;
      v = v * 10 + (text[i] - '0');
    }
    return v;
  };
  return digits(0, 4) * 10000 + digits(5, 2) * 100 + digits(8, 2);
}

// The searched columns lower-cased and joined by NUL, which no stored text and no search
// text holds: "contained in any column" is then one search.
std::string hayOf(const Json& row, std::initializer_list<const char*> columns) {
  std::string joined;
  for (const char* c : columns) {
    joined += columnText(row, c);
    joined += '\0';
  }
  return lower(joined);
}

void add(ClientMetrics& m, const std::string& currency, double amount) {
  m.ltvTotal += amount;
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
  if (it == row.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string currencyOf(const Json& row) {
  const std::string c = columnText(row, "currency");
  return c.empty() ? "$" : c;
}

double numberOf(const Json& row, const char* column) {
  const auto it = row.find(column);
  return it != row.end() && it->is_number() ? it->get<double>() : 0;
}

std::unique_ptr<icu::Collator> numericCollator(const std::string& language) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(
      icu::Collator::createInstance(icu::Locale::forLanguageTag(i18n::localeTag(language), status), status));
  if (U_FAILURE(status) || !collator) {
    status = U_ZERO_ERROR;
    collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
  }
  collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
  return collator;
}

std::string ltvText(const ClientMetrics& metrics, const std::string& numberLocale) {
  std::string out;
  for (const auto& [currency, sum] : metrics.amounts) {
    if (!out.empty()) out += " + ";
    out += currency + store::formatGrouped(sum, numberLocale);
  }
  return out;
}

// One sortable column: numbers, or the collation's sort keys (compared byte by byte,
// which orders as the collator does).
struct ExplorerIndex::SortColumn {
  bool numeric = true;
  std::vector<double> numbers;
  std::vector<std::string> keys;
  int compare(std::size_t a, std::size_t b) const {
    if (numeric) return numbers[a] < numbers[b] ? -1 : numbers[a] > numbers[b] ? 1 : 0;
    const int c = std::strcmp(keys[a].c_str(), keys[b].c_str());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
};

ExplorerIndex::ExplorerIndex(Json clients, Json sessions, const Json& packages, const std::string& language)
    : language_(language), clients_(std::move(clients)), sessions_(std::move(sessions)) {
  std::unordered_map<std::string, std::size_t> clientAt;
  for (std::size_t i = 0; i < clients_.size(); ++i) clientAt.emplace(columnText(clients_[i], "id"), i);
  metrics_.resize(clients_.size());
  for (const Json& s : sessions_) {
    const auto at = clientAt.find(columnText(s, "client_id"));
    if (at == clientAt.end()) continue;
    ClientMetrics& m = metrics_[at->second];
    ++m.count;
    m.last = std::max(m.last, columnText(s, "session_date").substr(0, 10));
    add(m, currencyOf(s), store::sessionRevenue(s));
  }
  for (const Json& p : packages) {
    const auto at = clientAt.find(columnText(p, "client_id"));
    if (at != clientAt.end()) add(metrics_[at->second], currencyOf(p), numberOf(p, "price"));
  }
  clientHay_.reserve(clients_.size());
  for (const Json& c : clients_)
    clientHay_.push_back(hayOf(c, {"name", "birth_place", "email", "phone", "referral_source", "country", "status"}));
  sessionHay_.reserve(sessions_.size());
  for (const Json& s : sessions_) sessionHay_.push_back(hayOf(s, {"client_name", "topic", "notes", "next_session_focus"}));
}

ExplorerIndex::~ExplorerIndex() = default;

const ExplorerIndex::SortColumn& ExplorerIndex::column(const std::string& kind, const std::string& key) const {
  auto& slot = columns_[kind + "/" + key];
  if (slot) return *slot;
  auto col = std::make_unique<SortColumn>();
  const std::unique_ptr<icu::Collator> collator = numericCollator(language_);
  auto text = [&](const std::string& s) {
    col->numeric = false;
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(s);
    std::string key(64, '\0');
    int32_t n = collator->getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    if (n > static_cast<int32_t>(key.size())) {
      key.resize(n);
      n = collator->getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), n);
    }
    key.resize(n > 0 ? n - 1 : 0);  // without its closing NUL
    col->keys.push_back(std::move(key));
  };
  if (kind == "clients") {
    for (std::size_t i = 0; i < clients_.size(); ++i) {
      const Json& c = clients_[i];
      const ClientMetrics& m = metrics_[i];
      if (key == "status") text(columnText(c, "status"));
      else if (key == "birthDate") col->numbers.push_back(dayNumber(columnText(c, "birth_date")));
      else if (key == "birthPlace") text(columnText(c, "birth_place"));
      else if (key == "sessions") col->numbers.push_back(static_cast<double>(m.count));
      else if (key == "value") col->numbers.push_back(m.ltvTotal);
      else if (key == "lastSession") col->numbers.push_back(dayNumber(m.last));
      else text(lower(columnText(c, "name")));
    }
  } else {
    for (const Json& s : sessions_) {
      if (key == "client") text(lower(columnText(s, "client_name")));
      else if (key == "topic") text(lower(columnText(s, "topic")));
      else if (key == "fee") col->numbers.push_back(numberOf(s, "fee"));
      else col->numbers.push_back(dayNumber(columnText(s, "session_date")));
    }
  }
  slot = std::move(col);
  return *slot;
}

const std::vector<std::size_t>& ExplorerIndex::sorted(const std::string& kind, const std::string& key,
                                                      bool descending) const {
  auto& order = orders_[{kind, key, descending}];
  if (!order.empty() || (kind == "clients" ? clients_.empty() : sessions_.empty())) return order;
  const SortColumn& col = column(kind, key);
  order.resize(kind == "clients" ? clients_.size() : sessions_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int c = col.compare(a, b);
    return descending ? c > 0 : c < 0;
  });
  return order;
}

std::vector<std::size_t> ExplorerIndex::rows(const ExplorerQuery& query) const {
  if (query.kind != "clients" && query.kind != "sessions")
    throw std::invalid_argument("kind must be 'clients' or 'sessions'");
  const std::string needle = lower(trimmed(query.searchText));
  const std::vector<std::string>& hay = query.kind == "clients" ? clientHay_ : sessionHay_;
  std::lock_guard lock(mutex_);
  const std::vector<std::size_t>& order = sorted(query.kind, query.sortKey, query.descending);
  if (needle.empty()) return order;
  // Rows holding the longer text are among those that held its beginning, in the same order.
  const std::tuple<std::string, std::string, bool> key{query.kind, query.sortKey, query.descending};
  const bool narrows = last_.order == key && !last_.needle.empty() && needle.rfind(last_.needle, 0) == 0;
  const std::vector<std::size_t>& from = narrows ? last_.rows : order;
  std::vector<std::size_t> out;
  for (std::size_t i : from)
    if (hay[i].find(needle) != std::string::npos) out.push_back(i);
  last_ = {key, needle, out};
  return out;
}

}  // namespace orbisk::workspace
