// The value forms of the backup file: how a column's database text is written into the
// file, and how a value read from the file is checked and turned back into the text the
// database parses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbisk::store {

// "1988-03-21" → "1988-03-21T00:00:00.000Z".
std::string isoOfDate(std::string_view date);
// "2026-05-01 10:20:30.123456" → "2026-05-01T10:20:30.123Z" (the stored time is UTC).
std::string isoOfTimestamp(std::string_view timestamp);
// UTC milliseconds → "2026-05-01T10:20:30.123Z".
std::string isoOfMillis(std::int64_t ms);

// A calendar date that exists, as "YYYY-MM-DD" or an ISO date-time whose day it takes
// ("1988-03-21T00:00:00.000Z"); nullopt for anything else.
std::optional<std::string> parseBackupDate(std::string_view text);
// An ISO date-time (or a bare date) in UTC → "YYYY-MM-DD HH:MM:SS.fff"; nullopt when
// it does not parse or names no real moment.
std::optional<std::string> parseBackupTimestamp(std::string_view text);
// A clock time "HH:MM" or "HH:MM:SS" → "HH:MM:SS"; nullopt otherwise.
std::optional<std::string> parseBackupTime(std::string_view text);
bool isUuidText(std::string_view text);

// `text` as a JSON string, quoted and escaped as the JSON library's dump writes it
// (control characters escaped, everything else as it is). Throws StoreError when the
// text is not UTF-8.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace orbisk::store
