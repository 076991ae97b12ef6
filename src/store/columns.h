// The names of the practice tables and their columns, written once: the repositories
// build their statements from these, and records.cpp names a row's keys with them.
#pragma once

namespace orbisk::store {

namespace client_columns {
// Each value must match the schema's name exactly; changing one changes every statement built from
// it in the repositories.
inline constexpr const char* TABLE = "clients";
// ID, CREATED_AT and other names repeat across the namespaces, so a file takes one namespace at a
// time, as client_repository.cpp does with a using-directive.
inline constexpr const char* ID = "id";
inline constexpr const char* NAME = "name";
inline constexpr const char* BIRTH_DATE = "birth_date";
inline constexpr const char* BIRTH_TIME = "birth_time";
inline constexpr const char* BIRTH_PLACE = "birth_place";
inline constexpr const char* EMAIL = "email";
inline constexpr const char* PHONE = "phone";
inline constexpr const char* REFERRAL_SOURCE = "referral_source";
inline constexpr const char* STATUS = "status";
inline constexpr const char* CREATED_AT = "created_at";
inline constexpr const char* LATITUDE = "latitude";
inline constexpr const char* LONGITUDE = "longitude";
inline constexpr const char* TIMEZONE = "timezone";
inline constexpr const char* COUNTRY = "country";
inline constexpr const char* TAGS = "tags";
// Read by `clientOf` as an integer cell, the last of the sixteen selected columns.
inline constexpr const char* BIRTH_UTC_OFFSET = "birth_utc_offset";
}  // namespace client_columns

namespace session_columns {
// The sessions table's names, in the same form as the clients'; a statement built from them sees a
// rename in one place.
inline constexpr const char* TABLE = "sessions";
inline constexpr const char* ID = "id";
inline constexpr const char* CLIENT_ID = "client_id";
inline constexpr const char* SESSION_DATE = "session_date";
inline constexpr const char* TOPIC = "topic";
inline constexpr const char* NOTES = "notes";
inline constexpr const char* NEXT_SESSION_FOCUS = "next_session_focus";
inline constexpr const char* FEE = "fee";
inline constexpr const char* CURRENCY = "currency";
inline constexpr const char* CREATED_AT = "created_at";
inline constexpr const char* SUMMARY = "summary";
inline constexpr const char* SUGGESTIONS = "suggestions";
inline constexpr const char* COMMENTS = "comments";
inline constexpr const char* SESSION_TIME = "session_time";
inline constexpr const char* PACKAGE_ID = "package_id";
inline constexpr const char* APPT_STATUS = "appt_status";
}  // namespace session_columns

namespace package_columns {
// The packages table; its CLIENT_ID and CURRENCY share their text with the sessions namespace but
// are separate constants, so each can change alone.
inline constexpr const char* TABLE = "packages";
inline constexpr const char* ID = "id";
inline constexpr const char* CLIENT_ID = "client_id";
inline constexpr const char* NAME = "name";
inline constexpr const char* TOTAL_SESSIONS = "total_sessions";
inline constexpr const char* PRICE = "price";
inline constexpr const char* CURRENCY = "currency";
inline constexpr const char* PURCHASED_AT = "purchased_at";
inline constexpr const char* CREATED_AT = "created_at";
}  // namespace package_columns

}  // namespace orbisk::store
