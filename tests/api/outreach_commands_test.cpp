// The outreach commands against a real database: the panel built from the alert list and
// the practice, the three writes on an alert row, a dormant row closed for good (also
// after a restart), the notifications once per run and day, the composer's texts and the
// model draft split into subject and body and the talking points (against a local fake
// model service).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "ai/fake_model_server.h"
#include "api/app_test.h"
#include "chart/timezone.h"
#include "store/database.h"

namespace orbisk::api {
namespace {

using orbisk::testing::answerWithParts;
using orbisk::testing::FakeModelServer;

// Dates are relative to the wall clock, so the countdowns (3 and 40 days ahead) and the "200 days
// ago" line hold on whatever day the tests run.
std::string dayFromToday(int days) {
  const auto now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  return chart::dateText(now + days * 86'400'000LL);
}

class OutreachCommands : public AppTest {
 protected:
  // The environment variable is set before startApp, so the App built there sends its model
  // requests to the fake.
  void SetUp() override {
    prepareApp("outreach");
    ::setenv("ORBISK_GEMINI_URL", fake.url().c_str(), 1);
    startApp();
    direct = std::make_unique<store::Database>(store::DatabaseOptions{"", options.databaseUrl, ""});
    ASSERT_TRUE(direct->waitUntilOpened());
    // A passive client: the scan leaves it alone, so the alert rows are the test's own.
    client = direct->query(
        "INSERT INTO clients (name, birth_date, birth_time, birth_place, status, email, phone) "
        "VALUES ('Ada & \"Co\"', '1990-04-05', '07:30', 'London', 'passive', 'ada@example.com', "
        "'+44 20-7946 0018') RETURNING id")[0]["id"];
    // A session 200 days back, with a fee and a planned focus. It gives the panel's value line and
    // its follow-up row.
    direct->query(
        "INSERT INTO sessions (client_id, session_date, topic, fee, next_session_focus) "
        "VALUES ($1, $2, 'Career', 400, 'Revisit the Saturn question')",
        Json::array({client, dayFromToday(-200)}));
    // The refresh at opening first: its statements and these inserts would otherwise meet.
    ASSERT_TRUE(call("refreshAlerts").contains("result"));
    // One alert 3 days out (critical) and one 40 days out (low tier). The second refresh takes
    // them into the list.
    soon = insertAlert("Saturn Return", dayFromToday(3));
    later = insertAlert("Transit Mars □ Natal Sun", dayFromToday(40));
    ASSERT_TRUE(call("refreshAlerts").contains("result"));
  }
  void TearDown() override {
    direct.reset();
    app.reset();
    ::unsetenv("ORBISK_GEMINI_URL");
    AppTest::TearDown();
  }
  // The old App is destroyed before a new one is built, which stands in for a restart. What lives
  // only in the run, such as notifications already raised, starts over, and what is stored stays.
  void startApp() {
    app.reset();
    app = std::make_unique<App>(options);
  }
  std::string insertAlert(const std::string& name, const std::string& date) {
    return direct->query(
        "INSERT INTO transit_alerts (client_id, transit_name, target_date) VALUES ($1, $2, $3) "
        "RETURNING id",
        Json::array({client, name, date}))[0]["id"];
  }
  // Arguments default to an empty object, for commands that need none.
  Json call(const char* name, const Json& args = Json::object()) { return AppTest::call(*app, name, args); }
  // The keys of the client's rows in the panel, upcoming ones first.
  std::vector<std::string> panelKeys() {
    const Json reply = call("outreachPanel", {{"language", "en"}});
    EXPECT_TRUE(reply.contains("result")) << reply.dump();
    std::vector<std::string> keys;
    for (const Json& group : reply["result"]["groups"]) {
      // Groups of other clients are skipped, so the keys are only this client's.
      if (group["clientId"] != client) continue;
      for (const Json& row : group["ups"]) keys.push_back(row["key"]);
    }
    return keys;
  }

