// The loopback face over real HTTP: who gets in, and what the page receives.
#include <httplib.h>
#include <gtest/gtest.h>

#include <thread>

#include "api/prepared_files.h"
#include "server/loopback_server.h"
#include "server/raw_client.h"

using orbisk::api::CommandTable;
using orbisk::api::Json;
using orbisk::server::LoopbackServer;

namespace {

// One server and command table serve the whole suite; they are created in SetUpTestSuite and freed
// in TearDownTestSuite. The echo command returns its arguments, so each reply shows exactly what
// the handler received.
class LoopbackServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    table_ = new CommandTable;
    table_->add("echo", [](const Json& args) { return args; });
    server_ = new LoopbackServer(kToken);
    std::string error;
    // Port 0 asks for any free port; server_->port() then reports the real one.
    ASSERT_TRUE(server_->bind(0, error)) << error;
    thread_ = new std::thread([] { server_->run(*table_); });
  }
  static void TearDownTestSuite() {
    // stop ends run, so join can return. The server and table are deleted only after that, because
    // run holds the table until it returns.
    server_->stop();
    thread_->join();
    delete thread_;
    delete server_;
    delete table_;
  }
  // Each call uses a new client, so one test's connections do not carry into another.
  static httplib::Result post(const std::string& path, const std::string& body, const httplib::Headers& headers) {
    httplib::Client client("127.0.0.1", server_->port());
    return client.Post(path, headers, body, "application/json");
  }
  // Used as the Host header of raw requests, which no client library fills in.
  static std::string host() { return "127.0.0.1:" + std::to_string(server_->port()); }

  // Every API request must carry exactly this value in X-Orbisk-Token.
  static constexpr const char* kToken = "a1b2c3";
  static CommandTable* table_;
  static LoopbackServer* server_;
  static std::thread* thread_;
};
CommandTable* LoopbackServerTest::table_ = nullptr;
LoopbackServer* LoopbackServerTest::server_ = nullptr;
std::thread* LoopbackServerTest::thread_ = nullptr;

TEST_F(LoopbackServerTest, ApiRequestsAreCheckedForTokenHostAndOrigin) {
  const std::string port = std::to_string(server_->port());
  struct Case {
    const char* what;
    httplib::Headers headers;
    std::string body;
    int status;
  };
  const std::vector<Case> cases = {
      {"right token", {{"X-Orbisk-Token", kToken}}, R"({"x":1})", 200},
      {"right token, localhost host", {{"X-Orbisk-Token", kToken}, {"Host", "localhost:" + port}}, "{}", 200},
      {"right token, own origin", {{"X-Orbisk-Token", kToken}, {"Origin", "http://127.0.0.1:" + port}}, "{}", 200},
      {"no token", {}, "{}", 403},
      {"wrong token", {{"X-Orbisk-Token", "a1b2c4"}}, "{}", 403},
      {"token prefix", {{"X-Orbisk-Token", "a1b2"}}, "{}", 403},
      {"foreign origin", {{"X-Orbisk-Token", kToken}, {"Origin", "http://evil.example"}}, "{}", 403},
      {"origin on another port", {{"X-Orbisk-Token", kToken}, {"Origin", "http://127.0.0.1:1"}}, "{}", 403},
      {"foreign host (rebinding)", {{"X-Orbisk-Token", kToken}, {"Host", "evil.example:" + port}}, "{}", 403},
      {"body not JSON", {{"X-Orbisk-Token", kToken}}, "{nope", 400},
  };
  for (const auto& c : cases) {
    auto res = post("/api/echo", c.body, c.headers);
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, c.status) << c.what;
    // Each refusal carries a JSON error body whose code is forbidden.
    if (c.status == 403) {
      EXPECT_EQ(Json::parse(res->body)["error"]["code"], "forbidden") << c.what;
    }
  }
}

TEST_F(LoopbackServerTest, ApiRepliesCarryResultOrError) {
  auto ok = post("/api/echo", R"({"name":"Zoë <script>"})", {{"X-Orbisk-Token", kToken}});
  ASSERT_TRUE(ok);
  // Non-ASCII text and markup in values come back unchanged through the JSON reply.
  EXPECT_EQ(Json::parse(ok->body)["result"]["name"], "Zoë <script>");
  // get_header_value gives an empty string for an absent header, so no Access-Control-Allow-Origin
  // header is sent.
  EXPECT_EQ(ok->get_header_value("Access-Control-Allow-Origin"), "");

  auto unknown = post("/api/nothingHere", "{}", {{"X-Orbisk-Token", kToken}});
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
  // A command missing from the table gives 404 with code unknown_command.
  EXPECT_EQ(Json::parse(unknown->body)["error"]["code"], "unknown_command");
}

// A body nested 100,000 deep once brought the whole server down; it is refused with a
// message, and the next request is served.
TEST_F(LoopbackServerTest, DeeplyNestedBodyIsRefusedAndTheServerGoesOn) {
  // Both depths are refused with 400 and a message that mentions "deeper".
  for (const std::size_t depth : {1'000u, 100'000u}) {
    const std::string body = R"({"name": )" + std::string(depth, '[') + std::string(depth, ']') + "}";
    auto res = post("/api/echo", body, {{"X-Orbisk-Token", kToken}});
    ASSERT_TRUE(res) << depth;
    EXPECT_EQ(res->status, 400) << depth;
    EXPECT_NE(Json::parse(res->body)["error"]["message"].get<std::string>().find("deeper"), std::string::npos);
  }
  // A normal request after the deep ones shows the server is still serving.
  auto ok = post("/api/echo", R"({"x":[[1]]})", {{"X-Orbisk-Token", kToken}});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
}

