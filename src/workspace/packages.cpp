/*
 * Derives a client's package figures from the practice data: clientPackages collects the packages
 * and counts the sessions linked to each, and packageToDrawFrom and packageCards read both parts
 * of that result. Counts and totals are read through parseBaseTenInteger when they arrive as text.
 * The Practice members sell and delete packages under the sync lock, write through the
 * repositories, then pass the written rows to applyWritten.
 */
#include "workspace/packages.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>

#include "base/civil_date.h"
#include "base/text_limits.h"
#include "store/package_repository.h"
#include "store/session_repository.h"
#include "workspace/practice.h"
#include "workspace/refusal.h"
#include "workspace/tags.h"

namespace orbisk::workspace {

namespace {

// Counts and totals may arrive as numbers or as text.
long long wholeNumber(const Json& row, const char* column) {
  const auto it = row.find(column);
  if (it == row.end()) return 0;
  if (it->is_number()) return it->get<long long>();
  if (it->is_string()) return parseBaseTenInteger(it->get<std::string>()).value_or(0);
  return 0;
}

long long usedOf(const ClientPackages& packages, const Json& package) {
  const std::string id = package.value("id", "");
  // A package with no linked sessions has no entry in usedCounts and counts as 0 used.
  return packages.usedCounts.contains(id) ? wholeNumber(packages.usedCounts, id.c_str()) : 0;
}

}  // namespace

std::optional<long long> parseBaseTenInteger(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  // The column's range: one more below zero than above it.
  const long long limit = static_cast<long long>(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
  // For "-2147483648" the limit is 2147483648, so the value fits; "2147483648" is above 2147483647
  // and gives nullopt.
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Checking after every digit ends the loop before value can exceed ten times the limit plus 9,
    // far inside the long long range.
    if (value > limit) return std::nullopt;
  }
  return negative ? -value : value;
}

bool integerOutOfRange(const std::string& text) {
  if (parseBaseTenInteger(text)) return false;
  const auto first = text.find_first_not_of(" \t\n\r\f\v+-");
  // "99999999999" fails to parse and starts with a digit, so it counts as out of range. "+-5" also
  // fails, but it has two signs, and 0 + 2 is not beyond 2, so it does not.
  return first != std::string::npos && std::isdigit(static_cast<unsigned char>(text[first])) &&
         text.find_first_not_of(" \t\n\r\f\v") + 2 > first;  // at most one sign before the digits
}

long long packageRemaining(const Json& package, long long used) {
  // With 10 sessions and 12 used, the result is 0, not -2.
  return std::max(0LL, wholeNumber(package, "total_sessions") - used);
}

ClientPackages clientPackages(const PracticeData& practice, const RowId& clientId) {
  ClientPackages out;
  for (const store::Package* p : practice.packagesOf(clientId)) out.packages.push_back(p->toJson());
  std::map<std::string, long long> used;
  for (const auto& [id, s] : practice.sessions)
    if (s.clientId == clientId && s.fromPackage)
      if (const store::Session* whole = practice.session(id)) ++used[rowIdText(*whole->packageId)];
  for (const auto& [package, count] : used) out.usedCounts[package] = count;
  return out;
}

std::optional<std::string> packageToDrawFrom(const ClientPackages& packages) {
  // The list is already in purchase order; a stable pass keeps load order on ties.
  const Json* best = nullptr;
  for (const auto& p : packages.packages) {
    if (packageRemaining(p, usedOf(packages, p)) <= 0) continue;
    // The strict < keeps the earlier package when two purchase dates are equal.
    if (!best || p.value("purchased_at", "") < best->value("purchased_at", "")) best = &p;
  }
  if (!best) return std::nullopt;
  return best->value("id", "");
}

Json packageCards(const ClientPackages& packages) {
  Json cards = Json::array();
  for (const auto& p : packages.packages) {
    const long long used = usedOf(packages, p);
    const long long total = wholeNumber(p, "total_sessions");
    Json card = p;
    card["used"] = used;
    card["remaining"] = packageRemaining(p, used);
    // A package with a total of 0 counts as complete from the start.
    card["complete"] = used >= total;
    // Using 3 of 10 gives 30; using 12 of 10 is capped at 100.
    card["progressPercent"] = total > 0 ? std::min(100.0, 100.0 * static_cast<double>(used) / total) : 0.0;
    cards.push_back(card);
  }
  return cards;
}

store::Package Practice::sellPackage(const RowId& clientId, const PackageForm& form) {
  const std::string name(trimText(form.name));
  if (name.empty()) throw Refusal("packageNameRequired");
  if (base::characterCount(name) > base::MAX_NAME_CHARACTERS)
    throw Refusal("clientNameTooLong", {{"n", std::to_string(base::MAX_NAME_CHARACTERS)}});
  const auto sessions = parseBaseTenInteger(form.sessions);
  // A zero, negative or unparsable session count is refused; "5 sessions" reads as 5.
  if (!sessions || *sessions < 1) throw Refusal("packageSessionsInvalid");
  // An empty price is 0; text that does not start with a number is a mistake, not 0.
  const auto price = trimText(form.price).empty() ? std::optional<long long>(0) : parseBaseTenInteger(form.price);
  if (!price || *price < 0) throw Refusal("packagePriceInvalid");
  if (!base::CivilDate::parse(form.purchasedAt)) throw Refusal("dateInvalid");
  store::PackageValues values;
  values.clientId = clientId;
  values.name = name;
  values.totalSessions = *sessions;
  values.price = *price;
  values.currency = form.currency.empty() ? "$" : form.currency;
  values.purchasedAt = form.purchasedAt;
  // The sync lock is taken only after all checks pass, and it is held through both the write and
  // applyWritten.
  std::lock_guard writing(syncMutex_);
  std::optional<store::Package> written;
  runWrite([&] { written = store::PackageRepository(db_).insert(values); });
  applyWritten({}, {}, {}, {}, {*written}, {});
  return *written;
}

void Practice::deletePackage(const RowId& id) {
  std::lock_guard writing(syncMutex_);
  std::vector<store::Session> unlinked;
  runWrite([&] {
    // A session being logged against this package (under its client's package locks)
    // finishes first; one logged after this commits no longer finds the package.
    store::PackageRepository packages(db_);
    packages.lock(id);
    unlinked = store::SessionRepository(db_).unlinkPackage(id);
    packages.remove(id);
  });
  // The unlinked sessions and the removed package's id go to applyWritten together, after the
  // transaction has finished.
  applyWritten({}, {}, unlinked, {}, {}, {id});
}

}  // namespace orbisk::workspace
