// The calendar, the dashboard's upcoming lists, the money figures and receipts through
// the commands the page calls, against a real database.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <tuple>

#include "api/app_test.h"
#include "api/prepared_files.h"
#include "store/database.h"
#include "store/test_cluster.h"

namespace orbisk::api {
namespace {

// The local date `days` from today, as the booking form's day.
std::string localDay(int days) {
  // The offset is added in whole days of 86400 seconds before converting to local time, so 0 is
  // today, 1 is tomorrow and -2 is two days ago, in the same YYYY-MM-DD form the commands store
  // and return.
  const std::time_t t = std::time(nullptr) + days * 86400;
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

// Each test gets a fresh App on the prepared "calendar" setup, a second direct connection for
// seeding rows and counting them, and one seeded client whose id is passed as clientId.
class CalendarCommands : public AppTest {
 protected:
  void SetUp() override {
    prepareApp("calendar");
    app = std::make_unique<App>(options);
    // The direct connection opens the same database URL as the App, so rows inserted here are the
    // ones the commands read, and rows the commands write can be counted here.
    direct = std::make_unique<store::Database>(store::DatabaseOptions{"", options.databaseUrl, ""});
    ASSERT_TRUE(direct->waitUntilOpened());
    // The phone mixes a plus, spaces, parentheses and a dash so the reminder test can check that
    // only its digits are kept.
    client = direct->query(
        "INSERT INTO clients (name, birth_date, birth_time, birth_place, phone) "
        "VALUES ('Ada Lovelace', '1990-04-05', '07:30', 'London', '+44 (20) 7946-0958') "
        "RETURNING id")[0]["id"];
  }
  // Both objects are released in reverse order of creation, and before the base TearDown runs.
  void TearDown() override {
    direct.reset();
    app.reset();
    AppTest::TearDown();
  }
  // call is used where a test reads the error part of a reply; result is used where the test
  // expects success and reads the payload.
  Json call(const char* name, const Json& args) { return AppTest::call(*app, name, args); }
  Json result(const char* name, const Json& args) { return AppTest::result(*app, name, args); }
  // Counts every session row written so far, whichever command wrote it.
  long long sessionCount() { return std::stoll(direct->query("SELECT COUNT(*) AS n FROM sessions")[0]["n"].dump()); }

  std::unique_ptr<App> app;
  std::unique_ptr<store::Database> direct;
  std::string client;
};

// Refused bookings write no row, and an accepted booking fills in defaults and accepts days in the
// past.
TEST_F(CalendarCommands, BookingIsCheckedAndWritesNothingWhenRefused) {
  struct Case {
    const char* what;
    Json args;
  };
  // Each case differs from a valid booking in one field: a missing client, a negative, non-numeric
  // or oversized fee, a time written with a dot, and month 13.
  const Case refused[] = {
      {"no client", {{"date", localDay(1)}}},
      {"fee below zero", {{"clientId", client}, {"date", localDay(1)}, {"fee", "-50"}}},
      {"fee not a number", {{"clientId", client}, {"date", localDay(1)}, {"fee", "12abc"}}},
      {"fee too large", {{"clientId", client}, {"date", localDay(1)}, {"fee", "99999999999"}}},
      {"time not HH:MM", {{"clientId", client}, {"date", localDay(1)}, {"time", "9.30"}}},
      {"not a date", {{"clientId", client}, {"date", "2026-13-01"}}},
  };
  // Each refusal must carry code bad_request and a non-empty message; the label is streamed so
  // that a failure names the input that got through.
  for (const auto& c : refused) {
    const Json r = call("bookAppointment", c.args);
    ASSERT_TRUE(r.contains("error")) << c.what;
    EXPECT_EQ(r["error"]["code"], "bad_request") << c.what;
    EXPECT_FALSE(r["error"]["message"].get<std::string>().empty()) << c.what;
  }
  // Zero rows after six refusals shows that each check runs before any insert.
  EXPECT_EQ(sessionCount(), 0);

  // Fee 0 stores 120, an empty topic the default, an empty time 12:00; the language picks
  // the refusal's language.
  const Json row = result("bookAppointment", {{"clientId", client}, {"date", localDay(0)}, {"fee", "0"}})["session"];
  EXPECT_EQ(row["fee"], 120);
  EXPECT_EQ(row["topic"], "Scheduled Session");
  EXPECT_EQ(row["appt_status"], "scheduled");
  // Only the first five characters are compared, since the stored time may carry seconds.
  EXPECT_EQ(row["session_time"].get<std::string>().substr(0, 5), "12:00");
  // This call has no client either, so it is refused too and adds no row to the final count.
  const Json tr = call("bookAppointment", {{"date", localDay(1)}, {"language", "tr"}});
  EXPECT_EQ(tr["error"]["message"], "Önce bir danışan seçin.");

  // A past day is booked too: an appointment logged after the fact, whatever day the page
  // says it is.
  for (const Json& today : {Json(), Json(localDay(0))}) {
    Json args = {{"clientId", client}, {"date", localDay(-2)}, {"time", "10:00"}, {"fee", "80"}};
    if (!today.is_null()) args["today"] = today;
    const Json past = result("bookAppointment", args)["session"];
    // Only the ten date characters are compared.
    EXPECT_EQ(past["session_date"].get<std::string>().substr(0, 10), localDay(-2));
    EXPECT_EQ(past["appt_status"], "scheduled");
  }
  // Three rows in all: the fee-0 booking and the two past bookings.
  EXPECT_EQ(sessionCount(), 3);
}

// The birthday rows carry their profection, whether the page asks for a few rows or all.
TEST_F(CalendarCommands, UpcomingBirthdaysCarryTheirProfectionInEveryPage) {
  // Born in a leap year, so every month and day of the coming days is a real birth date.
  const struct {
    const char* name;
    int inDays;
    bool place;
  } clients[] = {{"Bea Place", 3, true}, {"Cem Noplace", 4, false}, {"Dia Place", 5, true}};
  // Each birth date is 1988 followed by the month and day from localDay, so that "1988" plus
  // "-03-04" gives "1988-03-04". Each birthday then falls 3, 4 or 5 days ahead. Only the clients
  // marked place get coordinates and a time zone.
  for (const auto& c : clients)
    direct->query(
        c.place ? "INSERT INTO clients (name, birth_date, birth_time, birth_place, latitude, longitude, timezone) "
                  "VALUES ($1, $2, '08:30', 'Istanbul', 41.01, 28.97, 'Europe/Istanbul')"
                : "INSERT INTO clients (name, birth_date, birth_time, birth_place) VALUES ($1, $2, '08:30', 'Unknown')",
        Json::array({c.name, "1988" + localDay(c.inDays).substr(4)}));
  // The same query is asked twice: with a limit of 100 for every row, and with a limit of 2 for a
  // short page.
  const Json all = result("upcoming", {{"birthdayLimit", 100}});
  const Json firstTwo = result("upcoming", {{"birthdayLimit", 2}});
  // The check is at least three rather than exactly three, because the fixture's client may also
  // have a birthday in the window.
  ASSERT_GE(all["birthdays"].size(), 3u);
  // birthdayCount stays the full number even when the list is cut to two.
  EXPECT_EQ(firstTwo["birthdayCount"], all["birthdays"].size());
  ASSERT_EQ(firstTwo["birthdays"].size(), 2u);
  // The short page must equal the first two rows of the full list, so the limit truncates without
  // reordering.
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(firstTwo["birthdays"][i], all["birthdays"][i]) << i;
  // Rows are looked up by name, since their positions are not checked.
  for (const auto& c : clients) {
    const Json* row = nullptr;
    for (const Json& b : all["birthdays"])
      if (b["name"] == c.name) row = &b;
    ASSERT_NE(row, nullptr) << c.name;
    // A client without coordinates gets no profection, and prof is null.
    if (!c.place) {
      EXPECT_TRUE((*row)["prof"].is_null()) << c.name;
      continue;
    }
    ASSERT_TRUE((*row)["prof"].is_object()) << c.name;
    // The nested prof object must agree with the turningAge and profectionHouse fields of the same
    // row.
    EXPECT_EQ((*row)["prof"]["age"], (*row)["turningAge"]) << c.name;
    EXPECT_EQ((*row)["prof"]["house"], (*row)["profectionHouse"]) << c.name;
  }
}

TEST_F(CalendarCommands, UpcomingConfirmNoShowAndTheCalendar) {
  const std::string tomorrow = localDay(1);
  // This booking sets every optional field, including a euro currency, so the upcoming row and the
  // reminder can be checked against known values.
  const std::string a = result("bookAppointment", {{"clientId", client},
                                                   {"date", tomorrow},
                                                   {"time", "09:30"},
                                                   {"topic", "Saturn return"},
                                                   {"fee", "150"},
                                                   {"currency", "€"}})["session"]["id"];
  const std::string b = result("bookAppointment", {{"clientId", client}, {"date", localDay(3)}})["session"]["id"];
  // With no limits both bookings are listed, and the one for tomorrow comes first.
  Json upcoming = result("upcoming", Json::object())["appointments"];
  ASSERT_EQ(upcoming.size(), 2u);
  EXPECT_EQ(upcoming[0]["id"], a);
  EXPECT_EQ(upcoming[0]["time"], "09:30");
  EXPECT_EQ(upcoming[0]["clientName"], "Ada Lovelace");
  // The lists come as long as the page asks for, with their full counts.
  const Json first = result("upcoming", {{"appointmentLimit", 1}});
  ASSERT_EQ(first["appointments"].size(), 1u);
  EXPECT_EQ(first["appointments"][0], upcoming[0]);
  EXPECT_EQ(first["appointmentCount"], 2);
  // A zero limit and a non-numeric limit are both refused.
  for (const Json& bad : {Json{{"birthdayLimit", 0}}, Json{{"appointmentLimit", "ten"}}})
    EXPECT_EQ(call("upcoming", bad)["error"]["code"], "bad_request") << bad.dump();

  EXPECT_EQ(result("setAppointmentStatus", {{"id", a}, {"status", "confirmed"}})["updated"], true);
  EXPECT_EQ(result("setAppointmentStatus", {{"id", b}, {"status", "no_show"}})["updated"], true);
  // A no-show is final; any other state is refused.
  EXPECT_EQ(result("setAppointmentStatus", {{"id", b}, {"status", "confirmed"}})["updated"], false);
  // A status outside the accepted set is refused as bad_request, even one that carries quotes and
  // SQL text.
  EXPECT_EQ(call("setAppointmentStatus", {{"id", a}, {"status", "done'; DROP TABLE sessions; --"}})["error"]["code"],
            "bad_request");
  // The no-show drops out of the upcoming list, which leaves only the confirmed booking.
  upcoming = result("upcoming", Json::object())["appointments"];
  ASSERT_EQ(upcoming.size(), 1u);
  EXPECT_EQ(upcoming[0]["status"], "confirmed");

  // Year and month are cut from tomorrow's date, so "2026-03-02" gives 2026 and 3.
  const int year = std::stoi(tomorrow.substr(0, 4)), month = std::stoi(tomorrow.substr(5, 2));
  const Json cal = result("calendarMonth", {{"year", year}, {"month", month}});
  // days is indexed from zero by day of month, so day 2 sits at index 1; the 1 there counts the
  // booking made for tomorrow.
  EXPECT_EQ(cal["days"][std::stoi(tomorrow.substr(8, 2)) - 1], 1);
  EXPECT_EQ(cal["today"], localDay(0));
  // firstWeekday runs from 0 for Sunday to 6 for Saturday, as these two months show.
  EXPECT_EQ(result("calendarMonth", {{"year", 2026}, {"month", 11}})["firstWeekday"], 0);  // 1 Nov 2026: Sunday
  EXPECT_EQ(result("calendarMonth", {{"year", 2026}, {"month", 8}})["firstWeekday"], 6);   // 1 Aug 2026: Saturday
  // daySessions returns the row with client_name joined from the clients table.
  const Json day = result("daySessions", {{"date", tomorrow}})["sessions"];
  ASSERT_EQ(day.size(), 1u);
  EXPECT_EQ(day[0]["client_name"], "Ada Lovelace");
  EXPECT_EQ(day[0]["topic"], "Saturn return");

  // The reminder: the phone's digits only, in order; the message with the day and time.
  const std::string url = result("appointmentReminder", {{"id", a}, {"language", "en"}})["url"];
  // Everything before the query string must be the wa.me base followed by the phone's digits
  // alone.
  EXPECT_EQ(url.substr(0, url.find('?')), "https://wa.me/442079460958");
  // The message is percent-encoded: %20 is a space, %3A a colon, and the em dash appears as its
  // three UTF-8 bytes, so 09:30 appears as 09%3A30.
  EXPECT_NE(url.find("at%2009%3A30.%20Looking%20forward%20to%20it!%20%E2%80%94%20Your%20Astrologer"), std::string::npos)
      << url;
  // A phone with no digits makes the reminder fail with a readable message.
  direct->query("UPDATE clients SET phone = 'none' WHERE id = $1", Json::array({client}));
  EXPECT_EQ(call("appointmentReminder", {{"id", a}})["error"]["message"], "No phone number on file");

  // The name search ignores case: the uppercase fragment finds the seeded client, and a fragment
  // that appears in no name finds nothing.
  const Json found = result("findClientsByName", {{"text", "LOVE"}})["clients"];
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(result("findClientsByName", {{"text", "zz"}})["clients"].size(), 0u);
}

TEST_F(CalendarCommands, RevenueFiguresPerCurrency) {
  // Dates are built in the current year: sessions on January 15 and March 10, and a package on
  // March 2.
  const std::string year = localDay(0).substr(0, 4);
  // Through the commands: the practice in memory has each write before the write answers.
  for (const auto& [date, fee, currency] : {std::tuple{"-01-15", "120", "$"}, std::tuple{"-03-10", "90", "€"}})
    result("logSession",
           {{"clientId", client}, {"session_date", year + date}, {"topic", "T"}, {"fee", fee}, {"currency", currency}});
  // The package adds 1000 dollars in March.
  result("sellPackage", {{"clientId", client},
                         {"name", "Pack"},
                         {"sessions", "3"},
                         {"price", "1000"},
                         {"currency", "$"},
                         {"purchased_at", year + "-03-02"}});
  const Json r = result("revenueAnalytics", {{"language", "en"}, {"targetAmount", "5000"}, {"targetCurrency", "$"}});
  EXPECT_EQ(r["series"]["currencies"], (Json{"€", "$"}));  // the newest session's currency first
  // Index 2 is March: the 90-euro session plus the 1000-dollar package give 1090, so this total
  // adds amounts across currencies.
  EXPECT_EQ(r["series"]["data"][2]["total"], 1090);
  ASSERT_EQ(r["totals"].size(), 2u);
  // The dollar total is 120 plus 1000, written with its symbol and a thousands comma.
  EXPECT_EQ(r["totals"][1]["text"], "$1,120");
  EXPECT_NE(r["chartSvg"].get<std::string>().find("<svg"), std::string::npos);
  // The target given as the string "5000" comes back as the number 5000.
  EXPECT_EQ(r["health"]["target"], 5000);
}

TEST_F(CalendarCommands, ReceiptsForSessionsAndPackages) {
  // Inserted directly, with an empty topic and a fixed date.
  const std::string session = direct->query(
      "INSERT INTO sessions (client_id, session_date, topic, fee, currency) VALUES ($1, '2026-03-10', '', 100, '$') "
      "RETURNING id",
      Json::array({client}))[0]["id"];
  // Inclusive VAT at 20, a tax number padded with spaces, and a two-line address.
  const Json tax = {{"enabled", true},
                    {"mode", "inclusive"},
                    {"components", {{{"label", "VAT"}, {"rate", 20}}}},
                    {"taxNumber", "  GB123 "},
                    {"businessAddress", "1 Road\nTown"}};
  const Json r = result(
      "issueReceipt",
      {{"kind", "session"}, {"id", session}, {"language", "en"}, {"taxConfig", tax}, {"businessName", " Stella "}});
  // The expected number is R-, then today's date with both dashes erased, then a dash and the
  // first four characters of the session id. The dash at index 7 is erased first so that index 4
  // still points at the other one, and "2026-03-10" becomes "20260310".
  const std::string number = "R-" + [] {
    std::string d = localDay(0);
    d.erase(7, 1);
    d.erase(4, 1);
    return d;
  }() + "-" + session.substr(0, 4);
  // In the file name the dashes at index 1 and index 10 become underscores, and the client's name
  // follows with its space as an underscore.
  EXPECT_EQ(r["fileName"],
            "Receipt_" + std::string(number).replace(1, 1, "_").replace(10, 1, "_") + "_Ada_Lovelace.pdf");
  // The PDF is not inside the reply; it is taken from the prepared files by fileId.
  const auto file = takePreparedFile(r["fileId"]);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->bytes.substr(0, 4), "%PDF");
  EXPECT_EQ(file->contentType, "application/pdf");

  // An unknown kind gives bad_request, while a valid kind whose id matches no package gives
  // not_found.
  EXPECT_EQ(call("issueReceipt", {{"kind", "invoice"}, {"id", session}})["error"]["code"], "bad_request");
  EXPECT_EQ(call("issueReceipt", {{"kind", "package"}, {"id", session}})["error"]["code"], "not_found");

  // Twenty address lines at most, said in the user's language; a trailing line break
  // starts no line.
  std::string lines;
  // Exactly twenty lines, each ending in a line break, are accepted.
  for (int i = 0; i < 20; ++i) lines += "Line " + std::to_string(i) + "\n";
  Json config = tax;
  config["businessAddress"] = lines;
  EXPECT_TRUE(call("issueReceipt", {{"kind", "session"}, {"id", session}, {"taxConfig", config}}).contains("result"));
  // Two refusals: a twenty-first line, and a hundred thousand line breaks between two characters,
  // each answered in the language requested.
  for (const auto& [address, language, message] :
       {std::tuple{lines + "Line 20", "en", "The business address may have at most 20 lines."},
        std::tuple{"x" + std::string(100'000, '\n') + "y", "de",
                   "Die Geschäftsadresse darf höchstens 20 Zeilen haben."}}) {
    config["businessAddress"] = address;
    // value with a JSON pointer yields null when there is no error, so a success fails the
    // comparison instead of throwing.
    EXPECT_EQ(
        call("issueReceipt", {{"kind", "session"}, {"id", session}, {"taxConfig", config}, {"language", language}})
            .value("/error"_json_pointer, Json()),
        Json({{"code", "bad_request"}, {"message", message}}));
  }
}

}  // namespace
}  // namespace orbisk::api
