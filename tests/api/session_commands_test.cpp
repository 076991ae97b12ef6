// Sessions and prepaid packages through the commands the page calls, against a real
// database: the draw-down, the live used counts, deletion, the stored model texts and
// what the dashboard's revenue figure makes of them.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "api/app_test.h"
#include "store/database.h"
#include "store/log_capture.h"
#include "store/test_cluster.h"

namespace orbisk::api {
namespace {

// Revenue counts the current local year, so the fixture's dates are in it.
std::string thisYear(const char* monthDay) {
  // The local clock is read, not UTC, so a test run on New Year's Eve gets the same year the
  // revenue figure counts. tm_year counts from 1900, so a tm_year of 125 with "04-01" gives
  // "2025-04-01".
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return std::to_string(tm.tm_year + 1900) + "-" + monthDay;
}

// Each test gets an App and a second connection to the same database. The second connection seeds
// and reads rows without going through the commands. client holds the id of one seeded client, and
// every helper below uses it.
class SessionCommands : public AppTest {
 protected:
  void SetUp() override {
    // Must come first: the App and the direct connection are both built from the options it
    // prepares.
    prepareApp("sessions");
    app = std::make_unique<App>(options);
    // A separate connection to the database the App uses. Rows can be inserted or checked here
    // while the commands under test see the same data.
    direct = std::make_unique<store::Database>(store::DatabaseOptions{"", options.databaseUrl, ""});
    // A fatal failure here skips the test body, so no test runs its queries against a connection
    // that never opened.
    ASSERT_TRUE(direct->waitUntilOpened());
    // RETURNING id yields the new client's id. It is kept as text and sent as clientId to every
    // command below.
    client = direct->query(
        "INSERT INTO clients (name, birth_date, birth_time, birth_place) "
        "VALUES ('Ada', '1990-04-05', '07:30', 'London') RETURNING id")[0]["id"];
  }
  // The direct connection closes first and the App second; the base teardown runs last, after both
  // are gone.
  void TearDown() override {
    direct.reset();
    app.reset();
    AppTest::TearDown();
  }

  // call returns the whole reply, which carries either an error or a result. It is used where a
  // refusal is expected.
  Json call(const char* name, const Json& args) { return AppTest::call(*app, name, args); }
  // Used where the command is expected to succeed; only the result part is handed back.
  Json result(const char* name, const Json& args) { return AppTest::result(*app, name, args); }

  // Every field goes as a string, as the page's form sends it. The returned package id lets later
  // checks match sessions and deletes to this sale. The 300 default is the price the first test's
  // revenue figures are built on.
  std::string sell(int sessions, const std::string& purchased, const std::string& price = "300") {
    return result("sellPackage", {{"clientId", client},
                                  {"name", "Pack"},
                                  {"sessions", std::to_string(sessions)},
                                  {"price", price},
                                  {"currency", "$"},
                                  {"purchased_at", purchased}})["package"]["id"];
  }
  // Logs a session and returns its package_id (null for pay-as-you-go).
  Json log(const std::string& fee = "100", const std::string& date = thisYear("04-01")) {
    // The default date falls in the current year, so the fee lands in the annual revenue unless
    // the session is drawn from a package.
    const Json s = result("logSession", {{"clientId", client},
                                         {"session_date", date},
                                         {"topic", "Saturn"},
                                         {"notes", "notes"},
                                         {"fee", fee},
                                         {"currency", "$"}})["session"];
    // A string id when logSession drew the session from a package, and null when none had a
    // session left.
    return s["package_id"];
  }
  // Each card carries the computed used, remaining, complete and progressPercent fields that the
  // tests read.
  Json packages() { return result("loadClientPackages", {{"clientId", client}})["packages"]; }
  // The table name is pasted into the statement; only the fixed literals in these tests are
  // passed.
  Json count(const char* table) { return direct->query(std::string("SELECT COUNT(*) AS n FROM ") + table)[0]["n"]; }
  // A formatted string with the currency in front, for example "$300".
  std::string revenue() { return result("loadWorkspaceData", Json::object())["stats"]["annualRevenue"]; }
  // Inserts session rows straight into the table, bypassing logSession. This lets a package be
  // given more used sessions than it sold. No fee is given, and each row is dated January 15 of
  // the current year.
  void linkSessions(const std::string& packageId, int n) {
    for (int i = 0; i < n; ++i)
      direct->query("INSERT INTO sessions (client_id, session_date, package_id) VALUES ($1, $2, $3)",
                    Json::array({client, thisYear("01-15"), packageId}));
  }

