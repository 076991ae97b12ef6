// "Load Demo Data": three demonstration clients with their sessions, in English or, for
// the Turkish interface, in Turkish.
#pragma once

#include <string>

namespace orbisk::store {

class Database;

// Wipes the practice and inserts the demo clients and sessions as one transaction.
// `language` is the interface language code; "tr" gives the Turkish texts.
void loadSampleData(Database& db, const std::string& language);

}  // namespace orbisk::store
