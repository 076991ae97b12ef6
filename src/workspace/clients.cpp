/*
 * Checks the client form and writes clients through the Practice's store. Add and update check the
 * form, then resolve the birth place: the form's pick, else a geocoding lookup, or for an edit the
 * stored place when the place text is unchanged. Each write then works out the kept birth UTC
 * offset and takes syncMutex_. It runs the repository statement through runWrite and hands the
 * written or removed rows to applyWritten, so the in-memory copy follows the database.
 */
#include "workspace/clients.h"

#include <cctype>

#include "base/text_limits.h"
#include "chart/birth_dates.h"
#include "chart/birth_time.h"
#include "store/client_repository.h"
#include "store/database.h"
#include "workspace/practice.h"
#include "workspace/refusal.h"
#include "workspace/tags.h"

namespace orbisk::workspace {

namespace {

// "HH:MM" or "HH:MM:SS" on the 24-hour clock, as the form and the database exchange it.
bool isTimeOfDay(const std::string& text) {
  // digits(at, max) reads the two characters at `at` as one number and accepts it only up to max:
  // "23:59" passes, while "24:00" fails at digits(0, 23).
  const auto digits = [&](std::size_t at, int max) {
    return std::isdigit(static_cast<unsigned char>(text[at])) &&
           std::isdigit(static_cast<unsigned char>(text[at + 1])) &&
           (text[at] - '0') * 10 + (text[at + 1] - '0') <= max;
  };
  // The length test comes first, so digits only indexes a text of 5 or 8 characters and never
  // reads past its end.
  if (text.size() != 5 && text.size() != 8) return false;
  if (text[2] != ':' || !digits(0, 23) || !digits(3, 59)) return false;
  return text.size() == 5 || (text[5] == ':' && digits(6, 59));
}

// One "@" with text before it and a dotted domain after it, no spaces: enough to catch a
// typing slip without refusing an unusual but real address.
bool looksLikeEmail(const std::string& text) {
  const auto at = text.find('@');
  if (at == std::string::npos || at == 0 || text.find('@', at + 1) != std::string::npos) return false;
  if (text.find_first_of(" \t\r\n,;<>") != std::string::npos) return false;
  const std::string domain = text.substr(at + 1);
  const auto dot = domain.find('.');
  return dot != std::string::npos && dot > 0 && domain.back() != '.';
}

}  // namespace

// The mandatory fields, then what the charts need: a birth date the engine computes and
// a pick on the globe.
void checkClientForm(const ClientForm& form) {
  // The checks run in this order and each throws, so a form with several problems reports only the
  // first.
  if (form.name.empty() || form.birthDate.empty() || form.birthTime.empty() || form.birthPlace.empty())
    throw MissingMandatoryFields();
  // The limit counts characters through base::characterCount, not bytes, so a name with accented
  // letters is not cut short.
  if (base::characterCount(form.name) > base::MAX_CLIENT_NAME_CHARACTERS)
    throw Refusal("clientNameTooLong", {{"n", std::to_string(base::MAX_CLIENT_NAME_CHARACTERS)}});
  if (!form.email.empty() && !looksLikeEmail(form.email)) throw Refusal("emailInvalid");
  if (!isTimeOfDay(form.birthTime)) throw Refusal("timeOfDayHint");
  if (!chart::isChartableBirthDate(form.birthDate))
    throw Refusal("birthDateOutOfRange", {{"first", chart::firstBirthDate()}, {"last", chart::lastBirthDate()}});
  // A pick is checked only when the form carries one; without a pick, the writes look the place up
  // instead.
  if (form.pick) checkPick(*form.pick);
}

namespace {

std::optional<std::string> nullWhenEmptyText(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// The place as a pick or a lookup gave it: time zone and country may be empty text.
void placeFrom(const PlacePick& place, store::ClientValues& values) {
  values.latitude = place.latitude;
  values.longitude = place.longitude;
  values.timezone = place.timezone;
  values.country = place.country;
}

store::ClientValues formValues(const ClientForm& form) {
  store::ClientValues v;
  v.name = form.name;
  v.birthDate = form.birthDate;
  v.birthTime = form.birthTime;
  v.birthPlace = form.birthPlace;
  v.email = nullWhenEmptyText(form.email);
  v.phone = nullWhenEmptyText(form.phone);
  v.referralSource = nullWhenEmptyText(form.referralSource);
  v.tags = joinTags(form.tags);
  return v;
}

}  // namespace

store::Client Practice::addClient(const ClientForm& form, const GeocodingOptions& geocoding) {
  checkClientForm(form);
  // Geocoding runs only when there is no pick. When it finds nothing, the place columns are not
  // filled in here.
  const std::optional<PlacePick> place = form.pick ? form.pick : geocodePlace(geocoding, form.birthPlace);
  store::ClientValues values = formValues(form);
  if (place) placeFrom(*place, values);
  // Works out the offset from the zone just resolved (empty text when there is none) and from the
  // offset picked on the form.
  values.birthUtcOffset =
      chart::keptOffset(values.birthDate, values.birthTime, values.timezone.value_or(""), form.birthUtcOffset);
  // The lock spans the database write and applyWritten, so the row and the in-memory copy change
  // together.
  std::lock_guard writing(syncMutex_);
  std::optional<store::Client> written;
  runWrite([&] { written = store::ClientRepository(db_).insert(values); });
  // The written client goes in applyWritten's first slot. deleteClient passes removed ids in the
  // second, fourth and sixth slots.
  applyWritten({*written}, {}, {}, {}, {}, {});
  return *written;
}

store::Client Practice::updateClient(const RowId& id, const ClientForm& form, const GeocodingOptions& geocoding) {
  checkClientForm(form);
  const std::optional<store::Client> stored = findClient(rowIdText(id));
  // The stored row is needed to compare its place text and to keep its coordinates.
  if (!stored) throw store::StoreError("Client not found");

  store::ClientValues values = formValues(form);
  if (form.pick) {
    values.latitude = form.pick->latitude;
    values.longitude = form.pick->longitude;
    values.timezone = form.pick->timezone;
    // Unlike placeFrom, an empty pick country becomes NULL here.
    values.country = nullWhenEmptyText(form.pick->country);
  } else if (trimText(form.birthPlace) != trimText(stored->birthPlace)) {
    if (const auto found = geocodePlace(geocoding, form.birthPlace)) placeFrom(*found, values);
    // nothing found: all four NULL
  } else {
    values.latitude = stored->latitude;
    values.longitude = stored->longitude;
    values.timezone = stored->timezone;
    values.country = stored->country;
  }
  values.birthUtcOffset =
      chart::keptOffset(values.birthDate, values.birthTime, values.timezone.value_or(""), form.birthUtcOffset);
  std::lock_guard writing(syncMutex_);
  std::optional<store::Client> written;
  runWrite([&] { written = store::ClientRepository(db_).update(id, values); });
  // An empty result from update is reported as a missing client, and nothing is applied.
  if (!written) throw store::StoreError("Client not found");
  applyWritten({*written}, {}, {}, {}, {}, {});
  return *written;
}

std::string Practice::toggleClientStatus(const RowId& id) {
  const std::optional<store::Client> stored = findClient(rowIdText(id));
  if (!stored) throw store::StoreError("Client not found");
  // Flips between the two statuses from the stored row; the new status is what the caller gets
  // back.
  const std::string next = stored->active() ? "passive" : "active";
  std::lock_guard writing(syncMutex_);
  std::optional<store::Client> written;
  runWrite([&] { written = store::ClientRepository(db_).setStatus(id, next); });
  if (!written) throw store::StoreError("Client not found");
  applyWritten({*written}, {}, {}, {}, {}, {});
  return next;
}

void Practice::deleteClient(const RowId& id) {
  std::lock_guard writing(syncMutex_);
  // Its sessions and packages go with it (the cascade); the copy drops them too.
  std::vector<RowId> sessions, packages;
  // The client's session and package ids are collected under syncMutex_ before the delete, from
  // the same copy applyWritten then updates.
  read([&](const PracticeData& data) {
    for (const auto& [sessionId, s] : data.sessions)
      if (s.clientId == id) sessions.push_back(sessionId);
    for (const auto& [packageId, p] : data.packages)
      if (p.clientId == id) packages.push_back(packageId);
    return 0;
  });
  runWrite([&] { store::ClientRepository(db_).remove(id); });
  // Removed ids go in the second (client), fourth (sessions) and sixth (packages) slots.
  applyWritten({}, {id}, {}, sessions, {}, packages);
}

}  // namespace orbisk::workspace
