#include "workspace/birth_places.h"

#include "store/database.h"
#include "store/diagnostic_log.h"
#include "workspace/birth_place_mismatch.h"
#include "workspace/clients.h"
#include "workspace/refusal.h"

namespace orbisk::workspace {

namespace {

constexpr const char* UPDATE_PLACE =
    "UPDATE clients SET latitude = $1, longitude = $2, timezone = $3, country = $4 WHERE id = $5";

Json placeParams(const PlacePick& pick, const std::string& id) {
  return Json::array({pick.latitude, pick.longitude, pick.timezone,
                      pick.country.empty() ? Json(nullptr) : Json(pick.country), id});
}

std::string idOf(const Json& row) { return row.value("id", ""); }

}  // namespace

bool hasCoordinates(const Json& client) {
  const auto lat = client.find("latitude");
  const auto lon = client.find("longitude");
  return lat != client.end() && !lat->is_null() && lon != client.end() && !lon->is_null();
}

Json ensureClientCoordinates(store::Database& db, const GeocodingOptions& geocoding, const Json& client) {
  if (hasCoordinates(client)) return client;
  const std::optional<PlacePick> found = geocodePlace(geocoding, client.value("birth_place", ""));
  if (!found) return client;
  Json updated = client;
  updated["latitude"] = found->latitude;
  updated["longitude"] = found->longitude;
  updated["timezone"] = found->timezone;
  updated["country"] = found->country.empty() ? Json(nullptr) : Json(found->country);
  try {
    db.query(UPDATE_PLACE, placeParams(*found, idOf(client)));
  } catch (const std::exception&) {
    // Already logged by the store with its statement; the chart still gets the lookup.
  }
  return updated;
}

int resolveClientLocations(store::Database& db, const GeocodingOptions& geocoding) {
  const Json missing = db.query("SELECT * FROM clients WHERE latitude IS NULL OR longitude IS NULL");
  int resolved = 0;
  for (const auto& client : missing) {
    const std::optional<PlacePick> found = geocodePlace(geocoding, client.value("birth_place", ""));
    if (!found) continue;
    db.query(UPDATE_PLACE, placeParams(*found, idOf(client)));
    ++resolved;
  }
  return resolved;
}

Json birthPlaceReview(store::Database& db, const std::set<std::string>& updatedIds) {
  const Json clients = db.query("SELECT * FROM clients ORDER BY name ASC");
  Json entries = Json::array();
  Json firstSelection = nullptr;
  for (const auto& client : clients) {
    const bool located = hasCoordinates(client);
    const bool mismatch = located && birthPlaceMismatch(client);
    const char* badge = updatedIds.count(idOf(client)) ? "updated"
                        : mismatch                    ? "mismatch"
                        : located                     ? "resolved"
                                                      : "noCoordinates";
    if (firstSelection.is_null() && (!located || mismatch)) firstSelection = idOf(client);
    entries.push_back({{"client", client}, {"badge", badge}});
  }
  if (firstSelection.is_null() && !clients.empty()) firstSelection = idOf(clients.front());
  return {{"entries", entries}, {"firstClientId", firstSelection}};
}

Json saveReviewedBirthPlace(store::Database& db, const std::string& id, const PlacePick& pick,
                            std::set<std::string> updatedIds) {
  if (!validCoordinates(pick)) throw Refusal("coordinatesOutOfRange");
  const Json stored = findClient(db, id);
  if (stored.is_null()) throw store::StoreError("Client not found");
  db.query(UPDATE_PLACE, placeParams(pick, id));
  if (!pick.label.empty() && pick.label != stored.value("birth_place", ""))
    db.query("UPDATE clients SET birth_place = $1 WHERE id = $2", Json::array({pick.label, id}));
  updatedIds.insert(id);

  Json next = nullptr;
  for (const auto& client : db.query("SELECT * FROM clients ORDER BY name ASC"))
    if (idOf(client) != id && !hasCoordinates(client) && !updatedIds.count(idOf(client))) {
      next = idOf(client);
      break;
    }
  return {{"client", findClient(db, id)}, {"nextClientId", next}};
}

}  // namespace orbisk::workspace
