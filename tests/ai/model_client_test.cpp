// The model client against a local fake service: what goes out (address, headers, the
// body's exact bytes) and what each kind of answer becomes, for the plain call and the
// session-analysis variant, in English and Turkish.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "ai/model_client.h"
#include "fake_model_server.h"

namespace orbisk::ai {
namespace {

using orbisk::testing::answerWithParts;
using orbisk::testing::FakeModelServer;
using orbisk::testing::ModelAnswer;
using orbisk::testing::serviceError;
using orbisk::testing::waitUntil;

// One request shared by the client tests, with temperature 0.2, topP 0.9 and 1024 output tokens;
// its body is what requestBody makes of it, and the send test compares the wire bytes with that.
const ModelRequest REQUEST{"System text", "User text\n\nTASK: x", {0.2, 0.9, 1024}};

// Fixture pointing every call at its own FakeModelServer; each test scripts the next reply with
// answer() and reads back what arrived with seen().
class ModelClient : public ::testing::Test {
 protected:
  // Builds a service aimed at the fake; the default model name gives the path the send test
  // checks, and an empty name exercises the fallback model.
  ModelService service(const std::string& model = "gemini-2.5-pro") {
    ModelService s;
    // The trailing slash is on purpose: the expected target starts with a single slash, so the
    // client must join base and path without doubling it.
    s.baseUrl = fake.url() + "/";
    s.model = model;
    // The spaces around the key let the send test prove the client trims it before putting it in
    // the header.
    s.accessKey = "  KEY-abc123  ";
    // Long enough that only the timeout test, which lowers it to 300 ms, ever reaches the limit.
    s.timeoutMs = 20000;
    return s;
  }
  FakeModelServer fake;
};

// Pins the exact serialized bytes, not just equivalent JSON: key order, the escaped quote and
// newline, number formatting, and a thinkingConfig with budget 0 that the request itself does not
// carry.
TEST(ModelRequestBody, KeysInOrderWithTheSharedThinkingSettingsLast) {
  EXPECT_EQ(requestBody({"Sys \"q\"", "Line 1\nLine 2", {0.75, 0.95, 2048}}),
            R"({"systemInstruction":{"parts":[{"text":"Sys \"q\""}]},)"
            R"("contents":[{"role":"user","parts":[{"text":"Line 1\nLine 2"}]}],)"
            R"("generationConfig":{"temperature":0.75,"topP":0.95,"maxOutputTokens":2048,)"
            R"("thinkingConfig":{"thinkingBudget":0}}})");
}

// Two calls, one with the default model and one with an empty model name, so both can be compared
// in the fake's log.
TEST_F(ModelClient, SendsTheBodyToTheModelsMethodWithTheTrimmedKeyInAHeaderOnly) {
  EXPECT_EQ(callModel(service(), REQUEST, "en"), "ok");
  EXPECT_EQ(callModel(service(""), REQUEST, "en"), "ok");
  // The index checks below rely on seen() keeping arrival order, with the default-model call
  // first.
  const auto seen = fake.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].target, "/v1beta/models/gemini-2.5-pro:generateContent");
  EXPECT_EQ(seen[1].model, "gemini-2.5-flash");  // an empty model name falls back
  // For both requests the key travels only as a header: trimmed, absent from the target, and no
  // query string at all.
  for (const auto& r : seen) {
    EXPECT_EQ(r.key, "KEY-abc123");
    EXPECT_EQ(r.target.find("KEY-abc123"), std::string::npos);
    EXPECT_EQ(r.target.find('?'), std::string::npos);
    EXPECT_EQ(r.contentType, "application/json");
    // The wire body must match requestBody byte for byte, so the serializer test above also covers
    // what the service receives.
    EXPECT_EQ(r.body, requestBody(REQUEST));
  }
}

// One row of the answer table: the fake's reply, the UI language, and the expected outcome of each
// of the two client calls.
struct AnswerCase {
  const char* name;
  ModelAnswer answer;
  const char* language;
  std::string plain;    // the plain call's answer, or its failure message after "!"
  std::string session;  // the same for the session-analysis variant
};

// Turns a call into one comparable string: its text on success, or the ModelFailure message after
// '!'; any other exception escapes and fails the test.
std::string outcome(const std::function<std::string()>& call) {
  try {
    return call();
  } catch (const ModelFailure& f) {
    return std::string("!") + f.what();
  }
}

