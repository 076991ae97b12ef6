// askModel through the command table against a real database and a local fake model
// service: what the session analyses and the next-focus suggestion send, where their
// answers go, and that every failure leaves the stored texts as they were. The access key
// must never show up in a request line, the log or an answer to the page.
#include <gtest/gtest.h>

#include <mutex>

#include "ai/fake_model_server.h"
#include "api/app_test.h"
#include "store/database.h"
#include "store/diagnostic_log.h"

namespace orbisk::api {
namespace {

using orbisk::testing::answerWithParts;
using orbisk::testing::FakeModelServer;
using orbisk::testing::ModelAnswer;
using orbisk::testing::serviceError;

// The tests search the requests, the replies and the log for this text, to show the key travels
// only where the fake reads it.
const std::string KEY = "SECRET-KEY-9f8e7d";

class ModelCommands : public AppTest {
 protected:
  // The environment variable points the App's model requests at the fake. It is set before the App
  // is built, just as in the other fixtures.
  void SetUp() override {
    prepareApp("model");
    ::setenv("ORBISK_GEMINI_URL", fake.url().c_str(), 1);
    app = std::make_unique<App>(options);
    direct = std::make_unique<store::Database>(store::DatabaseOptions{"", options.databaseUrl, ""});
    ASSERT_TRUE(direct->waitUntilOpened());
    // The client has no coordinates, which is enough for the analyses. The brief test adds them
    // itself.
    client = direct->query(
        "INSERT INTO clients (name, birth_date, birth_time, birth_place) "
        "VALUES ('Ada', '1990-04-05', '07:30', 'London') RETURNING id")[0]["id"];
    // session is the row that the analyses read and write. Its notes, planned focus and summary
    // all feed the prompt, and the summary is the text that every failure must leave unchanged.
    session = direct->query(
        "INSERT INTO sessions (client_id, session_date, topic, notes, next_session_focus, summary) "
        "VALUES ($1, '2026-11-02', 'Career', 'Private note about work', 'Saturn', 'Earlier summary') "
        "RETURNING id",
        Json::array({client}))[0]["id"];
    // An older session of the same client supplies the prior topic that the prompt lists.
    direct->query("INSERT INTO sessions (client_id, session_date, topic) VALUES ($1, '2026-10-01', 'Family')",
                  Json::array({client}));
    // Log lines are added to log and read back under the same mutex, so the observer and logText
    // never touch the string at the same time.
    store::setDiagnosticLogObserver([this](const std::string& line) {
      std::lock_guard lock(logMutex);
      log += line + "\n";
    });
  }
  // The observer is cleared first, so no log line is delivered into a fixture whose members are
  // being destroyed.
  void TearDown() override {
    store::setDiagnosticLogObserver({});
    direct.reset();
    app.reset();
    ::unsetenv("ORBISK_GEMINI_URL");
    AppTest::TearDown();
  }

  // The key is saved with spaces around it. The fake later receives it bare, so the spaces are
  // trimmed somewhere between the preference and the request.
  void saveKey() {
    ASSERT_TRUE(
        call("setPreference", {{"key", "orbisk-gemini-api-key"}, {"value", "  " + KEY + " "}}).contains("result"));
  }
  // Every reply goes through here and is added to answers. That text is later searched to show
  // that no key ever reached the page.
  Json call(const char* name, const Json& args) {
    Json reply = AppTest::call(*app, name, args);
    answers += reply.dump() + "\n";
    return reply;
  }
  // Reads one column of the fixture's session row. A null becomes "<null>", so a column that was
  // never written still compares as a string.
  std::string column(const char* name) {
    const Json v =
        direct->query(std::string("SELECT ") + name + " FROM sessions WHERE id = $1", Json::array({session}))[0][name];
    return v.is_string() ? v.get<std::string>() : "<null>";
  }
  std::string logText() {
    std::lock_guard lock(logMutex);
    return log;
  }

