/*
 * Works out a year's revenue text from session and package rows given as JSON. Values are read the
 * way the page converts numbers, and a session that draws from a package adds nothing. The
 * remaining amounts are summed per currency symbol in the order first seen, then formatted with
 * grouping through ICU. One formatter is cached per locale and thread.
 */
#include "store/revenue_text.h"

#include <map>

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace orbisk::store {

namespace {

// A value read the way the page's number conversion reads it: numbers as they are,
// text when it is a whole number literal (empty text is 0), anything else NaN.
double numberOf(const Json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_null()) return 0;
  if (!v.is_string()) return std::nan("");
  std::string s = v.get<std::string>();
  const auto first = s.find_first_not_of(" \t\n\r");
  if (first == std::string::npos) return 0;
  // Trims the surrounding whitespace so " 12 " parses as 12.
  s = s.substr(first, s.find_last_not_of(" \t\n\r") - first + 1);
  char* end = nullptr;
  const double d = std::strtod(s.c_str(), &end);
  // strtod must consume the whole text, so "12abc" gives NaN. strtod also accepts exponent and
  // "inf" forms.
  return (end && *end == '\0') ? d : std::nan("");
}

// A missing column, NaN and infinity all count as 0, so one bad cell cannot poison a sum.
double amountOf(const Json& row, const char* column) {
  auto it = row.find(column);
  if (it == row.end()) return 0;
  const double d = numberOf(*it);
  return std::isfinite(d) ? d : 0;
}

// A missing, non-text or empty currency falls back to "$".
std::string currencyOf(const Json& row) {
  auto it = row.find("currency");
  if (it != row.end() && it->is_string() && !it->get<std::string>().empty()) return it->get<std::string>();
  return "$";
}

// Calendar dates arrive as "YYYY-MM-DD" text.
bool inYear(const Json& row, const char* column, int year) {
  auto it = row.find(column);
  if (it == row.end() || !it->is_string()) return false;
  const std::string& s = it->get_ref<const std::string&>();
  // For "2024-03-01" and year 2024 this is true. Text of exactly four characters fails, because
  // s[4] is then the terminating null character.
  return s.size() >= 4 && std::atoi(s.substr(0, 4).c_str()) == year && s[4] == '-';
}

}  // namespace

// Rounds half up at the cent: 1.236 scales to 123.6, floors to 123, and the remainder 0.6 lifts it
// to 124, giving 1.24. Non-finite input gives 0.
double roundToCents(double x) {
  if (!std::isfinite(x)) return 0;
  const double scaled = (x + std::numeric_limits<double>::epsilon()) * 100;
  double r = std::floor(scaled);
  if (scaled - r >= 0.5) r += 1;
  return r / 100;
}

double sessionRevenue(const Json& session) {
  auto pkg = session.find("package_id");
  // Any package_id that is neither null nor empty text, numbers included, marks the session as
  // drawn from a package.
  if (pkg != session.end() && !pkg->is_null() && !(pkg->is_string() && pkg->get<std::string>().empty())) return 0;
  return amountOf(session, "fee");
}

std::string formatGrouped(double amount, const std::string& localeTag) {
  // Making a formatter loads the locale's data, which costs far more than formatting;
  // one per locale and thread (a formatter may not be shared between threads).
  thread_local std::map<std::string, std::unique_ptr<icu::NumberFormat>> formatters;
  auto found = formatters.find(localeTag);
  if (found == formatters.end()) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> fmt(
        icu::NumberFormat::createInstance(icu::Locale::forLanguageTag(localeTag, status), status));
    // A failed locale still stores an empty formatter, so it is not retried on every call.
    if (U_FAILURE(status)) fmt.reset();
    if (fmt) fmt->setMaximumFractionDigits(3);
    found = formatters.emplace(localeTag, std::move(fmt)).first;
  }
  // Without a formatter, the amount is truncated to a whole number: 12.75 becomes "12".
  if (!found->second) return std::to_string(static_cast<long long>(amount));
  icu::UnicodeString out;
  found->second->format(amount, out);
  std::string utf8;
  out.toUTF8String(utf8);
  return utf8;
}

std::string systemNumberLocale() {
  // The first variable that is set and non-empty decides, in this order. If it is C or POSIX, the
  // loop stops and en-US is used. For example, "de_DE.UTF-8" becomes "de-DE".
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* v = std::getenv(name);
    if (!v || !*v) continue;
    std::string tag(v);
    tag = tag.substr(0, tag.find_first_of(".@"));
    if (tag == "C" || tag == "POSIX") break;
    for (char& c : tag)
      if (c == '_') c = '-';
    return tag;
  }
  return "en-US";
}

void CurrencySums::add(const std::string& currency, double amount) {
  // A linear search over the sums keeps the order in which currencies were first seen, and empty
  // text counts as "$".
  const std::string symbol = currency.empty() ? "$" : currency;
  for (auto& s : sums_)
    if (s.first == symbol) {
      s.second += amount;
      return;
    }
  sums_.emplace_back(symbol, amount);
}

std::string CurrencySums::text(const std::string& formCurrency, const std::string& localeTag) const {
  // With no sums, this gives the form's currency followed by 0, such as "$0". Otherwise each
  // currency is joined with " + ", as in "€1.200 + $300".
  if (sums_.empty()) return formCurrency + "0";
  std::string text;
  for (const auto& [currency, sum] : sums_) {
    if (!text.empty()) text += " + ";
    text += currency + formatGrouped(sum, localeTag);
  }
  return text;
}

std::string annualRevenueText(const Json& sessions, const Json& packages, int currentYear,
                              const std::string& formCurrency, const std::string& localeTag) {
  CurrencySums sums;
  for (const auto& s : sessions) {
    if (!inYear(s, "session_date", currentYear)) continue;
    const double r = sessionRevenue(s);
    // Sessions that earn 0 are skipped, so a currency holding only package sessions is not listed
    // as a zero sum.
    if (r != 0) sums.add(currencyOf(s), r);
  }
  for (const auto& p : packages)
    if (inYear(p, "purchased_at", currentYear)) sums.add(currencyOf(p), amountOf(p, "price"));
  return sums.text(formCurrency, localeTag);
}

}  // namespace orbisk::store
