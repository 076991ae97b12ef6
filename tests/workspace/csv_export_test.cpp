// The explorer's CSV: quoting, the cells of both kinds, the lifetime value text, the
// rows a search keeps and the sort orders, the file name and the byte-order mark.
#include <gtest/gtest.h>

#include "workspace/csv_export.h"

namespace orbisk::workspace {
namespace {

// Every request uses this as now, and the clients file name expects the date 2026-05-01 from it.
constexpr std::int64_t MAY_1_2026 = 1777638896789;

// A cell with a comma, quote, line feed or carriage return is quoted, and inner quotes are
// doubled. A leading =, +, -, @, tab or carriage return gets an apostrophe first, then quoting
// applies if needed, as with \rx. An = later in the text, as in a=b, changes nothing.
TEST(CsvExport, CellQuoting) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"plain", "plain"},
      {"a, b", "\"a, b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"carriage\rreturn", "\"carriage\rreturn\""},
      {"", ""},
      // Cells a spreadsheet would run as formulas keep their text behind an apostrophe.
      {"=1+1", "'=1+1"},
      {"+90 555", "'+90 555"},
      {"-2", "'-2"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tcmd", "'\tcmd"},
      {"\rx", "\"'\rx\""},
      {"=HYPERLINK(\"a\", \"b\")", "\"'=HYPERLINK(\"\"a\"\", \"\"b\"\")\""},
      {"a=b", "a=b"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(csvCell(in), out) << in;
}

class CsvPractice : public ::testing::Test {
 protected:
  // Ada has every field, zero coordinates included. bob 10 has a latitude but a null longitude,
  // and Bob 9 has no coordinate, time zone or contact fields.
  Json clients = Json::parse(R"([
    {"id": "a", "name": "Ada", "status": "active", "birth_date": "1990-01-02", "birth_time": "03:04:00",
     "birth_place": "Paris, France", "latitude": 0, "longitude": 0, "timezone": "Europe/Paris",
     "email": "ada@example.com", "phone": null, "referral_source": "Friend", "created_at": "2026-01-05 23:59:59.5"},
    {"id": "b", "name": "bob 10", "status": "passive", "birth_date": "1985-06-07", "birth_time": "12:00:00",
     "birth_place": "Rome", "latitude": 41.9, "longitude": null, "created_at": "2026-02-01 00:00:00"},
    {"id": "c", "name": "Bob 9", "status": "active", "birth_date": "2000-12-31", "birth_time": "00:00:00",
     "birth_place": "Oslo", "created_at": "2026-03-01 00:00:00"}
  ])");
  // Ada's sessions are listed newest first, and one of them draws on package p with an empty
  // currency.
  Json sessions = Json::parse(R"([
    {"client_id": "a", "client_name": "Ada", "session_date": "2026-04-01", "fee": 1500, "currency": "$",
     "topic": "Saturn, again", "notes": "She said \"yes\"\nthen left", "next_session_focus": null, "package_id": null},
    {"client_id": "a", "client_name": "Ada", "session_date": "2026-03-01", "fee": 90, "currency": "€",
     "topic": "Moon", "notes": null, "package_id": null},
    {"client_id": "a", "client_name": "Ada", "session_date": "2026-02-01", "fee": 200, "currency": "",
     "topic": "Package", "package_id": "p"},
    {"client_id": "b", "client_name": "bob 10", "session_date": "2025-01-01", "fee": 0, "currency": "$",
     "topic": "free", "package_id": null}
  ])");
  Json packages = Json::parse(R"([{"client_id": "a", "price": 1000, "currency": "$"}])");

  // The fixed now makes the file name repeatable. Search and sort default to empty text and name.
  CsvFile build(const std::string& kind, const std::string& search = "", const std::string& sortKey = "name",
                bool descending = false) {
    CsvRequest r;
    r.kind = kind;
    r.searchText = search;
    r.sortKey = sortKey;
    r.descending = descending;
    r.nowMs = MAY_1_2026;
    return buildCsv({clients, sessions, packages}, r);
  }
  // Splits on line feeds and keeps the piece after the last one, so text without a closing line
  // break still gives its last row.
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      out.push_back(text.substr(start, end - start));
    out.push_back(text.substr(start));
    return out;
  }
};