  FakeModelServer fake;
  std::unique_ptr<App> app;
  std::unique_ptr<store::Database> direct;
  std::string client, soon, later;
};

// The astrologer name passed here is the signature at the end of the WhatsApp text.
TEST_F(OutreachCommands, ThePanelGroupsTheClientsRowsWithTheirTexts) {
  const Json reply = call("outreachPanel", {{"language", "en"}, {"astrologerName", "Mira"}});
  ASSERT_TRUE(reply.contains("result")) << reply.dump();
  const Json& groups = reply["result"]["groups"];
  ASSERT_EQ(groups.size(), 1u);
  const Json& g = groups[0];
  EXPECT_EQ(g["name"], "Ada & \"Co\"");
  // The group's value line comes from the session fee. The dot tier is high because a row is three
  // days out.
  EXPECT_EQ(g["dotTier"], "high");
  EXPECT_EQ(g["valueText"], "Value ~$400");
  ASSERT_EQ(g["ups"].size(), 3u);  // the two transits, then the follow-up (a passive client is never dormant)
  const Json& first = g["ups"][0];
  EXPECT_EQ(first["key"], "transit-" + soon);
  EXPECT_EQ(first["countdown"], "🔥 3 Days Left (Critical Prep)");
  EXPECT_EQ(first["templateIndex"], 0);
  EXPECT_EQ(first["canEmail"], true);
  EXPECT_EQ(first["dateLine"].get<std::string>().rfind("Exact: ", 0), 0u);
  // The link is wa.me plus the phone's digits. The greeting and the name are percent-encoded,
  // ampersand and quotes included.
  EXPECT_EQ(first["whatsApp"].get<std::string>().rfind("https://wa.me/442079460018?text=Hi%20Ada%20%26%20%22Co%22", 0),
            0u);
  EXPECT_NE(first["whatsApp"].get<std::string>().find("%E2%80%94%20Mira"), std::string::npos);
  EXPECT_EQ(g["ups"][1]["tier"], "low");
  EXPECT_EQ(g["ups"][2]["kind"], "followup");
  EXPECT_EQ(g["ups"][2]["title"], "Planned follow-up: Revisit the Saturn question");
  // The follow-up's date line counts the days since the session it came from.
  EXPECT_EQ(g["ups"][2]["dateLine"], "planned 200 days ago");
}

// A large practice's panel comes in pages: together they are the whole list, in order.
TEST_F(OutreachCommands, ThePanelComesInPagesThatMakeTheWholeList) {
  // Four more passive clients, each with one alert ten days out. After the refresh there are five
  // groups.
  for (const char* name : {"Bea", "Cem", "Dora", "Emre"}) {
    const std::string id = direct->query(
        "INSERT INTO clients (name, birth_date, birth_time, birth_place, status) "
        "VALUES ($1, '1991-02-03', '10:00', 'Paris', 'passive') RETURNING id",
        Json::array({name}))[0]["id"];
    direct->query("INSERT INTO transit_alerts (client_id, transit_name, target_date) VALUES ($1, 'Saturn Return', $2)",
                  Json::array({id, dayFromToday(10)}));
  }
  ASSERT_TRUE(call("refreshAlerts").contains("result"));
  // total counts every group, whatever the page, so it stays 5 on every page.
  const Json whole = call("outreachPanel", {{"language", "en"}, {"limit", 1000}})["result"];
  ASSERT_EQ(whole["groups"].size(), 5u);
  EXPECT_EQ(whole["total"], 5);
  Json paged = Json::array();
  // Offsets 0, 2, 4 and 6 with limit 2 give pages of 2, 2, 1 and 0 groups. Joined together they
  // must equal the whole list in the same order.
  for (int offset = 0; offset < 7; offset += 2) {
    const Json page = call("outreachPanel", {{"language", "en"}, {"offset", offset}, {"limit", 2}})["result"];
    EXPECT_EQ(page["total"], 5) << offset;
    EXPECT_LE(page["groups"].size(), 2u) << offset;
    for (const Json& g : page["groups"]) paged.push_back(g);
  }
  EXPECT_EQ(paged, whole["groups"]);
  // A limit of 0, a negative offset and a limit of 5000 are refused, while the limit of 1000 above
  // is accepted.
  for (const Json& bad : {Json{{"limit", 0}}, Json{{"offset", -1}}, Json{{"limit", 5000}}})
    EXPECT_EQ(call("outreachPanel", bad)["error"]["code"], "bad_request") << bad.dump();
}

// The panel's rows are kept between pages; a change made by another program, a rescan
// and another language each give rows built again.
TEST_F(OutreachCommands, ThePanelFollowsChangesMadeElsewhere) {
  // Returns the first follow-up row as "title | dateLine", or "none" if there is no follow-up row.
  const auto followUp = [&](const char* language) {
    const Json reply = call("outreachPanel", {{"language", language}});
    for (const Json& g : reply["result"]["groups"])
      for (const Json& row : g["ups"])
        if (row["kind"] == "followup")
          return row["title"].get<std::string>() + " | " + row["dateLine"].get<std::string>();
    return std::string("none");
  };
  EXPECT_EQ(followUp("en"), "Planned follow-up: Revisit the Saturn question | planned 200 days ago");
  // A newer session with another planned focus. The follow-up must now come from it.
  direct->query(
      "INSERT INTO sessions (client_id, session_date, topic, fee, next_session_focus) "
      "VALUES ($1, $2, 'Health', 300, 'Check the Mars transit')",
      Json::array({client, dayFromToday(-90)}));
  // The change reaches this run as a notice from the database, a moment after it is made.
  std::string seen;
  // Polls up to 50 times, 100 ms apart, since the database's notice arrives some time after the
  // insert.
  for (int i = 0; i < 50 && (seen = followUp("en")).find("Mars") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(seen, "Planned follow-up: Check the Mars transit | planned 90 days ago");
  // Another language builds the rows again. The prefix is translated, and the planned focus stays
  // as written.
  EXPECT_EQ(followUp("tr").rfind("Planlanan takip: Check the Mars transit", 0), 0u) << followUp("tr");

  // A dismissal written directly, followed by a rescan, takes the row out of the panel.
  direct->query("UPDATE transit_alerts SET dismissed = TRUE WHERE id = $1", Json::array({soon}));
  ASSERT_TRUE(call("refreshAlerts").contains("result"));
  const auto keys = panelKeys();
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "transit-" + soon), 0) << keys.size();
}

TEST_F(OutreachCommands, ContactedSnoozedAndDismissedRows) {
  // Marking an alert contacted sets the status and a timestamp, but keeps the row listed.
  ASSERT_TRUE(call("markOpportunityContacted", {{"alertId", soon}}).contains("result"));
  const Json row =
      direct->query("SELECT status, contacted_at FROM transit_alerts WHERE id = $1", Json::array({soon}))[0];
  EXPECT_EQ(row["status"], "contacted");
  EXPECT_FALSE(row["contacted_at"].is_null());
  EXPECT_EQ(panelKeys().size(), 3u);  // still listed, as contacted
  // The write answers before the client's rescan; the panel waits for it and shows the state.
  const Json groups = call("outreachPanel", {{"language", "en"}})["result"]["groups"];
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0]["ups"][0]["key"], "transit-" + soon);
  EXPECT_EQ(groups[0]["ups"][0]["status"], "contacted");

  // Snoozing keeps the contacted timestamp. The allowed range of 6 to 8 days covers the gap
  // between the local and the UTC day.
  ASSERT_TRUE(call("snoozeOpportunity", {{"alertId", soon}}).contains("result"));
  const Json snoozed = direct->query(
      "SELECT status, to_char(snooze_until, 'YYYY-MM-DD') AS until, contacted_at "
      "FROM transit_alerts WHERE id = $1",
      Json::array({soon}))[0];
  EXPECT_EQ(snoozed["status"], "snoozed");
  EXPECT_FALSE(snoozed["contacted_at"].is_null());
  const std::string until = snoozed["until"];  // seven local days ahead, as a UTC date
  EXPECT_TRUE(until == dayFromToday(6) || until == dayFromToday(7) || until == dayFromToday(8)) << until;

  // Once the later alert is dismissed, only the follow-up is left, and its key starts with
  // "followup-".
  ASSERT_TRUE(call("dismissOpportunity", {{"alertId", later}}).contains("result"));
  EXPECT_EQ(direct->query("SELECT dismissed FROM transit_alerts WHERE id = $1", Json::array({later}))[0]["dismissed"],
            true);
  const auto keys = panelKeys();
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].rfind("followup-", 0), 0u);

  // A rescan inserts with ON CONFLICT DO NOTHING: the dismissed row stays away.
  ASSERT_TRUE(call("refreshAlerts").contains("result"));
  EXPECT_EQ(panelKeys().size(), 1u);
}

