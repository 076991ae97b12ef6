#include "workspace/packages.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "store/database.h"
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
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > limit) return std::nullopt;
  }
  return negative ? -value : value;
}

bool integerOutOfRange(const std::string& text) {
  if (parseBaseTenInteger(text)) return false;
  const auto first = text.find_first_not_of(" \t\n\r\f\v+-");
  return first != std::string::npos && std::isdigit(static_cast<unsigned char>(text[first])) &&
         text.find_first_not_of(" \t\n\r\f\v") + 2 > first;  // at most one sign before the digits
}

long long packageRemaining(const Json& package, long long used) {
  return std::max(0LL, wholeNumber(package, "total_sessions") - used);
}

ClientPackages loadClientPackages(store::Database& db, const std::string& clientId) {
  const Json id = Json::array({clientId});
  ClientPackages out;
  out.packages = db.query("SELECT * FROM packages WHERE client_id = $1 ORDER BY purchased_at ASC", id);
  for (const auto& row : db.query("SELECT package_id, COUNT(*) as used FROM sessions "
                                  "WHERE client_id = $1 AND package_id IS NOT NULL GROUP BY package_id",
                                  id))
    out.usedCounts[row.value("package_id", "")] = wholeNumber(row, "used");
  return out;
}

std::optional<std::string> packageToDrawFrom(const ClientPackages& packages) {
  // The list is already in purchase order; a stable pass keeps load order on ties.
  const Json* best = nullptr;
  for (const auto& p : packages.packages) {
    if (packageRemaining(p, usedOf(packages, p)) <= 0) continue;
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
    card["complete"] = used >= total;
    card["progressPercent"] = total > 0 ? std::min(100.0, 100.0 * static_cast<double>(used) / total) : 0.0;
    cards.push_back(card);
  }
  return cards;
}

Json sellPackage(store::Database& db, const std::string& clientId, const PackageForm& form) {
  const std::string name(trimText(form.name));
  if (name.empty()) throw Refusal("packageNameRequired");
  const auto sessions = parseBaseTenInteger(form.sessions);
  if (!sessions || *sessions < 1) throw Refusal("packageSessionsInvalid");
  // An empty price is 0; text that does not start with a number is a mistake, not 0.
  const auto price = trimText(form.price).empty() ? std::optional<long long>(0) : parseBaseTenInteger(form.price);
  if (!price || *price < 0) throw Refusal("packagePriceInvalid");
  const Json rows = db.query(
      "INSERT INTO packages (client_id, name, total_sessions, price, currency, purchased_at) "
      "VALUES ($1, $2, $3, $4, $5, $6) RETURNING *",
      Json::array({clientId, name, *sessions, *price, form.currency.empty() ? "$" : form.currency, form.purchasedAt}));
  return rows.empty() ? Json(nullptr) : rows.front();
}

void deletePackage(store::Database& db, const std::string& packageId) {
  const Json id = Json::array({packageId});
  db.transaction([&] {
    // A session being logged against this package (lockClientPackages) finishes first; one
    // logged after this commits no longer finds the package.
    db.query("SELECT id FROM packages WHERE id = $1 FOR UPDATE", id);
    db.query("UPDATE sessions SET package_id = NULL WHERE package_id = $1", id);
    db.query("DELETE FROM packages WHERE id = $1", id);
  });
}

void lockClientPackages(store::Database& db, const std::string& clientId) {
  db.query("SELECT id FROM packages WHERE client_id = $1 ORDER BY id FOR UPDATE", Json::array({clientId}));
}

}  // namespace orbisk::workspace