  std::unique_ptr<App> app;
  std::unique_ptr<store::Database> direct;
  std::string client;
};

// A price of 300 with two linked sessions and one logged session gives 3 used of 3. Only the price
// counts, so revenue is $300. The fourth session finds no package, so its 100 fee adds to reach
// $400.
TEST_F(SessionCommands, ThreeSessionPackageWithTwoUsedTakesOneMore) {
  const std::string pack = sell(3, thisYear("02-01"));
  linkSessions(pack, 2);
  EXPECT_EQ(packages()[0]["remaining"], 1);

  // The only package has one session left, so the logged session is drawn from it.
  EXPECT_EQ(log("100"), pack);
  Json card = packages()[0];
  EXPECT_EQ(card["remaining"], 0);
  EXPECT_EQ(card["used"], 3);
  EXPECT_EQ(card["complete"], true);
  // 3 used of 3 sold is 100.0, a floating value.
  EXPECT_EQ(card["progressPercent"], 100.0);
  EXPECT_EQ(revenue(), "$300") << "a package session adds nothing beyond the price";

  EXPECT_EQ(log("100"), nullptr) << "a complete package takes no more sessions";
  EXPECT_EQ(revenue(), "$400");
}

// The March package is sold before the February one. The draw follows purchased_at, not sale
// order: February's single session goes first, then March's two. 1 + 2 = 3 sessions are drawn, and
// the fourth is pay-as-you-go.
TEST_F(SessionCommands, EarlierPurchaseIsDrawnFirstWhateverTheSaleOrder) {
  const std::string march = sell(2, thisYear("03-01"));  // sold first
  const std::string february = sell(1, thisYear("02-01"));
  EXPECT_EQ(log(), february);
  EXPECT_EQ(log(), march);
  EXPECT_EQ(log(), march);
  EXPECT_EQ(log(), nullptr);
  const Json cards = packages();
  // Cards are ordered by purchase date, so February's package is first even though it was sold
  // second.
  EXPECT_EQ(cards[0]["id"], february) << "cards in purchase order";
  EXPECT_EQ(cards[1]["used"], 2);
}

// 7 linked sessions against 5 sold: used reports the true count of 7. remaining stops at 0 rather
// than -2, and progress stops at 100 rather than 140.
TEST_F(SessionCommands, MoreLinkedSessionsThanSoldShowNothingLeft) {
  const std::string pack = sell(5, thisYear("01-01"));
  linkSessions(pack, 7);
  const Json card = packages()[0];
  EXPECT_EQ(card["used"], 7);
  EXPECT_EQ(card["remaining"], 0);
  EXPECT_EQ(card["progressPercent"], 100.0);
  // A package with no sessions left is never drawn, even when it is over-full.
  EXPECT_EQ(log(), nullptr);
}

TEST_F(SessionCommands, SellStoresPriceZeroWhenEmptyAndRefusesInvalidFormsSayingWhy) {
  // An empty price is not refused; it is stored as the number 0.
  const std::string id = sell(3, thisYear("01-01"), "");
  EXPECT_EQ(packages()[0]["price"], 0);
  EXPECT_EQ(packages()[0]["id"], id);

  const std::string noName = "Enter a name for the package.";
  const std::string badSessions = "The number of sessions must be a whole number from 1 to 2,147,483,647.";
  const std::string badPrice = "The price must be a whole number from 0 to 2,147,483,647.";
  // The cases cover a blank name and a zero, empty, word or too-large session count. 99999999999
  // and 2147483648 both exceed the range. Of the prices, -2147483648 still fits a 32-bit int but
  // is below zero.
  const std::pair<Json, std::string> refused[] = {
      {{{"name", "   "}, {"sessions", "3"}}, noName},
      {{{"name", "Pack"}, {"sessions", "0"}}, badSessions},
      {{{"name", "Pack"}, {"sessions", ""}}, badSessions},
      {{{"name", "Pack"}, {"sessions", "three"}}, badSessions},
      {{{"name", "Pack"}, {"sessions", "99999999999"}}, badSessions},
      {{{"name", "Pack"}, {"sessions", "3"}, {"price", "-50"}}, badPrice},
      {{{"name", "Pack"}, {"sessions", "3"}, {"price", "-2147483648"}}, badPrice},
      {{{"name", "Pack"}, {"sessions", "3"}, {"price", "abc"}}, badPrice},
      {{{"name", "Pack"}, {"sessions", "3"}, {"price", "2147483648"}}, badPrice},
  };
  // The pair is copied on each pass, so update adds clientId and purchased_at to the copy and
  // leaves the table unchanged.
  for (auto [form, message] : refused) {
    form.update({{"clientId", client}, {"purchased_at", thisYear("01-01")}});
    EXPECT_EQ(call("sellPackage", form)["error"], Json({{"code", "bad_request"}, {"message", message}})) << form.dump();
  }
  // Still only the first sale, so none of the refused forms wrote a row.
  EXPECT_EQ(packages().size(), 1u);
  // In the user's language.
  const Json russian = call("sellPackage", {{"clientId", client},
                                            {"name", "Pack"},
                                            {"sessions", "3"},
                                            {"price", "-1"},
                                            {"purchased_at", thisYear("01-01")},
                                            {"language", "ru"}});
  // The message follows the language argument; in this text the thousands are grouped with
  // no-break spaces.
  EXPECT_EQ(russian["error"]["message"], "Цена должна быть целым числом от 0 до 2\u00a0147\u00a0483\u00a0647.");
  // The largest price the column holds is sold.
  EXPECT_EQ(result("sellPackage", {{"clientId", client},
                                   {"name", "Gold"},
                                   {"sessions", "1"},
                                   {"price", "2147483647"},
                                   {"purchased_at", thisYear("01-01")}})["package"]["price"],
            2147483647);
  // Removed directly so the large-price row does not stay among the client's packages.
  direct->query("DELETE FROM packages WHERE name = 'Gold'");

  // The name is stored trimmed; a decimal session count reads as its whole part.
  const Json p = result("sellPackage", {{"clientId", client},
                                        {"name", "  Yearly (12) "},
                                        {"sessions", "12.5"},
                                        {"price", "1200"},
                                        {"purchased_at", thisYear("01-02")}})["package"];
  // Leading and trailing spaces are cut, and the inner text, parentheses included, is kept as
  // typed.
  EXPECT_EQ(p["name"], "Yearly (12)");
  // "12.5" becomes 12; the fraction is dropped, not rounded.
  EXPECT_EQ(p["total_sessions"], 12);
  // No currency was sent in this form, yet "$" comes back.
  EXPECT_EQ(p["currency"], "$");
}

TEST_F(SessionCommands, DeletingThePackageKeepsItsSessionsAndTheirFeesCountAgain) {
  // Price 500 with fees 100 and 120. While the package exists, only its price counts ($500). After
  // the delete, the sessions stay with no package, and 100 + 120 gives $220.
  const std::string pack = sell(3, thisYear("02-01"), "500");
  log("100");
  log("120");
  EXPECT_EQ(revenue(), "$500");

  // The sessions are not deleted with the package.
  result("deletePackage", {{"id", pack}});
  EXPECT_TRUE(packages().empty());
  // Ordering by fee fixes which row is checked first.
  const Json rows = direct->query("SELECT package_id, fee FROM sessions ORDER BY fee");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["package_id"], nullptr);
  EXPECT_EQ(rows[1]["package_id"], nullptr);
  EXPECT_EQ(revenue(), "$220") << "the fees count; the deleted package's price no longer does";
}

// Two sold and two logged completes the package. Deleting one linked session drops used to 1, so
// the package takes sessions again.
TEST_F(SessionCommands, DeletingALinkedSessionFreesOneSessionOfItsPackage) {
  const std::string pack = sell(2, thisYear("02-01"));
  log();
  log();
  EXPECT_EQ(packages()[0]["complete"], true);
  // Both sessions belong to the package, so any one row serves.
  const std::string linked = direct->query("SELECT id FROM sessions LIMIT 1")[0]["id"];
  result("deleteSession", {{"id", linked}});
  EXPECT_EQ(packages()[0]["remaining"], 1);
  EXPECT_EQ(log(), pack);
}

TEST_F(SessionCommands, FeeIsReadAsAWholeNumberAndRequired) {
  // "12.9" is stored as 12: the whole part, not rounded.
  log("12.9");
  EXPECT_EQ(direct->query("SELECT fee FROM sessions")[0]["fee"], 12);

  // The form is rebuilt on each pass, so exactly one required field is missing each time.
  for (const char* missing : {"session_date", "topic", "fee"}) {
    Json form = {{"clientId", client}, {"session_date", thisYear("04-01")}, {"topic", "T"}, {"fee", "90"}};
    form.erase(missing);
    EXPECT_EQ(call("logSession", form)["error"]["code"], "missing_fields") << missing;
  }
  // A fee below zero or outside the column's range is refused saying the range, not
  // stored (a negative fee would lower the revenue and print a negative receipt).
  const std::string range = "The fee must be a whole number from 0 to 2,147,483,647.";
  // Too large, one past the maximum, below the minimum, and plain negatives. " -0012" shows that a
  // leading space and zeros still leave the value negative, and it is refused.
  for (const char* fee : {"99999999999", "2147483648", "-2147483649", "-50", "-1", " -0012"})
    EXPECT_EQ(call("logSession",
                   {{"clientId", client}, {"session_date", thisYear("04-01")}, {"topic", "T"}, {"fee", fee}})["error"],
              Json({{"code", "bad_request"}, {"message", range}}))
        << fee;
  // A fee that is not a number counts 0, as its field's text would.
  log("abc");
  // created_at descending picks the row just logged.
  EXPECT_EQ(direct->query("SELECT fee FROM sessions ORDER BY created_at DESC LIMIT 1")[0]["fee"], 0);
  // Only "12.9" and "abc" made rows; none of the refused fees wrote one.
  EXPECT_EQ(direct->query("SELECT COUNT(*) AS n FROM sessions")[0]["n"], 2);
  // Both ends of the allowed range are stored as they are; "-0" is zero.
  for (const char* fee : {"0", "-0", "2147483647"}) {
    // "-0" passes the range check.
    log(fee);
    // std::stoll parses the literal, so "-0" is compared with 0 and the upper end with 2147483647.
    EXPECT_EQ(direct->query("SELECT fee FROM sessions ORDER BY created_at DESC LIMIT 1")[0]["fee"], std::stoll(fee));
  }
}

TEST_F(SessionCommands, ModelTextsGoOnlyIntoTheirOwnColumn) {
  // The logged session has notes "notes", which lets its texts show in the history later.
  log();
  const std::string id = direct->query("SELECT id FROM sessions")[0]["id"];
  // Each text starts with "# ", so the history later reads it as a heading block.
  for (const char* kind : {"summary", "suggestions", "comments"})
    result("storeSessionAiText", {{"id", id}, {"kind", kind}, {"text", std::string("# ") + kind}});
  // notes is read too, to show that the three writes left it untouched.
  Json row = direct->query("SELECT summary, suggestions, comments, notes FROM sessions")[0];
  EXPECT_EQ(row, Json({{"summary", "# summary"},
                       {"suggestions", "# suggestions"},
                       {"comments", "# comments"},
                       {"notes", "notes"}}));

  // Any other kind is refused before a statement is built.
  for (const char* kind : {"notes", "summary = 'x', notes", "SUMMARY", ""}) {
    // The kinds are another real column, text carrying a statement fragment, the right name in the
    // wrong case, and empty. Both store and clear refuse each one.
    EXPECT_EQ(call("storeSessionAiText", {{"id", id}, {"kind", kind}, {"text", "x"}})["error"]["code"], "bad_request")
        << kind;
    EXPECT_EQ(call("clearSessionAiText", {{"id", id}, {"kind", kind}})["error"]["code"], "bad_request") << kind;
  }

  // The three texts come in summary, suggestions, comments order, so index 1 is suggestions. Its
  // "# suggestions" is parsed into a heading block.
  const Json history = result("sessionHistory", {{"clientId", client}})["sessions"][0];
  ASSERT_EQ(history["modelTexts"].size(), 3u);
  EXPECT_EQ(history["modelTexts"][1]["kind"], "suggestions");
  EXPECT_EQ(history["modelTexts"][1]["blocks"][0]["type"], "heading");

  // Clearing sets only the named column to null; the other texts and the notes stay.
  result("clearSessionAiText", {{"id", id}, {"kind", "suggestions"}});
  row = direct->query("SELECT summary, suggestions, comments, notes FROM sessions")[0];
  EXPECT_EQ(row["suggestions"], nullptr);
  EXPECT_EQ(row["summary"], "# summary");
  EXPECT_EQ(row["notes"], "notes");
}

TEST_F(SessionCommands, HistoryHidesModelTextsOfSessionsWithoutNotes) {
  // Only restored or imported data holds texts without notes.
  direct->query("INSERT INTO sessions (client_id, session_date, notes, summary) VALUES ($1, $2, '', 'kept')",
                Json::array({client, thisYear("05-01")}));
  direct->query("INSERT INTO sessions (client_id, session_date, notes, summary) VALUES ($1, $2, 'n', 'shown')",
                Json::array({client, thisYear("06-01")}));
  // Both sessions come back, even the one whose texts are hidden.
  const Json sessions = result("sessionHistory", {{"clientId", client}})["sessions"];
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0]["session_date"], thisYear("06-01")) << "newest first";
  EXPECT_EQ(sessions[0]["showModelTexts"], true);
  EXPECT_EQ(sessions[0]["modelTexts"].size(), 1u);
  // Its summary "kept" stays in the row, but the history shows no texts for it because its notes
  // are empty.
  EXPECT_EQ(sessions[1]["showModelTexts"], false);
  EXPECT_TRUE(sessions[1]["modelTexts"].empty());
}

