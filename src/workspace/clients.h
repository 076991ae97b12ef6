// Creating, editing, re-statusing and deleting clients. Every statement goes through the
// store's `query`; the caller refreshes the outreach list and answers the page what changed.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "workspace/geocoding.h"

namespace orbisk::store {
class Database;
}

namespace orbisk::workspace {

using Json = nlohmann::json;

// The new-client and edit-client forms as submitted. Texts are kept exactly as typed.
struct ClientForm {
  std::string name;
  std::string birthDate;   // year-month-day
  std::string birthTime;   // hours:minutes
  std::string birthPlace;
  std::string email, phone, referralSource;  // empty → NULL
  std::vector<std::string> tags;
  std::optional<PlacePick> pick;  // the place search's current pick, if any
};

// A mandatory field (name, birth date, birth time, birth place) is empty; nothing written.
struct MissingMandatoryFields : std::runtime_error {
  MissingMandatoryFields() : std::runtime_error("mandatory field missing") {}
};

// Inserts the client; coordinates from the pick, else the fallback lookup of the place
// text (which may find nothing). Returns the new row. Throws MissingMandatoryFields, a
// Refusal (refusal.h) for a birth date outside the range charts are computed for or a
// pick off the globe, or the store's error.
Json addClient(store::Database& db, const GeocodingOptions& geocoding, const ClientForm& form);

// Rewrites the client `id`. Place columns: the pick when there is one; else, when the
// trimmed place text differs from the stored one, the lookup of the new text (all four
// NULL when it finds nothing); else the stored values. Returns the row as read back.
// Throws as addClient.
Json updateClient(store::Database& db, const GeocodingOptions& geocoding, const std::string& id,
                  const ClientForm& form);

// Flips "active" and "passive". Returns the new status.
std::string toggleClientStatus(store::Database& db, const std::string& id);

// Deletes the client; its sessions, packages and outreach rows go with it (cascade).
void deleteClient(store::Database& db, const std::string& id);

// The client row `id`, or null when there is none.
Json findClient(store::Database& db, const std::string& id);

}  // namespace orbisk::workspace