  FakeModelServer fake;
  std::unique_ptr<App> app;
  std::unique_ptr<store::Database> direct;
  std::string client, session;
  std::string answers;  // every reply the page would have seen
  std::mutex logMutex;
  std::string log;
};

// The chosen model preference is what the request names. The fake's answer has leading spaces and
// a trailing newline.
TEST_F(ModelCommands, ASessionAnalysisStoresTheAnswerAsReturnedInItsOwnColumn) {
  saveKey();
  ASSERT_TRUE(call("setPreference", {{"key", "orbisk-gemini-model"}, {"value", "gemini-3.5-pro"}}).contains("result"));
  fake.answer({200, answerWithParts({"  Roadmap text\n"})});
  const Json reply = call("askModel", {{"kind", "suggestions"}, {"sessionId", session}, {"language", "en"}});
  ASSERT_TRUE(reply.contains("result")) << reply.dump();
  EXPECT_EQ(reply["result"]["changed"]["sessions"], true);
  // An analysis is stored exactly as returned, surrounding whitespace included, in the column
  // named by its kind. The summary column is left as it was.
  EXPECT_EQ(column("suggestions"), "  Roadmap text\n");
  EXPECT_EQ(column("summary"), "Earlier summary");

  // Exactly one request was made, carrying the stored model and the trimmed key.
  const auto seen = fake.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].model, "gemini-3.5-pro");
  EXPECT_EQ(seen[0].key, KEY);
  const Json body = Json::parse(seen[0].body);
  // The prompt opens with fixed header lines built from the client row, the session, the other
  // session's topic and the planned focus. The birth time comes back with seconds.
  const std::string lines =
      "CLIENT: Ada\nBIRTH DATA: 1990-04-05 07:30:00, London\nSESSION DATE: 2026-11-02\nSESSION TOPIC: Career\n"
      "PRIOR SESSION TOPICS: Family\nASTROLOGER'S PLANNED NEXT FOCUS: Saturn\nSESSION NOTES:\n";
  EXPECT_EQ(body["contents"][0]["parts"][0]["text"].get<std::string>().substr(0, lines.size()), lines);
  EXPECT_EQ(body["generationConfig"]["temperature"], 0.7);
}

