#include "workspace/clients.h"

#include <cctype>

#include "chart/birth_dates.h"
#include "store/database.h"
#include "workspace/refusal.h"
#include "workspace/tags.h"

namespace orbisk::workspace {

namespace {

Json nullWhenEmpty(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

// "HH:MM" or "HH:MM:SS" on the 24-hour clock, as the form and the database exchange it.
bool isTimeOfDay(const std::string& text) {
  const auto digits = [&](std::size_t at, int max) {
    return std::isdigit(static_cast<unsigned char>(text[at])) && std::isdigit(static_cast<unsigned char>(text[at + 1])) &&
           (text[at] - '0') * 10 + (text[at + 1] - '0') <= max;
  };
  if (text.size() != 5 && text.size() != 8) return false;
  if (text[2] != ':' || !digits(0, 23) || !digits(3, 59)) return false;
  return text.size() == 5 || (text[5] == ':' && digits(6, 59));
}

// The mandatory fields, then what the charts need: a birth date the engine computes and
// a pick on the globe.
void checkForm(const ClientForm& form) {
  if (form.name.empty() || form.birthDate.empty() || form.birthTime.empty() || form.birthPlace.empty())
    throw MissingMandatoryFields();
  if (!isTimeOfDay(form.birthTime)) throw Refusal("timeOfDayHint");
  if (!chart::isChartableBirthDate(form.birthDate))
    throw Refusal("birthDateOutOfRange", {{"first", chart::firstBirthDate()}, {"last", chart::lastBirthDate()}});
  if (form.pick && !validCoordinates(*form.pick)) throw Refusal("coordinatesOutOfRange");
}

Json tagsColumn(const ClientForm& form) {
  const auto joined = joinTags(form.tags);
  return joined ? Json(*joined) : Json(nullptr);
}

std::string storedText(const Json& row, const char* column) {
  const auto it = row.find(column);
  return (it != row.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

}  // namespace

Json findClient(store::Database& db, const std::string& id) {
  const Json rows = db.query("SELECT * FROM clients WHERE id = $1", Json::array({id}));
  return rows.empty() ? Json(nullptr) : rows.front();
}

Json addClient(store::Database& db, const GeocodingOptions& geocoding, const ClientForm& form) {
  checkForm(form);
  const std::optional<PlacePick> place = form.pick ? form.pick : geocodePlace(geocoding, form.birthPlace);
  Json params = Json::array({form.name, form.birthDate, form.birthTime, form.birthPlace, nullWhenEmpty(form.email),
                             nullWhenEmpty(form.phone), nullWhenEmpty(form.referralSource)});
  if (place) {
    // As the pick or lookup gave them: time zone and country may be empty text.
    for (const Json& v : {Json(place->latitude), Json(place->longitude), Json(place->timezone), Json(place->country)})
      params.push_back(v);
  } else {
    for (int i = 0; i < 4; ++i) params.push_back(nullptr);
  }
  params.push_back(tagsColumn(form));
  const Json rows = db.query(
      "INSERT INTO clients (name, birth_date, birth_time, birth_place, email, phone, referral_source, latitude, "
      "longitude, timezone, country, tags) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12) RETURNING *",
      params);
  return rows.empty() ? Json(nullptr) : rows.front();
}

Json updateClient(store::Database& db, const GeocodingOptions& geocoding, const std::string& id,
                  const ClientForm& form) {
  checkForm(form);
  const Json stored = findClient(db, id);
  if (stored.is_null()) throw store::StoreError("Client not found");

  Json latitude, longitude, timezone, country;
  if (form.pick) {
    latitude = form.pick->latitude;
    longitude = form.pick->longitude;
    timezone = form.pick->timezone;
    country = nullWhenEmpty(form.pick->country);
  } else if (trimText(form.birthPlace) != trimText(storedText(stored, "birth_place"))) {
    if (const auto found = geocodePlace(geocoding, form.birthPlace)) {
      latitude = found->latitude;
      longitude = found->longitude;
      timezone = found->timezone;
      country = found->country;
    }  // nothing found: all four NULL
  } else {
    latitude = stored.value("latitude", Json(nullptr));
    longitude = stored.value("longitude", Json(nullptr));
    timezone = stored.value("timezone", Json(nullptr));
    country = stored.value("country", Json(nullptr));
  }
  db.query(
      "UPDATE clients SET name = $1, birth_date = $2, birth_time = $3, birth_place = $4, email = $5, phone = $6, "
      "referral_source = $7, latitude = $8, longitude = $9, timezone = $10, country = $11, tags = $12 WHERE id = $13",
      Json::array({form.name, form.birthDate, form.birthTime, form.birthPlace, nullWhenEmpty(form.email),
                   nullWhenEmpty(form.phone), nullWhenEmpty(form.referralSource), latitude, longitude, timezone,
                   country, tagsColumn(form), id}));
  return findClient(db, id);
}

std::string toggleClientStatus(store::Database& db, const std::string& id) {
  const Json stored = findClient(db, id);
  if (stored.is_null()) throw store::StoreError("Client not found");
  const std::string next = storedText(stored, "status") == "active" ? "passive" : "active";
  db.query("UPDATE clients SET status = $1 WHERE id = $2", Json::array({next, id}));
  return next;
}

void deleteClient(store::Database& db, const std::string& id) {
  db.query("DELETE FROM clients WHERE id = $1", Json::array({id}));
}

}  // namespace orbisk::workspace
