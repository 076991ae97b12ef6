/*
 * Builds the explorer's CSV export. buildCsv asks the ExplorerIndex for the row order under the
 * request's search and sort. clientsCsv or sessionsCsv then writes a translated header and one
 * line per row, with every cell passed through csvCell. The file is named after the kind and the
 * UTC day of nowMs. The CsvSource overload first builds an index from the raw rows.
 */
#include "workspace/csv_export.h"

#include <cstdio>
#include <string_view>
#include <ctime>
#include <vector>

#include "i18n/strings.h"
#include "store/revenue_text.h"

namespace orbisk::workspace {

namespace {

// Keeps the first ten characters, the year-month-day part of a stored date or timestamp; shorter
// text stays whole.
std::string dayOf(const Json& row, const char* column) { return columnText(row, column).substr(0, 10); }

std::string utcDay(std::int64_t ms) {
  // Floored, so the last moments of a day before 1970 stay on that day.
  const std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[48];  // room for any int the compiler cannot rule out
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return text;
}

std::string joinRow(const std::vector<std::string>& cells) {
  std::string out;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i) out += ',';
    out += csvCell(cells[i]);
  }
  return out;
}

std::string clientsCsv(const ExplorerIndex& index, const CsvRequest& r, const std::vector<std::size_t>& order) {
  // T looks up a header or label in the request's language.
  const auto T = [&](const char* key) { return i18n::text(r.language, key); };
  std::string out = joinRow({T("nameSurname"), T("colStatus"), T("birthDate"), T("birthTime"), T("birthPlace"),
                             T("colCoords"), T("colTimezone"), T("email"), T("phone"), T("referral"), T("colSessions"),
                             T("colValue"), T("colLastSession"), T("colAdded")});
  for (std::size_t i : order) {
    const Json& c = index.clients()[i];
    const ClientMetrics& t = index.metrics(i);
    std::string coords;
    const auto lat = c.find("latitude"), lon = c.find("longitude");
    // Coordinates are written only when both columns are numbers, as "lat, lon" with four
    // decimals, such as "12.3456, -7.8900"; otherwise the cell is empty.
    if (lat != c.end() && lat->is_number() && lon != c.end() && lon->is_number()) {
      char text[64];
      std::snprintf(text, sizeof text, "%.4f, %.4f", lat->get<double>(), lon->get<double>());
      coords = text;
    }
    out += '\n';
    // The status label is "active" only for the exact text "active", and "passive" for anything
    // else, a missing status included. Birth time is cut to hours:minutes.
    out += joinRow({columnText(c, "name"), T(columnText(c, "status") == "active" ? "active" : "passive"),
                    dayOf(c, "birth_date"), columnText(c, "birth_time").substr(0, 5), columnText(c, "birth_place"),
                    coords, columnText(c, "timezone"), columnText(c, "email"), columnText(c, "phone"),
                    columnText(c, "referral_source"), std::to_string(t.count), ltvText(t, r.numberLocale), t.last,
                    dayOf(c, "created_at")});
  }
  return out;
}

std::string sessionsCsv(const ExplorerIndex& index, const CsvRequest& r, const std::vector<std::size_t>& order) {
  const auto T = [&](const char* key) { return i18n::text(r.language, key); };
  std::string out =
      joinRow({T("colDate"), T("colClient"), T("colTopic"), T("colFee"), T("colNextFocus"), T("colNotes")});
  for (std::size_t i : order) {
    const ExplorerSession& s = index.sessions()[i];
    char fee[32];
    // %.15g writes 50 as "50" and 12.5 as "12.5", without trailing zeros. The currency is put in
    // front, so the cell reads like "$50".
    std::snprintf(fee, sizeof fee, "%.15g", s.fee);
    out += '\n';
    out += joinRow({s.date, s.clientName, s.topic, s.currency + fee, s.focus, s.notes});
  }
  return out;
}

}  // namespace

std::string csvCell(const std::string& value) {
  // A spreadsheet runs a cell that starts like a formula; with the apostrophe it shows
  // the text as typed.
  const bool formulaLike = !value.empty() && std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos;
  const std::string text = formulaLike ? "'" + value : value;
  // A bare carriage return ends a row for most readers, as a line feed does.
  if (text.find_first_of("\",\n\r") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

CsvFile buildCsv(const ExplorerIndex& index, const CsvRequest& request) {
  const std::vector<std::size_t> order =
      index.rows({request.kind, request.searchText, request.sortKey, request.descending});
  CsvFile file;
  // Any kind other than "clients" reaches sessionsCsv, but index.rows has already thrown for kinds
  // other than the two.
  file.text = request.kind == "clients" ? clientsCsv(index, request, order) : sessionsCsv(index, request, order);
  // For example "orbisk_sessions_<UTC day>.csv".
  file.fileName = "orbisk_" + request.kind + "_" + utcDay(request.nowMs) + ".csv";
  return file;
}

CsvFile buildCsv(const CsvSource& source, const CsvRequest& request) {
  return buildCsv(ExplorerIndex(source.clients, source.sessions, source.packages, request.language), request);
}

}  // namespace orbisk::workspace
