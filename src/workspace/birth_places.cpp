/*
 * Fills in and corrects the coordinates of clients' birth places through geocodePlace and
 * Practice::setClientPlace. ensureClientCoordinates handles one JSON row just before it is used
 * and swallows a failed save. resolveClientLocations walks a snapshot of clients lacking
 * coordinates and lets database errors propagate. birthPlaceReview and saveReviewedBirthPlace
 * drive a review list in which each save returns the fresh row and the next client to show. Every
 * write goes through setClientPlace, which checks the client exists, writes under syncMutex_, and
 * pushes the result into the cache with applyWritten.
 */
#include "workspace/birth_places.h"

#include "store/client_repository.h"
#include "store/store_error.h"
#include "store/diagnostic_log.h"
#include "workspace/birth_place_mismatch.h"
#include "workspace/practice.h"
#include "workspace/refusal.h"

namespace orbisk::workspace {

namespace {

store::PlaceValues placeOf(const PlacePick& pick) {
  // An empty country becomes nullopt so that the column is written as NULL, not as empty text.
  return {pick.latitude, pick.longitude, pick.timezone,
          pick.country.empty() ? std::nullopt : std::optional<std::string>(pick.country)};
}

std::string idOf(const Json& row) { return row.value("id", ""); }

// An id that does not parse maps to a default RowId.
store::RowId rowIdOfText(const std::string& id) { return store::rowIdOf(id).value_or(store::RowId{}); }

}  // namespace

bool hasCoordinates(const Json& client) {
  const auto lat = client.find("latitude");
  const auto lon = client.find("longitude");
  // A key present with a JSON null counts as missing, the same as an absent key.
  return lat != client.end() && !lat->is_null() && lon != client.end() && !lon->is_null();
}

Json ensureClientCoordinates(Practice& practice, const GeocodingOptions& geocoding, const Json& client) {
  if (hasCoordinates(client)) return client;
  const std::optional<PlacePick> found = geocodePlace(geocoding, client.value("birth_place", ""));
  if (!found) return client;
  Json updated = client;
  updated["latitude"] = found->latitude;
  updated["longitude"] = found->longitude;
  updated["timezone"] = found->timezone;
  // The returned row mirrors what is stored, with an empty country as JSON null.
  updated["country"] = found->country.empty() ? Json(nullptr) : Json(found->country);
  try {
    practice.setClientPlace(rowIdOfText(idOf(client)), *found);
  } catch (const std::exception&) {
    // Already logged by the store with its statement; the chart still gets the lookup.
  }
  return updated;
}

int resolveClientLocations(Practice& practice, const GeocodingOptions& geocoding) {
  // Copies of the client records are taken out of read(), so the lookups below work on their own
  // data.
  const std::vector<store::Client> missing = practice.read([](const PracticeData& data) {
    std::vector<store::Client> out;
    for (const ClientEntry& c : data.clients)
      if (!c.record.hasCoordinates()) out.push_back(c.record);
    return out;
  });
  int resolved = 0;
  for (const store::Client& client : missing) {
    const std::optional<PlacePick> found = geocodePlace(geocoding, client.birthPlace);
    if (!found) continue;
    // A throw here ends the loop, and the clients already stored stay stored.
    practice.setClientPlace(client.id, *found);
    ++resolved;
  }
  return resolved;
}

Json birthPlaceReview(const PracticeData& practice, const std::set<std::string>& updatedIds) {
  Json clients = Json::array();
  for (const ClientEntry& c : practice.clients) clients.push_back(c.row);
  Json entries = Json::array();
  Json firstSelection = nullptr;
  for (const auto& client : clients) {
    const bool located = hasCoordinates(client);
    const bool mismatch = located && birthPlaceMismatch(client);
    // Priority: updated beats mismatch, which beats resolved; a mismatch is only tested for
    // located clients, so an unlocated client is noCoordinates unless it is updated.
    const char* badge = updatedIds.count(idOf(client)) ? "updated"
                        : mismatch                     ? "mismatch"
                        : located                      ? "resolved"
                                                       : "noCoordinates";
    // Selection ignores the badge, so an updated client that is still unlocated or mismatched can
    // be chosen first.
    if (firstSelection.is_null() && (!located || mismatch)) firstSelection = idOf(client);
    entries.push_back({{"client", client}, {"badge", badge}});
  }
  // With nothing needing attention the first client is chosen; an empty list leaves null.
  if (firstSelection.is_null() && !clients.empty()) firstSelection = idOf(clients.front());
  return {{"entries", entries}, {"firstClientId", firstSelection}};
}

Json saveReviewedBirthPlace(Practice& practice, const std::string& id, const PlacePick& pick,
                            std::set<std::string> updatedIds) {
  checkPick(pick);
  const store::Client saved = practice.setClientPlace(rowIdOfText(id), pick, pick.label);
  // updatedIds is a by-value copy, so this insert affects only the next-client search below.
  updatedIds.insert(id);
  return practice.read([&](const PracticeData& data) {
    Json next = nullptr;
    for (const ClientEntry& client : data.clients)
      if (client.id != id && !client.record.hasCoordinates() && !updatedIds.count(client.id)) {
        next = client.id;
        break;
      }
    return Json{{"client", saved.toJson()}, {"nextClientId", next}};
  });
}

store::Client Practice::setClientPlace(const RowId& id, const PlacePick& place, const std::string& label) {
  // Existence is checked before the lock is taken, and the stored birthPlace is kept to compare
  // with the label.
  const std::optional<store::Client> stored = findClient(rowIdText(id));
  if (!stored) throw store::StoreError("Client not found");
  std::lock_guard writing(syncMutex_);
  std::optional<store::Client> written;
  runWrite([&] {
    store::ClientRepository clients(db_);
    written = clients.setPlace(id, placeOf(place));
    // The birth place is rewritten only when the label is non-empty and differs from the text read
    // before the write.
    if (written && !label.empty() && label != stored->birthPlace) written = clients.setBirthPlace(id, label);
  });
  // setPlace returning nothing also ends in the not-found error.
  if (!written) throw store::StoreError("Client not found");
  // The written client goes in the first (clients) slot of applyWritten.
  applyWritten({*written}, {}, {}, {}, {}, {});
  return *written;
}

}  // namespace orbisk::workspace