// Four rows for three clients show the text has no closing line break. Ada's value is the $1500
// session plus the $1000 package = $2,500, and €90. Zero coordinates still print, a null longitude
// leaves the cell empty, seconds are dropped, and Added takes the date part even at 23:59:59.5.
TEST_F(CsvPractice, ClientsCellsAndValueText) {
  const CsvFile file = build("clients");
  EXPECT_EQ(file.fileName, "orbisk_clients_2026-05-01.csv");
  const auto rows = lines(file.text);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0],
            "Name Surname *,Status,Birth Date *,Birth Time (00:00) *,\"Birth Place (City, Country) *\",Coordinates,"
            "Time Zone,Email Address,Phone Number,How They Found You / Referral,Sessions,Total Value,Last Session,"
            "Added");
  // Sessions first in list order, then packages; a package session counts 0; grouping adds a comma.
  EXPECT_EQ(rows[1],
            "Ada,Active,1990-01-02,03:04,\"Paris, France\",\"0.0000, 0.0000\",Europe/Paris,ada@example.com,,"
            "Friend,3,\"$2,500 + €90\",2026-04-01,2026-01-05");
  EXPECT_EQ(rows[2], "Bob 9,Active,2000-12-31,00:00,Oslo,,,,,,0,,,2026-03-01");
  EXPECT_EQ(rows[3], "bob 10,Passive,1985-06-07,12:00,Rome,,,,,,1,$0,2025-01-01,2026-02-01");
  EXPECT_EQ(file.download(), "\xEF\xBB\xBF" + file.text);
  EXPECT_NE(file.text.substr(0, 3), "\xEF\xBB\xBF");
}

// The default key, name, sorts sessions by date. Fees print ungrouped, as $1500, an empty currency
// prints as $, and the quoted note's line feed splits it over two lines.
TEST_F(CsvPractice, SessionsCellsAndQuoting) {
  const auto rows = lines(build("sessions").text);
  ASSERT_EQ(rows.size(), 6u);  // header, four sessions, the note's own line break
  EXPECT_EQ(rows[0], "Date,Client,Topic,Fee,Next Focus,Notes");
  EXPECT_EQ(rows[1], "2025-01-01,bob 10,free,$0,,");  // default sort: date ascending
  EXPECT_EQ(rows[2], "2026-02-01,Ada,Package,$200,,");
  EXPECT_EQ(rows[4], "2026-04-01,Ada,\"Saturn, again\",$1500,,\"She said \"\"yes\"\"");
  EXPECT_EQ(rows[5], "then left\"");
}

// Names compare ignoring case, with digit runs read as numbers, so 9 comes before 10. bob 10's $0
// and Bob 9's empty value tie and keep client list order. Fees compare as plain numbers across
// currencies: 1500, 200, 90, 0. Search is trimmed, ignores case and matches status text too.
TEST_F(CsvPractice, SearchAndSortOrders) {
  sessions[0]["notes"] = "one line";  // a row per line below
  auto firstColumn = [&](const CsvFile& f) {
    std::vector<std::string> out;
    auto rows = lines(f.text);
    for (std::size_t i = 1; i < rows.size(); ++i) out.push_back(rows[i].substr(0, rows[i].find(',')));
    return out;
  };
  using V = std::vector<std::string>;
  struct Case {
    const char* kind;
    const char* search;
    const char* sortKey;
    bool descending;
    V expected;
  };
  const std::vector<Case> cases{
      {"clients", "", "name", false, V{"Ada", "Bob 9", "bob 10"}},  // numeric ordering of digit runs
      {"clients", "", "name", true, V{"bob 10", "Bob 9", "Ada"}},
      {"clients", "", "birthDate", false, V{"bob 10", "Ada", "Bob 9"}},
      {"clients", "", "sessions", true, V{"Ada", "bob 10", "Bob 9"}},
      {"clients", "", "value", false, V{"bob 10", "Bob 9", "Ada"}},  // equal values keep their order
      {"clients", "", "lastSession", true, V{"Ada", "bob 10", "Bob 9"}},
      {"clients", "", "status", false, V{"Ada", "Bob 9", "bob 10"}},
      {"clients", "  PARIS ", "name", false, V{"Ada"}},
      {"clients", "passive", "name", false, V{"bob 10"}},
      {"clients", "nobody", "name", false, V{}},
      {"sessions", "", "fee", true, V{"2026-04-01", "2026-02-01", "2026-03-01", "2025-01-01"}},
      {"sessions", "moon", "name", false, V{"2026-03-01"}},
      {"sessions", "", "client", false, V{"2026-04-01", "2026-03-01", "2026-02-01", "2025-01-01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.search + " " + c.sortKey);
    EXPECT_EQ(firstColumn(build(c.kind, c.search, c.sortKey, c.descending)), c.expected);
  }
  EXPECT_EQ(lines(build("clients", "nobody").text).size(), 1u);  // the header row alone
  // Only clients and sessions are accepted as kinds.
  EXPECT_THROW(build("packages"), std::invalid_argument);
}

}  // namespace
}  // namespace orbisk::workspace