// The key and model typed in the settings but not saved are the ones in use: sent with
// the request, they take the place of the stored ones (or of none stored); a typed empty
// key is no key.
TEST_F(ModelCommands, TypedButUnsavedKeyAndModelAreTheOnesInUse) {
  // Base arguments. Each case merges its typed fields over them with update, so a field left out
  // keeps the stored value in force.
  const Json nextFocus = {{"kind", "nextFocus"}, {"clientId", client}, {"notes", "n"}, {"language", "en"}};
  struct Case {
    const char* what;
    bool stored;
    Json typed;
    const char* key;  // what the service received; null: refused before any request
    const char* model;
  };
  // Typed values are trimmed before use. With no model stored or typed, the default model shown in
  // the second case is sent. A typed key of spaces overrides a stored key and leads to a refusal.
  const Case cases[] = {
      {"nothing stored, key and model typed",
       false,
       {{"accessKey", " TYPED-1 "}, {"model", "gemini-3.5-pro "}},
       "TYPED-1",
       "gemini-3.5-pro"},
      {"nothing stored, key typed", false, {{"accessKey", "TYPED-2"}}, "TYPED-2", "gemini-2.5-flash"},
      {"stored, another model typed", true, {{"model", "gemini-custom"}}, KEY.c_str(), "gemini-custom"},
      {"stored, another key typed", true, {{"accessKey", "TYPED-3"}}, "TYPED-3", "gemini-stored"},
      {"stored, the key field emptied", true, {{"accessKey", "  "}}, nullptr, nullptr},
      {"stored, nothing typed", true, Json::object(), KEY.c_str(), "gemini-stored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stored cases save the key and model again. This is harmless, because setPreference
    // overwrites the earlier value.
    if (c.stored) {
      saveKey();
      ASSERT_TRUE(
          call("setPreference", {{"key", "orbisk-gemini-model"}, {"value", "gemini-stored"}}).contains("result"));
    }
    // Counting the requests before the call lets each case check for exactly one new request, or
    // for none when the call is refused.
    const std::size_t before = fake.seen().size();
    fake.answer({200, answerWithParts({"Focus"})});
    Json args = nextFocus;
    args.update(c.typed);
    const Json reply = call("askModel", args);
    // A refusal must come before any request reaches the fake.
    if (!c.key) {
      EXPECT_EQ(reply["error"]["code"], "missing_key");
      EXPECT_EQ(fake.seen().size(), before);
      continue;
    }
    ASSERT_TRUE(reply.contains("result")) << reply.dump();
    ASSERT_EQ(fake.seen().size(), before + 1);
    EXPECT_EQ(fake.seen().back().key, c.key);
    EXPECT_EQ(fake.seen().back().model, c.model);
  }
  // Typed keys reach only the service. They must not appear in any reply or in any log line.
  EXPECT_EQ(answers.find("TYPED-"), std::string::npos);
  EXPECT_EQ(logText().find("TYPED-"), std::string::npos);
}

// Each failure is tried twice, once as a session analysis and once as a next-focus suggestion.
// Their messages differ in one way: the analysis puts "Gemini API: " before the service's own
// message, and the suggestion shows it bare.
TEST_F(ModelCommands, EveryFailureGivesItsMessageAndChangesNothing) {
  saveKey();
  struct Case {
    const char* name;
    ModelAnswer answer;
    const char* language;
    std::string sessionMessage, focusMessage;
  };
  // A status with a message adds that message in parentheses. A status without one, or a body that
  // is not JSON, gives only the generic line. A blocked or unreadable success reads as an empty
  // response, and "tr" picks the Turkish texts.
  const Case cases[] = {
      {"blocked",
       {200, R"({"candidates":[{"finishReason":"SAFETY","content":{"parts":[]}}]})"},
       "en",
       "Empty response returned from AI.",
       "Empty response from AI."},
      {"400 with message",
       {400, serviceError(400, "API key not valid.")},
       "en",
       "API call failed. (Gemini API: API key not valid.)",
       "API call failed. (API key not valid.)"},
      {"403 without message", {403, "{}"}, "tr", "API çağrısı başarısız oldu.", "API çağrısı başarısız oldu."},
      {"429 with message",
       {429, serviceError(429, "Quota exceeded")},
       "en",
       "API call failed. (Gemini API: Quota exceeded)",
       "API call failed. (Quota exceeded)"},
      {"500 non-JSON", {500, "oops"}, "en", "API call failed.", "API call failed."},
      {"success but not JSON",
       {200, "<html>"},
       "tr",
       "Yapay zekadan boş yanıt döndü.",
       "Yapay zekadan boş yanıt döndü."},
  };
  for (const auto& c : cases) {
    fake.answer(c.answer);
    // The whole reply is compared, so the error must carry exactly a code and a message and
    // nothing else.
    const Json analysis = call("askModel", {{"kind", "summary"}, {"sessionId", session}, {"language", c.language}});
    EXPECT_EQ(analysis,
              Json::parse(R"({"error":{"code":"model_failed"}})")
                  .patch(Json::array({{{"op", "add"}, {"path", "/error/message"}, {"value", c.sessionMessage}}})))
        << c.name;
    const Json focus =
        call("askModel", {{"kind", "nextFocus"}, {"clientId", client}, {"notes", "n"}, {"language", c.language}});
    EXPECT_EQ(focus["error"]["message"], c.focusMessage) << c.name;
    // The summary column keeps its seeded text after every kind of failure.
    EXPECT_EQ(column("summary"), "Earlier summary") << c.name;
    // Each kind writes its message to the log under its own prefix.
    EXPECT_NE(logText().find("AI error: " + c.sessionMessage), std::string::npos) << c.name;
    EXPECT_NE(logText().find("Next-focus error: " + c.focusMessage), std::string::npos) << c.name;
  }
  // The answer built with the extra flag set must fail too. The reply is model_failed with some
  // message, and the comments column is still null.
  fake.answer({200, answerWithParts({"cut"}), {}, true});
  const Json dropped = call("askModel", {{"kind", "comments"}, {"sessionId", session}, {"language", "en"}});
  EXPECT_EQ(dropped["error"]["code"], "model_failed");
  EXPECT_FALSE(dropped["error"]["message"].get<std::string>().empty());
  EXPECT_EQ(column("comments"), "<null>");

  // The key never appears in the request target that the fake saw, although the fake does receive
  // it as the key.
  for (const auto& seen : fake.seen()) EXPECT_EQ(seen.target.find(KEY), std::string::npos);
  EXPECT_EQ(answers.find(KEY), std::string::npos);
  EXPECT_EQ(logText().find(KEY), std::string::npos);
  EXPECT_EQ(logText().find("Private note"), std::string::npos);  // the prompt stays out of the log
}

// With no key saved, the refusal comes before anything else. Its English message is also the text
// other kinds give.
TEST_F(ModelCommands, RefusalsComeBeforeAnyRequest) {
  const Json noKey = call("askModel", {{"kind", "summary"}, {"sessionId", session}, {"language", "en"}});
  EXPECT_EQ(noKey["error"]["code"], "missing_key");
  EXPECT_EQ(noKey["error"]["message"], "Please enter your Google Gemini API key first under settings.");

  saveKey();
  // A second session whose notes are empty, for the refusal of an analysis that has nothing to
  // read.
  const std::string bare = direct->query(
      "INSERT INTO sessions (client_id, session_date, notes) VALUES ($1, '2026-01-01', '') "
      "RETURNING id",
      Json::array({client}))[0]["id"];
  // Empty notes and an unknown session id both answer missing_fields, in the requested language,
  // or in English when none is given. Notes of only whitespace count as empty. A kind outside the
  // allowed set, or a malformed session id, is bad_request.
  const std::pair<Json, std::pair<const char*, const char*>> cases[] = {
      {{{"kind", "summary"}, {"sessionId", bare}, {"language", "tr"}},
       {"missing_fields", "Özetlenecek seans notu bulunamadı."}},
      {{{"kind", "comments"}, {"sessionId", "00000000-0000-0000-0000-000000000000"}},
       {"missing_fields", "No session notes found to analyze."}},
      {{{"kind", "nextFocus"}, {"clientId", client}, {"notes", "  \n "}, {"language", "en"}},
       {"missing_fields", "Add a session note first."}},
      {{{"kind", "nextFocus"}, {"clientId", client}, {"notes", ""}, {"language", "tr"}},
       {"missing_fields", "Önce seans notu girin."}},
      {{{"kind", "notes"}, {"sessionId", session}}, {"bad_request", nullptr}},
      {{{"kind", "summary = 'x'"}, {"sessionId", session}}, {"bad_request", nullptr}},
      {{{"kind", "summary"}, {"sessionId", "1; DROP TABLE sessions"}}, {"bad_request", nullptr}},
  };
  for (const auto& [args, expected] : cases) {
    const Json reply = call("askModel", args);
    EXPECT_EQ(reply["error"]["code"], expected.first) << args.dump();
    if (expected.second) {
      EXPECT_EQ(reply["error"]["message"], expected.second) << args.dump();
    }
  }
  // No case made any request, and the stored summary is untouched.
  EXPECT_TRUE(fake.seen().empty());
  EXPECT_EQ(column("summary"), "Earlier summary");
}

// The answer is trimmed and loses one pair of surrounding double quotes.
TEST_F(ModelCommands, TheNextFocusSuggestionComesBackWithoutItsQuotesAndIsNotStored) {
  saveKey();
  fake.answer({200, answerWithParts({"  \"Revisit the career question\"  "})});
  const Json reply = call("askModel", {{"kind", "nextFocus"},
                                       {"clientId", client},
                                       {"topic", "Work"},
                                       {"notes", "Typed but not saved"},
                                       {"language", "ja"}});
  ASSERT_TRUE(reply.contains("result")) << reply.dump();
  EXPECT_EQ(reply["result"]["text"], "Revisit the career question");
  // The prompt uses the topic and notes as typed, not the stored ones, and fences the notes in
  // triple quotes. The requested language is added to the system instruction.
  const Json body = Json::parse(fake.seen().at(0).body);
  const std::string lines =
      "CLIENT: Ada\nSESSION TOPIC: Work\nSESSION NOTES:\n\"\"\"\nTyped but not saved\n\"\"\"\n\nTASK:";
  EXPECT_EQ(body["contents"][0]["parts"][0]["text"].get<std::string>().substr(0, lines.size()), lines);
  EXPECT_NE(body["systemInstruction"]["parts"][0]["text"].get<std::string>().find("Always answer in Japanese."),
            std::string::npos);
  // Nothing is stored: only the two sessions from SetUp exist.
  EXPECT_EQ(direct->query("SELECT count(*)::int AS n FROM sessions")[0]["n"], 2);
}

TEST_F(ModelCommands, ThePreSessionBriefReadsTheHistoryAndTheProfection) {
  saveKey();
  // The client is given coordinates and a zone before the brief, which reports the annual
  // profection.
  direct->query("UPDATE clients SET latitude = 51.5, longitude = -0.12, timezone = 'Europe/London' WHERE id = $1",
                Json::array({client}));
  // The booked appointment is the newest row: no planned focus, no notes block.
  direct->query("INSERT INTO sessions (client_id, session_date, topic) VALUES ($1, '2026-12-20', 'Scheduled Session')",
                Json::array({client}));
  fake.answer({200, answerWithParts({"  WHERE WE LEFT OFF: work.  "})});
  const Json reply = call("askModel", {{"kind", "brief"},
                                       {"clientId", client},
                                       {"appointmentDate", "2026-12-20"},
                                       {"appointmentTime", "14:00"},
                                       {"language", "en"}});
  ASSERT_TRUE(reply.contains("result")) << reply.dump();
  EXPECT_EQ(reply["result"]["text"], "WHERE WE LEFT OFF: work.");
  const std::string user = Json::parse(fake.seen().at(0).body)["contents"][0]["parts"][0]["text"];
  // The appointment reads as weekday, month, day and time. Recent topics run newest first, the
  // booked one included. The age depends on the current day, so only the text up to it is checked,
  // and the lord is checked separately.
  const std::string lines =
      "CLIENT: Ada\nUPCOMING SESSION: Sunday, December 20 at 14:00\n"
      "RECENT SESSION TOPICS: Scheduled Session; Career; Family\nCURRENT ANNUAL PROFECTION: Age ";
  EXPECT_EQ(user.substr(0, lines.size()), lines);
  EXPECT_NE(user.find(", Lord of the Year "), std::string::npos);
  EXPECT_EQ(user.find("LAST SESSION NOTES"), std::string::npos);

  // A failed brief with no language gives the English message with the service's text bare, and
  // logs it under the brief's own prefix.
  fake.answer({500, serviceError(500, "Busy")});
  const Json failed = call("askModel", {{"kind", "brief"}, {"clientId", client}, {"appointmentDate", "2026-12-20"}});
  EXPECT_EQ(failed["error"]["message"], "API call failed. (Busy)");
  EXPECT_NE(logText().find("Pre-session brief error: API call failed. (Busy)"), std::string::npos);
}

}  // namespace
}  // namespace orbisk::api
