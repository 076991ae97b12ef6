// Prepaid session packages: the live "used" count, what remains, which package a new
// session draws from, and selling and deleting. "Used" is never stored: it is always
// the number of sessions pointing at the package, so it cannot drift.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "workspace/practice.h"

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
ClientPackages clientPackages(const PracticeData& practice, const RowId& clientId);

// The package a new session draws from: the first in `packages` order (earliest
// purchase, ties by load order) with sessions remaining; nullopt when none has.
std::optional<std::string> packageToDrawFrom(const ClientPackages& packages);

// Each package with its live figures for the card: used, remaining, complete,
// progressPercent (used / total as a percentage, at most 100, 0 when total is 0).
Json packageCards(const ClientPackages& packages);

// The sell form as submitted; texts as typed.
struct PackageForm {
  std::string name;
  std::string sessions;  // base-10 integer, at least 1
  std::string price;     // base-10 integer; empty → 0
  std::string currency = "$";
  std::string purchasedAt;  // year-month-day
};

// Selling (checked: a trimmed name, sessions a number of at least 1, a price that is a
// number, not negative, not too large; a Refusal says which, nothing written) and
// deleting a package are Practice writes (practice.h). Deleting unlinks the package's
// sessions (they become pay-as-you-go and keep their fees), then deletes it, in one
// transaction holding the package's row lock: the sessions column has no foreign key, so
// nothing else would clear the links, and a session logged meanwhile must not be linked
// to a package that is going away.

}  // namespace orbisk::workspace
