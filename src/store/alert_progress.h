// The outreach progress the dashboard's statistics count: rows contacted (or booked, or
// with a contact time) and rows booked.
#pragma once

namespace orbisk::store {

class Database;

struct AlertProgress {
  long long contacted = 0, booked = 0;
};
AlertProgress countAlertProgress(Database& db);

}  // namespace orbisk::store
