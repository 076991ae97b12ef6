/*
 * Converts between the typed records and the JSON rows the page reads. toJson writes each absent
 * optional as null and each id as its text. clientFromRow goes the other way and reads leniently:
 * a column that is missing or holds the wrong JSON kind leaves the field empty rather than
 * throwing.
 */
#include "store/records.h"

#include "store/columns.h"

namespace orbisk::store {

namespace {

// Maps an empty optional to JSON null and a filled one to its value, so absent columns still
// appear as keys in the output.
template <class T>
Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// A missing column and a non-text value both give nullopt, so a number stored where text is
// expected reads as absent.
std::optional<std::string> optionalText(const Json& row, const char* column) {
  const auto it = row.find(column);
  if (it == row.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Any JSON number, integer or floating, is read as a double; anything else gives nullopt.
std::optional<double> optionalNumber(const Json& row, const char* column) {
  const auto it = row.find(column);
  if (it == row.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// An id that is none is written as null rather than as the text of an empty id.
Json idOrNull(const RowId& id) { return id.none() ? Json(nullptr) : Json(rowIdText(id)); }

}  // namespace

Json Client::toJson() const {
  namespace c = client_columns;
  return {{c::ID, rowIdText(id)},          {c::NAME, name},
          {c::BIRTH_DATE, birthDate},      {c::BIRTH_TIME, birthTime},
          {c::BIRTH_PLACE, birthPlace},    {c::EMAIL, orNull(email)},
          {c::PHONE, orNull(phone)},       {c::REFERRAL_SOURCE, orNull(referralSource)},
          {c::STATUS, orNull(status)},     {c::CREATED_AT, orNull(createdAt)},
          {c::LATITUDE, orNull(latitude)}, {c::LONGITUDE, orNull(longitude)},
          {c::TIMEZONE, orNull(timezone)}, {c::COUNTRY, orNull(country)},
          {c::TAGS, orNull(tags)},         {c::BIRTH_UTC_OFFSET, orNull(birthUtcOffset)}};
}

// Any column that is missing or of the wrong kind leaves its field at its default, so a partial
// row still yields a Client.
Client clientFromRow(const Json& row) {
  namespace c = client_columns;
  Client out;
  // A missing id is passed on as empty text, and any text rowIdOf rejects falls back to a default
  // RowId.
  out.id = rowIdOf(optionalText(row, c::ID).value_or("")).value_or(RowId{});
  out.name = optionalText(row, c::NAME).value_or("");
  out.birthDate = optionalText(row, c::BIRTH_DATE).value_or("");
  out.birthTime = optionalText(row, c::BIRTH_TIME).value_or("");
  out.birthPlace = optionalText(row, c::BIRTH_PLACE).value_or("");
  out.email = optionalText(row, c::EMAIL);
  out.phone = optionalText(row, c::PHONE);
  out.referralSource = optionalText(row, c::REFERRAL_SOURCE);
  out.status = optionalText(row, c::STATUS);
  out.createdAt = optionalText(row, c::CREATED_AT);
  out.latitude = optionalNumber(row, c::LATITUDE);
  out.longitude = optionalNumber(row, c::LONGITUDE);
  out.timezone = optionalText(row, c::TIMEZONE);
  out.country = optionalText(row, c::COUNTRY);
  out.tags = optionalText(row, c::TAGS);
  // Only a JSON integer is taken; a floating value such as 3600.0 leaves the offset empty, so the
  // zone's rules decide.
  if (const auto it = row.find(c::BIRTH_UTC_OFFSET); it != row.end() && it->is_number_integer())
    out.birthUtcOffset = it->get<int>();
  return out;
}

const std::optional<std::string>& Session::text(SessionText kind) const {
  switch (kind) {
    case SessionText::Summary: return summary;
    case SessionText::Suggestions: return suggestions;
    case SessionText::Comments: return comments;
  }
  // Reached only for a value outside the three enumerators; it returns the summary so every path
  // returns a reference.
  return summary;
}

std::optional<std::string>& Session::text(SessionText kind) {
  // The const overload does the lookup; casting its const away is sound here because *this is not
  // const.
  return const_cast<std::optional<std::string>&>(static_cast<const Session&>(*this).text(kind));
}

// A package id is written as its text when present, otherwise null.
Json Session::toJson() const {
  namespace c = session_columns;
  return {{c::ID, rowIdText(id)},
          {c::CLIENT_ID, idOrNull(clientId)},
          {c::SESSION_DATE, sessionDate},
          {c::TOPIC, orNull(topic)},
          {c::NOTES, orNull(notes)},
          {c::NEXT_SESSION_FOCUS, orNull(nextSessionFocus)},
          {c::FEE, orNull(fee)},
          {c::CURRENCY, orNull(currency)},
          {c::CREATED_AT, orNull(createdAt)},
          {c::SUMMARY, orNull(summary)},
          {c::SUGGESTIONS, orNull(suggestions)},
          {c::COMMENTS, orNull(comments)},
          {c::SESSION_TIME, orNull(sessionTime)},
          {c::PACKAGE_ID, packageId ? Json(rowIdText(*packageId)) : Json(nullptr)},
          {c::APPT_STATUS, orNull(apptStatus)}};
}

Json Package::toJson() const {
  namespace c = package_columns;
  return {{c::ID, rowIdText(id)},
          {c::CLIENT_ID, idOrNull(clientId)},
          {c::NAME, name},
          {c::TOTAL_SESSIONS, totalSessions},
          {c::PRICE, orNull(price)},
          {c::CURRENCY, orNull(currency)},
          {c::PURCHASED_AT, purchasedAt},
          {c::CREATED_AT, orNull(createdAt)}};
}

}  // namespace orbisk::store