TEST_F(ModelClient, EachKindOfAnswerGivesItsTextOrItsMessage) {
  // Six MiB of 'x', used both as an error body and as a second text part, to show that size alone
  // neither breaks parsing nor reaches the message.
  const std::string big(6 * 1024 * 1024, 'x');
  // Reading the rows: the plain call trims the first text part while the session variant returns
  // it as it came; only the first part is used; the service's message is added in parentheses only
  // when error.message is text, the session variant prefixing the service name; de gets the
  // English messages.
  const AnswerCase cases[] = {
      {"normal answer", {200, answerWithParts({"  Reading.\n\n"})}, "en", "Reading.", "  Reading.\n\n"},
      {"two text parts", {200, answerWithParts({"First", "Second"})}, "en", "First", "First"},
      {"blocked: no text part",
       {200, R"({"candidates":[{"finishReason":"SAFETY"}]})"},
       "en",
       "!Empty response from AI.",
       "!Empty response returned from AI."},
      {"empty first text",
       {200, answerWithParts({""})},
       "tr",
       "!Yapay zekadan boş yanıt döndü.",
       "!Yapay zekadan boş yanıt döndü."},
      {"no candidates",
       {200, R"({"promptFeedback":{"blockReason":"OTHER"}})"},
       "en",
       "!Empty response from AI.",
       "!Empty response returned from AI."},
      {"non-JSON success body",
       {200, "<html>oops</html>"},
       "en",
       "!Empty response from AI.",
       "!Empty response returned from AI."},
      {"400 with a message",
       {400, serviceError(400, "API key not valid.")},
       "en",
       "!API call failed. (API key not valid.)",
       "!API call failed. (Gemini API: API key not valid.)"},
      {"403 with a message",
       {403, serviceError(403, "Permission denied")},
       "tr",
       "!API çağrısı başarısız oldu. (Permission denied)",
       "!API çağrısı başarısız oldu. (Gemini API: Permission denied)"},
      {"429 without a message", {429, R"({"error":{"code":429}})"}, "en", "!API call failed.", "!API call failed."},
      {"500 with a message",
       {500, serviceError(500, "Internal")},
       "de",
       "!API call failed. (Internal)",
       "!API call failed. (Gemini API: Internal)"},
      {"500 non-JSON",
       {500, "Internal Server Error"},
       "tr",
       "!API çağrısı başarısız oldu.",
       "!API çağrısı başarısız oldu."},
      {"error.message not text",
       {400, R"({"error":{"message":{"a":1}}})"},
       "en",
       "!API call failed.",
       "!API call failed."},
      {"several MB error body", {500, big}, "en", "!API call failed.", "!API call failed."},
      {"several MB answer", {200, answerWithParts({"Short", big})}, "en", "Short", "Short"},
  };
  // Each iteration scripts one reply that both calls below receive.
  for (const auto& c : cases) {
    fake.answer(c.answer);
    EXPECT_EQ(outcome([&] { return callModel(service(), REQUEST, c.language); }), c.plain) << c.name;
    EXPECT_EQ(outcome([&] { return callModelForSessionAnalysis(service(), REQUEST, c.language); }), c.session)
        << c.name;
  }
}

// When no HTTP answer arrives, the failure carries the transport's own text rather than a
// translated message, even for tr.
TEST_F(ModelClient, NoAnswerFailsWithTheTransportsMessage) {
  ModelService slow = service();
  // The fake delays 1500 ms against this 300 ms limit, so the timeout fires first.
  slow.timeoutMs = 300;
  fake.answer({200, answerWithParts({"late"}), std::chrono::milliseconds(1500)});
  EXPECT_EQ(outcome([&] { return callModel(slow, REQUEST, "en"); }), "!Timeout was reached");

  // With the last field set, the session call must still fail; its text is not fixed, so only the
  // '!' prefix and a non-empty message are checked.
  fake.answer({200, answerWithParts({"cut"}), {}, true});
  const std::string dropped = outcome([&] { return callModelForSessionAnalysis(service(), REQUEST, "en"); });
  EXPECT_EQ(dropped.rfind("!", 0), 0u) << dropped;
  EXPECT_GT(dropped.size(), 1u);

  // A port nobody listens on: the connection is refused.
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  // Binding to port 0 on loopback lets the system choose a free port; getsockname reads it back
  // (len must start at the address size), and closing the socket leaves the port with no listener,
  // so the connection is refused.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(sock);
  ModelService closed = service();
  closed.baseUrl = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  EXPECT_EQ(outcome([&] { return callModel(closed, REQUEST, "tr"); }), "!Couldn't connect to server");
}

// Closing the program while the service is still thinking ends the call at once instead of
// waiting out the limit; calls after that fail the same way. Run in a child process, since
// the stop lasts for the rest of the process.
TEST_F(ModelClient, StoppingEndsACallStillWaitingAndEveryLaterOne) {
  // The threadsafe style re-runs the test binary for the child instead of forking this process,
  // which matters because the fake server already runs threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits 0 only when the call in flight and a later fresh call both end with the abort
  // message; the printed lines are also matched, so a failure shows what each call returned.
  EXPECT_EXIT(
      {
        fake.answer({200, answerWithParts({"late"}), std::chrono::milliseconds(20000)});
        std::string during;
        std::thread asking([&] { during = outcome([&] { return callModel(service(), REQUEST, "en"); }); });
        waitUntil([&] { return !fake.seen().empty(); });  // the request is under way
        stopModelCalls();
        asking.join();
        const std::string after = outcome([&] { return callModel(service(), REQUEST, "en"); });
        const std::string aborted = "!Operation was aborted by an application callback";
        std::cerr << "during: " << during << "\nafter: " << after << "\n";
        std::exit(during == aborted && after == aborted ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "during: !Operation was aborted");
}

}  // namespace
}  // namespace orbisk::ai