TEST_F(LoopbackServerTest, ServesEmbeddedPageWithoutToken) {
  httplib::Client client("127.0.0.1", server_->port());
  auto root = client.Get("/");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->status, 200);
  EXPECT_EQ(root->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(root->body.find("<html"), std::string::npos);
  // The page runs only its own files and cannot be framed; no type is guessed.
  const std::string policy = root->get_header_value("Content-Security-Policy");
  for (const char* part :
       {"default-src 'self'", "script-src 'self'", "style-src 'self'", "frame-ancestors 'none'", "object-src 'none'"})
    EXPECT_NE(policy.find(part), std::string::npos) << part << " in " << policy;
  // Searching for plain "unsafe" catches any unsafe-inline or unsafe-eval source.
  EXPECT_EQ(policy.find("unsafe"), std::string::npos) << policy;
  EXPECT_EQ(root->get_header_value("X-Content-Type-Options"), "nosniff");
  // Nothing in the page runs inline, or the policy would stop it.
  EXPECT_EQ(root->body.find("<script>"), std::string::npos);
  // A space before "on" catches inline handler attributes such as onclick.
  EXPECT_EQ(root->body.find(" on"), std::string::npos);
  auto index = client.Get("/index.html");
  ASSERT_TRUE(index);
  // /index.html serves the same bytes as /.
  EXPECT_EQ(index->body, root->body);
  auto missing = client.Get("/no/such/file.js");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  // The Host check applies to the page as well, even though the page needs no token.
  auto rebind = client.Get("/", {{"Host", "evil.example:" + std::to_string(server_->port())}});
  ASSERT_TRUE(rebind);
  EXPECT_EQ(rebind->status, 403);
}

// Tokens are 64 lowercase hex characters, and two calls differ.
TEST(LoopbackToken, IsFreshAndLong) {
  const std::string a = orbisk::server::makeToken();
  const std::string b = orbisk::server::makeToken();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
}

}  // namespace

// Over loopback compression only costs time: answers and page files go as they are, even
// to a browser that offers every encoding.
TEST_F(LoopbackServerTest, AnswersAreNotCompressed) {
  const std::string big = std::string(R"({"text":")") + std::string(200000, 'a') + "\"}";
  httplib::Client client("127.0.0.1", server_->port());
  // Decompression is off, so any Content-Encoding would show up exactly as sent.
  client.set_decompress(false);
  const httplib::Headers offer = {{"Accept-Encoding", "gzip, deflate, br"}, {"X-Orbisk-Token", kToken}};
  const auto api = client.Post("/api/echo", offer, big, "application/json");
  ASSERT_TRUE(api);
  EXPECT_EQ(api->status, 200);
  EXPECT_FALSE(api->has_header("Content-Encoding"));
  EXPECT_EQ(Json::parse(api->body)["result"]["text"].get<std::string>().size(), 200000u);

  const auto page = client.Get("/", offer);
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->has_header("Content-Encoding"));
}

// A prepared file is fetched once, only with the token, with its type and a safe name.
TEST_F(LoopbackServerTest, PreparedFilesAreHandedOutOnceWithTheToken) {
  const std::string id = orbisk::api::prepareFile("%PDF-1.5 bytes", "Orbisk_Zoë \"x\".pdf", "application/pdf");
  // Without the token the answer is 403. The later 200 shows this refusal did not use up the one
  // fetch.
  auto refused = post("/api/files/" + id, "", {});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);

  // Read raw: the HTTP library's client would decode the percent signs of the header.
  orbisk::testing::RawClient raw(server_->port());
  ASSERT_TRUE(raw.send("POST /api/files/" + id + " HTTP/1.1\r\nHost: " + host() + "\r\nX-Orbisk-Token: " + kToken +
                       "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
  const std::string answer = raw.readUntilClosed(std::chrono::seconds(5)).bytes;
  // rfind at position 0 checks only whether the answer starts with the status line.
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
  EXPECT_NE(answer.find("\r\nContent-Type: application/pdf\r\n"), std::string::npos) << answer;
  // In the plain filename, the two UTF-8 bytes of ë become two underscores and the double quotes
  // are dropped. filename* carries the full name, percent-encoded as UTF-8.
  EXPECT_NE(answer.find("\r\nContent-Disposition: attachment; filename=\"Orbisk_Zo__ x.pdf\"; "
                        "filename*=UTF-8''Orbisk_Zo%C3%AB%20%22x%22.pdf\r\n"),
            std::string::npos)
      << answer;
  // The body is the last 14 bytes, with nothing added after it.
  EXPECT_EQ(answer.substr(answer.size() - 14), "%PDF-1.5 bytes");

  // A second fetch of the same id and an id never issued both give 404 not_found, so a used id
  // looks the same as an unknown one.
  for (const std::string& path : {"/api/files/" + id, std::string("/api/files/") + std::string(32, '0')}) {
    auto gone = post(path, "", {{"X-Orbisk-Token", kToken}});
    ASSERT_TRUE(gone) << path;
    EXPECT_EQ(gone->status, 404) << path;
    EXPECT_EQ(Json::parse(gone->body)["error"]["code"], "not_found") << path;
  }
}
