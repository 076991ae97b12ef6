// Prepaid session packages: the live "used" count, what remains, which package a new
// session draws from, and selling and deleting. "Used" is never stored: it is always
// the number of sessions pointing at the package, so it cannot drift.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace orbisk::store {
class Database;
}

namespace orbisk::workspace {

using Json = nlohmann::json;

// max(0, total_sessions − used); a missing total counts as 0.
long long packageRemaining(const Json& package, long long used);

// The number at the start of `text` the way a base-10 integer parse reads it (leading
// blanks, a sign, then digits; the rest ignored): "12.9" → 12, "7 x" → 7. nullopt when
// no digit comes first. Values outside the database's integer range (-2147483648 to
// 2147483647) are nullopt too.
std::optional<long long> parseBaseTenInteger(const std::string& text);

// Reads like a whole number but does not fit the database's integer column. Such a fee or
// price is refused rather than stored as 0.
bool integerOutOfRange(const std::string& text);

// A client's packages (purchased_at ascending, ties in the database's order) and the
// package id → used count map.
struct ClientPackages {
  Json packages = Json::array();
  Json usedCounts = Json::object();
};
ClientPackages loadClientPackages(store::Database& db, const std::string& clientId);

// The package a new session draws from: the first in `packages` order (earliest
// purchase, ties by load order) with sessions remaining; nullopt when none has.
std::optional<std::string> packageToDrawFrom(const ClientPackages& packages);

// Each package with its live figures for the card: used, remaining, complete,
// progressPercent (used / total as a percentage, at most 100, 0 when total is 0).
Json packageCards(const ClientPackages& packages);

// The sell form as submitted; texts as typed.
struct PackageForm {
  std::string name;
  std::string sessions;     // base-10 integer, at least 1
  std::string price;        // base-10 integer; empty → 0
  std::string currency = "$";
  std::string purchasedAt;  // year-month-day
};

// Inserts the package and returns its row. Nothing is written, and a Refusal
// (refusal.h) says why, when the trimmed name is empty, the sessions are not a number of
// at least 1, or the price is not a number, negative or too large.
Json sellPackage(store::Database& db, const std::string& clientId, const PackageForm& form);

// Unlinks the package's sessions (they become pay-as-you-go and keep their fees), then
// deletes the package, in one transaction that holds the package's row lock: the
// sessions column has no foreign key, so nothing else would clear the links, and a
// session logged meanwhile must not be linked to a package that is going away.
void deletePackage(store::Database& db, const std::string& packageId);

// Inside a transaction: locks the client's packages until it ends, so a second draw-down
// (on any connection) waits and then counts the sessions this one linked.
void lockClientPackages(store::Database& db, const std::string& clientId);

}  // namespace orbisk::workspace
