// The explorer's two tables as comma-separated text: the rows it shows (search, sort),
// the cells, the quoting and the file name.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "workspace/explorer.h"

namespace orbisk::workspace {

using Json = nlohmann::json;

struct CsvRequest {
  std::string kind;        // "clients" or "sessions"
  std::string searchText;  // as typed; trimmed and lower-cased here
  std::string sortKey = "name";
  bool descending = false;
  std::string language = "en";         // headers, Active/Passive, collation
  std::string numberLocale = "en-US";  // digit grouping of the value text
  std::int64_t nowMs = 0;              // the file name's date (UTC)
};

struct CsvFile {
  std::string text;                                               // without byte-order mark (what "Copy as CSV" copies)
  std::string fileName;                                           // "orbisk_<kind>_<YYYY-MM-DD>.csv"
  std::string download() const { return "\xEF\xBB\xBF" + text; }  // with the byte-order mark
};

// The explorer's rows for the request, as it shows them. Throws std::invalid_argument for
// an unknown kind.
CsvFile buildCsv(const ExplorerIndex& index, const CsvRequest& request);
// The same over rows not yet indexed (copied; request.language collates).
CsvFile buildCsv(const CsvSource& source, const CsvRequest& request);
// One cell: quoted, inner quotes doubled, when it holds a quote, a comma or a line feed.
std::string csvCell(const std::string& text);

}  // namespace orbisk::workspace
