// Filling and repairing the coordinates of clients' birth places: before a chart is drawn,
// for every client at once from the settings, and one by one in the birth-place review.
#pragma once

#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "workspace/geocoding.h"
#include "workspace/practice.h"

namespace orbisk::workspace {

using Json = nlohmann::json;

bool hasCoordinates(const Json& client);

// A client with latitude and longitude comes back unchanged. Otherwise its birth place is
// looked up; when found, the four place columns are stored (country NULL when empty; a
// failed update is logged and ignored) and the row with the lookup's values is returned.
Json ensureClientCoordinates(Practice& practice, const GeocodingOptions& geocoding, const Json& client);

// Looks up, one after another, every client whose latitude or longitude is NULL and stores
// what is found. Returns how many were filled. Throws on a database failure.
int resolveClientLocations(Practice& practice, const GeocodingOptions& geocoding);

// The review's list: every client (name order) with its badge, and the client to select
// first (the first lacking coordinates or showing a country mismatch, else the first).
// Badges: "updated" (in `updatedIds`), "mismatch", "resolved", "noCoordinates".
Json birthPlaceReview(const PracticeData& practice, const std::set<std::string>& updatedIds);

// Stores the review's pick for client `id`: the four place columns (country NULL when
// empty) and, when the pick's label is non-empty and differs, the birth place. Returns
// {client: the fresh row, nextClientId: the first other client in name order lacking
// coordinates and not in `updatedIds` (this one counts as updated), or null}. A pick off
// the globe is refused (Refusal) before anything is written.
Json saveReviewedBirthPlace(Practice& practice, const std::string& id, const PlacePick& pick,
                            std::set<std::string> updatedIds);

}  // namespace orbisk::workspace
