/*
 * Returns, for each of four tables, a fixed list of column names with the kind of value each
 * holds. Each list is built once, on its first call, and then shared by reference. The export
 * builds a SELECT from a list in list order, then reads cells by that same position and formats
 * each by its kind.
 */
#include "store/backup_columns.h"

namespace orbisk::store {

using K = ColumnKind;

const std::vector<BackupColumn>& clientColumns() {
  // Each name is pasted unquoted into the export's SQL, so it must match the table's column
  // exactly.
  static const std::vector<BackupColumn> columns{{"id", K::Uuid},          {"name", K::Text},
                                                 {"birth_date", K::Date},  {"birth_time", K::Time},
                                                 {"birth_place", K::Text}, {"email", K::Text},
                                                 {"phone", K::Text},       {"referral_source", K::Text},
                                                 {"status", K::Text},      {"created_at", K::Timestamp},
                                                 {"latitude", K::Double},  {"longitude", K::Double},
                                                 {"timezone", K::Text},    {"country", K::Text},
                                                 {"tags", K::Text},        {"birth_utc_offset", K::Integer}};
  return columns;
}

const std::vector<BackupColumn>& sessionColumns() {
  // session_time is Text, not Time, so it is written whole as a string rather than cut to eight
  // characters.
  static const std::vector<BackupColumn> columns{
      {"id", K::Uuid},           {"client_id", K::Uuid},   {"session_date", K::Date},
      {"topic", K::Text},        {"notes", K::Text},       {"next_session_focus", K::Text},
      {"fee", K::Integer},       {"currency", K::Text},    {"created_at", K::Timestamp},
      {"summary", K::Text},      {"suggestions", K::Text}, {"comments", K::Text},
      {"session_time", K::Text}, {"package_id", K::Uuid},  {"appt_status", K::Text}};
  return columns;
}

const std::vector<BackupColumn>& alertColumns() {
  // dismissed is written as true or false, judged by the server's first character.
  static const std::vector<BackupColumn> columns{
      {"id", K::Uuid},           {"client_id", K::Uuid}, {"transit_name", K::Text},      {"target_date", K::Date},
      {"dismissed", K::Boolean}, {"status", K::Text},    {"contacted_at", K::Timestamp}, {"snooze_until", K::Date}};
  return columns;
}

const std::vector<BackupColumn>& packageColumns() {
  static const std::vector<BackupColumn> columns{
      {"id", K::Uuid},       {"client_id", K::Uuid}, {"name", K::Text},         {"total_sessions", K::Integer},
      {"price", K::Integer}, {"currency", K::Text},  {"purchased_at", K::Date}, {"created_at", K::Timestamp}};
  return columns;
}

}  // namespace orbisk::store
