// The practice's rows as typed records: a client, a session (an appointment is a session
// with a time and a state), a package. The repositories read and write them; the rest of
// the program handles these records and never a column name. `toJson` gives a row in the
// forms the page has always received (column name → value, NULL → null, dates and times
// as the server writes them).
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "store/row_id.h"

namespace orbisk::store {

using Json = nlohmann::json;

// What a session adds to revenue: its fee, or 0 when it draws from a prepaid package (the
// package's price counted when it was sold). The one place this rule is written.
inline long long earnedBy(const std::optional<long long>& fee, bool fromPackage) {
  return fromPackage ? 0 : fee.value_or(0);
}

struct Client {
  RowId id;
  std::string name;
  std::string birthDate;  // YYYY-MM-DD
  std::string birthTime;  // HH:MM:SS
  std::string birthPlace;
  std::optional<std::string> email, phone, referralSource;
  std::optional<std::string> status;  // "active" or "passive"
  std::optional<double> latitude, longitude;
  std::optional<std::string> timezone, country;
  std::optional<std::string> tags;       // comma-joined, as stored
  std::optional<std::string> createdAt;  // the server's timestamp text
  // Seconds east of UTC picked for a birth time the clocks skipped or repeated; none: the
  // zone's rules decide.
  std::optional<int> birthUtcOffset;

  bool active() const { return status == "active"; }
  bool hasCoordinates() const { return latitude && longitude; }
  Json toJson() const;
};
// The record of a row in the forms `toJson` gives (missing columns stay empty).
Client clientFromRow(const Json& row);

// The three model texts a session may hold.
enum class SessionText { Summary, Suggestions, Comments };

struct Session {
  RowId id, clientId;
  std::string sessionDate;  // YYYY-MM-DD
  std::optional<std::string> topic, notes, nextSessionFocus;
  std::optional<long long> fee;
  std::optional<std::string> currency;
  std::optional<std::string> summary, suggestions, comments;
  std::optional<std::string> sessionTime;  // an appointment's HH:MM
  std::optional<RowId> packageId;          // the package it draws from
  std::optional<std::string> apptStatus;   // scheduled, confirmed, no_show; none for a logged session
  std::optional<std::string> createdAt;

  bool fromPackage() const { return packageId.has_value(); }
  long long earns() const { return earnedBy(fee, fromPackage()); }
  const std::optional<std::string>& text(SessionText kind) const;
  std::optional<std::string>& text(SessionText kind);
  Json toJson() const;
};

struct Package {
  RowId id, clientId;
  std::string name;
  long long totalSessions = 0;
  std::optional<long long> price;
  std::optional<std::string> currency;
  std::string purchasedAt;  // YYYY-MM-DD
  std::optional<std::string> createdAt;

  Json toJson() const;
};

}  // namespace orbisk::store