// The last key is the follow-up, a row derived rather than stored as an alert. Its dismissal is
// kept in the orbisk-dismissed-ops preference, so a new App still leaves it out.
TEST_F(OutreachCommands, ADerivedRowDismissedStaysAwayAfterARestart) {
  const std::string key = panelKeys().back();
  ASSERT_TRUE(call("dismissDerivedOpportunity", {{"key", key}}).contains("result"));
  EXPECT_EQ(panelKeys().size(), 2u);
  const Json prefs = call("getPreferences")["result"];
  EXPECT_TRUE(prefs["orbisk-dismissed-ops"].contains(key));
  startApp();
  EXPECT_EQ(panelKeys().size(), 2u);
}

TEST_F(OutreachCommands, RefusedArguments) {
  struct Case {
    const char* command;
    Json args;
  };
  // The derived dismissal refuses a transit key and a preference name. The other cases are refused
  // for a malformed alert id, a snooze of zero days and a profection house of 13.
  const Case cases[] = {
      {"dismissDerivedOpportunity", {{"key", "transit-" + soon}}},
      {"dismissDerivedOpportunity", {{"key", "orbisk-lang"}}},
      {"markOpportunityContacted", {{"alertId", "1; DROP TABLE clients"}}},
      {"snoozeOpportunity", {{"alertId", soon}, {"days", 0}}},
      {"composeEmail", {{"profection", {{"house", 13}, {"sign", 0}}}}},
  };
  for (const Case& c : cases) {
    const Json reply = call(c.command, c.args);
    ASSERT_TRUE(reply.contains("error")) << c.command << " " << c.args.dump();
    EXPECT_EQ(reply["error"]["code"], "bad_request");
  }
}

