#include "workspace/csv_export.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <unordered_map>
#include <variant>
#include <vector>

#include "i18n/strings.h"
#include "store/revenue_text.h"

namespace orbisk::workspace {

namespace {

std::string textOf(const Json& row, const char* column) {
  const auto it = row.find(column);
  if (it == row.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string dayOf(const Json& row, const char* column) { return textOf(row, column).substr(0, 10); }

std::string lower(const std::string& s) {
  std::string out;
  icu::UnicodeString::fromUTF8(s).toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::string utcDay(std::int64_t ms) {
  // Floored, so the last moments of a day before 1970 stay on that day.
  const std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[48];  // room for any int the compiler cannot rule out
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return text;
}

// What one client's sessions and packages add up to.
struct ClientTotals {
  long long sessions = 0;
  std::string lastSession;
  std::vector<std::pair<std::string, double>> amounts;  // per currency, first met first
  double all = 0;
  void add(const std::string& currency, double amount) {
    all += amount;
    for (auto& [c, sum] : amounts)
      if (c == currency) {
        sum += amount;
        return;
      }
    amounts.emplace_back(currency, amount);
  }
};

std::string currencyOf(const Json& row) {
  const std::string c = textOf(row, "currency");
  return c.empty() ? "$" : c;
}

double numberOf(const Json& row, const char* column) {
  const auto it = row.find(column);
  return it != row.end() && it->is_number() ? it->get<double>() : 0;
}

std::string valueText(const ClientTotals& t, const std::string& locale) {
  std::string out;
  for (const auto& [currency, sum] : t.amounts) {
    if (!out.empty()) out += " + ";
    out += currency + store::formatGrouped(sum, locale);
  }
  return out;
}

using SortValue = std::variant<double, std::string>;

class Comparer {
 public:
  explicit Comparer(const std::string& language) {
    UErrorCode status = U_ZERO_ERROR;
    collator_.reset(icu::Collator::createInstance(
        icu::Locale::forLanguageTag(i18n::localeTag(language), status), status));
    if (U_FAILURE(status) || !collator_) {
      status = U_ZERO_ERROR;
      collator_.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    collator_->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
  }
  int operator()(const SortValue& a, const SortValue& b) const {
    if (std::holds_alternative<double>(a) && std::holds_alternative<double>(b)) {
      const double d = std::get<double>(a) - std::get<double>(b);
      return d < 0 ? -1 : d > 0 ? 1 : 0;
    }
    const std::string& x = std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : std::string();
    const std::string& y = std::holds_alternative<std::string>(b) ? std::get<std::string>(b) : std::string();
    UErrorCode status = U_ZERO_ERROR;
    return static_cast<int>(collator_->compareUTF8(x, y, status));
  }

 private:
  std::unique_ptr<icu::Collator> collator_;
};

// Sorts the row positions by their keys, keeping equal rows in their order.
std::vector<std::size_t> sortedOrder(const std::vector<SortValue>& keys, const CsvRequest& r) {
  std::vector<std::size_t> order(keys.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const Comparer compare(r.language);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int c = compare(keys[a], keys[b]);
    return r.descending ? c > 0 : c < 0;
  });
  return order;
}

// A YYYY-MM-DD day as a number that orders like its time value; 0 when empty.
double dayNumber(const std::string& day) {
  if (day.size() < 10) return 0;
  return std::stod(day.substr(0, 4)) * 10000 + std::stod(day.substr(5, 2)) * 100 + std::stod(day.substr(8, 2));
}

std::string joinRow(const std::vector<std::string>& cells) {
  std::string out;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i) out += ',';
    out += csvCell(cells[i]);
  }
  return out;
}

bool anyContains(const Json& row, std::initializer_list<const char*> columns, const std::string& needle) {
  if (needle.empty()) return true;
  for (const char* c : columns)
    if (lower(textOf(row, c)).find(needle) != std::string::npos) return true;
  return false;
}

std::string clientsCsv(const CsvSource& src, const CsvRequest& r, const std::string& needle) {
  std::unordered_map<std::string, ClientTotals> totals;
  for (const Json& s : src.sessions) {
    ClientTotals& t = totals[textOf(s, "client_id")];
    ++t.sessions;
    t.lastSession = std::max(t.lastSession, dayOf(s, "session_date"));
    t.add(currencyOf(s), store::sessionRevenue(s));
  }
  for (const Json& p : src.packages) totals[textOf(p, "client_id")].add(currencyOf(p), numberOf(p, "price"));

  std::vector<const Json*> rows;
  for (const Json& c : src.clients)
    if (anyContains(c, {"name", "birth_place", "email", "phone", "referral_source", "country", "status"}, needle))
      rows.push_back(&c);
  static const ClientTotals none;
  auto totalsOf = [&](const Json& c) -> const ClientTotals& {
    const auto it = totals.find(textOf(c, "id"));
    return it == totals.end() ? none : it->second;
  };
  std::vector<SortValue> keys;
  for (const Json* c : rows) {
    const ClientTotals& t = totalsOf(*c);
    if (r.sortKey == "status") keys.emplace_back(textOf(*c, "status"));
    else if (r.sortKey == "birthDate") keys.emplace_back(dayNumber(dayOf(*c, "birth_date")));
    else if (r.sortKey == "birthPlace") keys.emplace_back(textOf(*c, "birth_place"));
    else if (r.sortKey == "sessions") keys.emplace_back(static_cast<double>(t.sessions));
    else if (r.sortKey == "value") keys.emplace_back(t.all);
    else if (r.sortKey == "lastSession") keys.emplace_back(dayNumber(t.lastSession));
    else keys.emplace_back(lower(textOf(*c, "name")));
  }

  const auto T = [&](const char* key) { return i18n::text(r.language, key); };
  std::string out = joinRow({T("nameSurname"), T("colStatus"), T("birthDate"), T("birthTime"), T("birthPlace"),
                             T("colCoords"), T("colTimezone"), T("email"), T("phone"), T("referral"),
                             T("colSessions"), T("colValue"), T("colLastSession"), T("colAdded")});
  for (std::size_t i : sortedOrder(keys, r)) {
    const Json& c = *rows[i];
    const ClientTotals& t = totalsOf(c);
    std::string coords;
    const auto lat = c.find("latitude"), lon = c.find("longitude");
    if (lat != c.end() && lat->is_number() && lon != c.end() && lon->is_number()) {
      char text[64];
      std::snprintf(text, sizeof text, "%.4f, %.4f", lat->get<double>(), lon->get<double>());
      coords = text;
    }
    out += '\n';
    out += joinRow({textOf(c, "name"), T(textOf(c, "status") == "active" ? "active" : "passive"),
                    dayOf(c, "birth_date"), textOf(c, "birth_time").substr(0, 5), textOf(c, "birth_place"), coords,
                    textOf(c, "timezone"), textOf(c, "email"), textOf(c, "phone"), textOf(c, "referral_source"),
                    std::to_string(t.sessions), valueText(t, r.numberLocale), t.lastSession,
                    dayOf(c, "created_at")});
  }
  return out;
}

std::string sessionsCsv(const CsvSource& src, const CsvRequest& r, const std::string& needle) {
  std::vector<const Json*> rows;
  for (const Json& s : src.sessions)
    if (anyContains(s, {"client_name", "topic", "notes", "next_session_focus"}, needle)) rows.push_back(&s);
  std::vector<SortValue> keys;
  for (const Json* s : rows) {
    if (r.sortKey == "client") keys.emplace_back(lower(textOf(*s, "client_name")));
    else if (r.sortKey == "topic") keys.emplace_back(lower(textOf(*s, "topic")));
    else if (r.sortKey == "fee") keys.emplace_back(numberOf(*s, "fee"));
    else keys.emplace_back(dayNumber(dayOf(*s, "session_date")));
  }
  const auto T = [&](const char* key) { return i18n::text(r.language, key); };
  std::string out =
      joinRow({T("colDate"), T("colClient"), T("colTopic"), T("colFee"), T("colNextFocus"), T("colNotes")});
  for (std::size_t i : sortedOrder(keys, r)) {
    const Json& s = *rows[i];
    char fee[32];
    std::snprintf(fee, sizeof fee, "%.15g", numberOf(s, "fee"));
    out += '\n';
    out += joinRow({dayOf(s, "session_date"), textOf(s, "client_name"), textOf(s, "topic"), currencyOf(s) + fee,
                    textOf(s, "next_session_focus"), textOf(s, "notes")});
  }
  return out;
}

}  // namespace

std::string csvCell(const std::string& text) {
  if (text.find_first_of("\",\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

CsvFile buildCsv(const CsvSource& source, const CsvRequest& request) {
  if (request.kind != "clients" && request.kind != "sessions")
    throw std::invalid_argument("kind must be 'clients' or 'sessions'");
  const std::string needle = lower(trimmed(request.searchText));
  CsvFile file;
  file.text = request.kind == "clients" ? clientsCsv(source, request, needle) : sessionsCsv(source, request, needle);
  file.fileName = "orbisk_" + request.kind + "_" + utcDay(request.nowMs) + ".csv";
  return file;
}

}  // namespace orbisk::workspace
