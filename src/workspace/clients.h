// Creating, editing, re-statusing and deleting clients. Every statement goes through the
// store's `query`; the caller refreshes the outreach list and answers the page what changed.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "workspace/geocoding.h"

namespace orbisk::workspace {

using Json = nlohmann::json;

// The new-client and edit-client forms as submitted. Texts are kept exactly as typed.
struct ClientForm {
  std::string name;
  std::string birthDate;  // year-month-day
  std::string birthTime;  // hours:minutes
  std::string birthPlace;
  std::string email, phone, referralSource;  // empty → NULL
  std::vector<std::string> tags;
  std::optional<PlacePick> pick;  // the place search's current pick, if any
  // The UTC offset (seconds east) picked for a birth time the clocks skipped or repeated.
  // Kept only while it is one of that time's two readings in the zone saved with it.
  std::optional<int> birthUtcOffset;
};

// A mandatory field (name, birth date, birth time, birth place) is empty; nothing written.
struct MissingMandatoryFields : std::runtime_error {
  MissingMandatoryFields() : std::runtime_error("mandatory field missing") {}
};

// The writes of a client are Practice methods (practice.h): addClient, updateClient,
// toggleClientStatus, deleteClient. Their checks, for a form as submitted: throws
// MissingMandatoryFields, or a Refusal (refusal.h) for a birth time that is not a clock
// time, a birth date outside the range charts are computed for, or a pick off the globe.
void checkClientForm(const ClientForm& form);

}  // namespace orbisk::workspace