// Only the alert three days out is close enough to notify.
TEST_F(OutreachCommands, NotificationsOncePerRunAndDay) {
  const Json first = call("nearOpportunityNotifications", {{"language", "en"}})["result"]["notifications"];
  ASSERT_EQ(first.size(), 1u);  // three days away; the other is forty
  EXPECT_EQ(first[0]["title"], "Orbisk — Outreach Opportunity");
  EXPECT_EQ(first[0]["body"], "Ada & \"Co\" · Saturn Return");
  // The tag is the alert id plus today's date, which makes a notification once per day.
  EXPECT_EQ(first[0]["tag"], soon + "-" + dayFromToday(0));
  // A second call in the same run raises nothing, even in another language.
  EXPECT_TRUE(call("nearOpportunityNotifications", {{"language", "tr"}})["result"]["notifications"].empty());
  startApp();  // a new run raises it again
  EXPECT_EQ(call("nearOpportunityNotifications", {{"language", "tr"}})["result"]["notifications"][0]["title"],
            "Orbisk — Erişim Fırsatı");
}

// Template 12 and offer 4 pick texts from lists of 14 each. The subject is filled with the given
// client name.
TEST_F(OutreachCommands, ComposerTextsLinksAndTheModelDraft) {
  const Json mail = call(
      "composeEmail", {{"language", "en"}, {"clientName", "Ada"}, {"templateIndex", 12}, {"offerIndex", 4}})["result"];
  EXPECT_EQ(mail["subject"], "Looking Forward to Our Session, Ada 📅");
  EXPECT_EQ(mail["templates"].size(), 14u);
  EXPECT_EQ(mail["offers"].size(), 14u);
  const Json links =
      call("emailLinks", {{"email", "ada@example.com"}, {"subject", "Hi & bye"}, {"body", "a\nb"}})["result"];
  // emailLinks percent-encodes the subject and body, ampersand and newline included.
  EXPECT_EQ(links["mailto"], "mailto:ada@example.com?subject=Hi%20%26%20bye&body=a%0Ab");
  const Json attached = call("emailAttachLine", {{"body", "Text"}, {"language", "en"}})["result"]["body"];
  // Adding the attachment line to a body that already has it leaves the body unchanged.
  EXPECT_EQ(call("emailAttachLine", {{"body", attached}, {"language", "en"}})["result"]["body"], attached);

  ASSERT_TRUE(call("setPreference", {{"key", "orbisk-gemini-api-key"}, {"value", "KEY-1"}}).contains("result"));
  // The draft's first line, after "SUBJECT:", becomes the subject, and the rest, trimmed, becomes
  // the body. The "old" subject passed in is replaced by the model's subject.
  fake.answer({200, answerWithParts({"  SUBJECT: Your Saturn window\n\nDear Ada,\nLet us meet.\n"})});
  const Json draft = call("askModel", {{"kind", "emailDraft"},
                                       {"clientId", client},
                                       {"language", "en"},
                                       {"offerIndex", 14},
                                       {"customOffer", "A free report"},
                                       {"astrologerName", "Mira"},
                                       {"subject", "old"},
                                       {"transit", {{"name", "Saturn Return"}, {"date", "2026-12-14"}}}});
  ASSERT_TRUE(draft.contains("result")) << draft.dump();
  EXPECT_EQ(draft["result"]["subject"], "Your Saturn window");
  EXPECT_EQ(draft["result"]["body"], "Dear Ada,\nLet us meet.");
  const std::string user = Json::parse(fake.seen().at(0).body)["contents"][0]["parts"][0]["text"];
  // The transit's date goes into the prompt written out in words. Offer index 14 brings in the
  // custom offer text.
  EXPECT_NE(
      user.find("KEY TRANSIT (precisely computed — cite by name and exact date): Saturn Return — December 14, 2026"),
      std::string::npos)
      << user;
  EXPECT_NE(user.find("OFFER TO WEAVE IN NATURALLY: A free report"), std::string::npos);
  EXPECT_NE(user.find("ASTROLOGER (sign the email with this name): Mira"), std::string::npos);

  // The talking points come back trimmed.
  fake.answer({200, answerWithParts({"  1. Ask about work.\n"})});
  const Json points = call("askModel", {{"kind", "talkingPoints"},
                                        {"clientId", client},
                                        {"language", "en"},
                                        {"title", "Solar Return"},
                                        {"targetDate", "2027-04-05"},
                                        {"profection", {{"house", 5}, {"sign", 4}, {"timeLord", "Sun"}}}});
  ASSERT_TRUE(points.contains("result")) << points.dump();
  EXPECT_EQ(points["result"]["text"], "1. Ask about work.");
  const std::string asked = Json::parse(fake.seen().at(1).body)["contents"][0]["parts"][0]["text"];
  // The target date is kept as given. The profection is written out with its sign and lord. Recent
  // topics and the planned focus come from the stored session.
  EXPECT_NE(
      asked.find(
          "OPPORTUNITY (cite by name and date): Solar Return — 2027-04-05\nCURRENT PROFECTION: House 5 Leo, "
          "Lord of the Year Sun\nRECENT SESSION TOPICS: Career\nPLANNED FOCUS (last session): Revisit the Saturn question"),
      std::string::npos)
      << asked;
}

}  // namespace
}  // namespace orbisk::api