// Every command that takes a date, with dates that start well and go on.
TEST_F(SessionCommands, DatesWithATailAreRefusedBeforeAnyStatement) {
  // Collects what is logged during the test, so the end can check that no statement reached the
  // database and failed.
  testing::LogCapture log;
  // Tails of 50,000 and 200,000 characters also check that no reply echoes the value back.
  const std::string longTail = "2026-01-10" + std::string(50'000, 'x');
  const std::string longSpaceTail = "2026-01-10 " + std::string(200'000, 'Q');
  // Besides the tails, the cases cover a day that does not exist, an unpadded month, year 0000,
  // and a space before or after.
  const std::vector<std::string> dates{"2026-01-10 BC", "2026-01-10 +14", "2026-01-10 allballs", "2026-01-10T00:00",
                                       "2026-01-10 ",   " 2026-01-10",    "1990-02-31",          "2026-1-10",
                                       "0000-01-01",    longTail,         longSpaceTail};
  for (const std::string& date : dates) {
    // Only 30 characters are traced, so the long tails do not flood the output.
    SCOPED_TRACE(date.substr(0, 30));
    const Json logged =
        call("logSession", {{"clientId", client}, {"session_date", date}, {"topic", "T"}, {"fee", "1"}});
    // A reply with no error gives "" and fails the comparison, instead of throwing on a missing
    // key.
    EXPECT_EQ(logged.value("/error/code"_json_pointer, ""), "bad_request");
    const Json sold =
        call("sellPackage",
             {{"clientId", client}, {"name", "Pack"}, {"sessions", "3"}, {"purchased_at", date}, {"language", "de"}});
    EXPECT_EQ(sold.value("/error/code"_json_pointer, ""), "bad_request");
    // Booking also takes the date under its own key, date.
    const Json booked = call("bookAppointment", {{"clientId", client}, {"date", date}, {"today", "2026-01-01"}});
    EXPECT_EQ(booked.value("/error/code"_json_pointer, ""), "bad_request");
    EXPECT_EQ(call("daySessions", {{"date", date}}).value("/error/code"_json_pointer, ""), "bad_request");
    const Json added = call("addClient", {{"name", "Bo"},
                                          {"birth_date", date},
                                          {"birth_time", "07:30"},
                                          {"birth_place", "Paris"},
                                          {"pick", {{"latitude", 48.85}, {"longitude", 2.35}}}});
    EXPECT_EQ(added.value("/error/code"_json_pointer, ""), "bad_request");
    // Each refusal stays under 400 bytes, so none of them carries the long date back.
    for (const Json& reply : {logged, sold, booked, added})
      EXPECT_LT(reply.dump().size(), 400u) << "the value came back: " << reply.dump().substr(0, 200);
  }
  // Nothing was written: no sessions or packages, and only the fixture's client.
  EXPECT_EQ(count("sessions"), 0);
  EXPECT_EQ(count("packages"), 0);
  EXPECT_EQ(count("clients"), 1);
  // No SQL error in the log shows each date was refused before a statement was sent.
  EXPECT_EQ(log.text().find("SQL query error"), std::string::npos) << log.text().substr(0, 500);

  // The forms' refusal, said in the user's language.
  EXPECT_EQ(call("sellPackage", {{"clientId", client},
                                 {"name", "Pack"},
                                 {"sessions", "3"},
                                 {"purchased_at", "2026-01-10 BC"},
                                 {"language", "tr"}})
                .value("/error/message"_json_pointer, ""),
            "Tarih, YYYY-AA-GG biçiminde gerçek bir takvim günü olmalı (örneğin 2026-01-10) ve arkasında başka bir "
            "şey olmamalıdır.");
  // The same dates without their tails are taken.
  EXPECT_TRUE(call("logSession", {{"clientId", client}, {"session_date", "2026-01-10"}, {"topic", "T"}, {"fee", "1"}})
                  .contains("result"));
  // Cast to text, the stored date reads back exactly as it was sent.
  EXPECT_EQ(direct->query("SELECT session_date::text AS d FROM sessions")[0]["d"], "2026-01-10");
}

// A client's name is held to 120 characters (the client form's own test has the cases); a
// package's to 200. Characters, not bytes.
TEST_F(SessionCommands, PackageNamesAreAtMostTwoHundredCharacters) {
  // Shadows the fixture's sell; it sends a name and a language and returns the raw reply.
  const auto sell = [&](const std::string& name, const char* language) {
    return call("sellPackage", {{"clientId", client},
                                {"name", name},
                                {"sessions", "3"},
                                {"purchased_at", "2026-01-10"},
                                {"language", language}});
  };
  // Each 🌙 is 4 bytes in UTF-8: 200 × 4 = 800 bytes.
  std::string moons;  // 200 characters, 800 bytes
  for (int i = 0; i < 200; ++i) moons += "🌙";
  // 201 ASCII characters, 201 characters in 801 bytes, and 16,000 characters. All three are over
  // 200 characters, so each is refused the same way.
  for (const std::string& name : {std::string(201, 'n'), moons + "x", std::string(16'000, 'w')}) {
    SCOPED_TRACE(name.size());
    EXPECT_EQ(sell(name, "en").value("/error"_json_pointer, Json()),
              Json({{"code", "bad_request"}, {"message", "The name is too long: at most 200 characters."}}));
  }
  EXPECT_EQ(sell(std::string(201, 'n'), "fr").value("/error/message"_json_pointer, ""),
            "Le nom est trop long : 200 caractères au maximum.");
  EXPECT_EQ(count("packages"), 0);
  // 200 moons are accepted though they take 800 bytes, so the limit counts characters.
  EXPECT_TRUE(sell(moons, "en").contains("result"));
  // A one-word client name of 16,000 characters, which once took a report a minute.
  EXPECT_EQ(call("addClient", {{"name", std::string(16'000, 'w')},
                               {"birth_date", "1990-04-05"},
                               {"birth_time", "07:30"},
                               {"birth_place", "Paris"}})
                .value("/error/message"_json_pointer, ""),
            "The name is too long: at most 120 characters.");
  // The long client name was refused; only the fixture's client exists.
  EXPECT_EQ(count("clients"), 1);
}

TEST_F(SessionCommands, AStoredModelAnswerIsAtMost256KB) {
  const std::string session = direct->query(
      "INSERT INTO sessions (client_id, session_date, topic, notes) VALUES ($1, '2026-01-10', 'T', 'n') RETURNING id",
      Json::array({client}))[0]["id"];
  const Json tooLong =
      call("storeSessionAiText", {{"id", session}, {"kind", "summary"}, {"text", std::string(256 * 1024 + 1, 's')}});
  EXPECT_EQ(
      tooLong.value("/error"_json_pointer, Json()),
      Json({{"code", "bad_request"}, {"message", "The model's answer is longer than 256 KB and was not stored."}}));
  // After the refusal the column is still null.
  EXPECT_TRUE(direct->query("SELECT summary FROM sessions")[0]["summary"].is_null());
  // Exactly 262,144 characters are stored.
  EXPECT_TRUE(call("storeSessionAiText", {{"id", session}, {"kind", "summary"}, {"text", std::string(256 * 1024, 's')}})
                  .contains("result"));
}

}  // namespace
}  // namespace orbisk::api
