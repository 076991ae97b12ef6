#include "workspace/birth_places.h"

#include "store/client_repository.h"
#include "store/database.h"
#include "store/diagnostic_log.h"
#include "workspace/birth_place_mismatch.h"
#include "workspace/clients.h"
#include "workspace/refusal.h"

namespace orbisk::workspace {

namespace {

store::PlaceValues placeOf(const PlacePick& pick) {
  return {pick.latitude, pick.longitude, pick.timezone,
          pick.country.empty() ? std::nullopt : std::optional<std::string>(pick.country)};
}

std::string idOf(const Json& row) { return row.value("id", ""); }

store::RowId rowIdOfText(const std::string& id) { return store::rowIdOf(id).value_or(store::RowId{}); }

Json clientRows(const std::vector<store::Client>& clients) {
  Json rows = Json::array();
  for (const store::Client& c : clients) rows.push_back(c.toJson());
  return rows;
}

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
    store::ClientRepository(db).setPlace(rowIdOfText(idOf(client)), placeOf(*found));
  } catch (const std::exception&) {
    // Already logged by the store with its statement; the chart still gets the lookup.
  }
  return updated;
}

int resolveClientLocations(store::Database& db, const GeocodingOptions& geocoding) {
  store::ClientRepository clients(db);
  int resolved = 0;
  for (const store::Client& client : clients.withoutCoordinates()) {
    const std::optional<PlacePick> found = geocodePlace(geocoding, client.birthPlace);
    if (!found) continue;
    clients.setPlace(client.id, placeOf(*found));
    ++resolved;
  }
  return resolved;
}

Json birthPlaceReview(store::Database& db, const std::set<std::string>& updatedIds) {
  const Json clients = clientRows(store::ClientRepository(db).all());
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
  store::ClientRepository clients(db);
  const std::optional<store::Client> stored = clients.find(rowIdOfText(id));
  if (!stored) throw store::StoreError("Client not found");
  std::optional<store::Client> saved = clients.setPlace(stored->id, placeOf(pick));
  if (!pick.label.empty() && pick.label != stored->birthPlace) saved = clients.setBirthPlace(stored->id, pick.label);
  updatedIds.insert(id);

  Json next = nullptr;
  for (const store::Client& client : clients.all()) {
    const std::string clientId = store::rowIdText(client.id);
    if (clientId != id && !client.hasCoordinates() && !updatedIds.count(clientId)) {
      next = clientId;
      break;
    }
  }
  return {{"client", saved ? saved->toJson() : Json(nullptr)}, {"nextClientId", next}};
}

}  // namespace orbisk::workspace
