// What the loopback face refuses before reading a body, and that stalled or oversized
// requests cost neither memory nor the workers the page's calls need. Real server, real
// sockets.
#include <httplib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "raw_client.h"
#include "server/loopback_server.h"

using namespace std::chrono_literals;
using orbisk::api::CommandTable;
using orbisk::api::Json;
using orbisk::server::LoopbackServer;
using orbisk::testing::RawClient;

namespace {

constexpr const char* kToken = "f00dfeed";

// Resident memory of this process, in bytes: now ("VmRSS:") or at its peak ("VmHWM:").
std::size_t residentBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stoul(line.substr(field.size())) * 1024;
  return 0;
}

// Starts the peak over from the current resident size.
void resetResidentPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

class RequestLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    table.add("echo", [](const Json& args) { return args; });
    table.add("restoreBackup", [](const Json& args) { return Json{{"received", args.value("text", "").size()}}; });
    std::string error;
    ASSERT_TRUE(server.bind(0, error)) << error;
    thread = std::thread([this] { server.run(table); });
  }
  void TearDown() override {
    server.stop();
    thread.join();
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(server.port()); }

  CommandTable table;
  LoopbackServer server{kToken};
  std::thread thread;
};

TEST_F(RequestLimits, RefusalsAnswerFromTheHeadAndCloseWithoutReadingTheBody) {
  struct Case {
    const char* what;
    std::string head;  // request line and headers; the body announced is never sent
    int status;
    const char* code;
  };
  const std::string big = "Content-Length: 209715200\r\n";
  const std::string token = std::string("X-Orbisk-Token: ") + kToken + "\r\n";
  const std::string h = "Host: " + host() + "\r\n";
  const std::vector<Case> cases = {
      {"no token", "POST /api/echo HTTP/1.1\r\n" + h + big, 403, "forbidden"},
      {"wrong token", "POST /api/echo HTTP/1.1\r\n" + h + big + "X-Orbisk-Token: f00dfeee\r\n", 403, "forbidden"},
      {"foreign origin", "POST /api/echo HTTP/1.1\r\n" + h + big + token + "Origin: http://evil.example\r\n", 403,
       "forbidden"},
      {"foreign host", "POST /api/echo HTTP/1.1\r\nHost: evil.example\r\n" + big + token, 403, "forbidden"},
      {"too large", "POST /api/echo HTTP/1.1\r\n" + h + big + token, 413, "too_large"},
      {"one byte over",
       "POST /api/echo HTTP/1.1\r\n" + h + token +
           "Content-Length: " + std::to_string(orbisk::server::kMaxBodyBytes + 1) + "\r\n",
       413, "too_large"},
      {"over a restore's own limit",
       "POST /api/restoreBackup HTTP/1.1\r\n" + h + token +
           "Content-Length: " + std::to_string(orbisk::server::kMaxRestoreBodyBytes + 1) + "\r\n",
       413, "too_large"},
      {"length not a number", "POST /api/echo HTTP/1.1\r\n" + h + token + "Content-Length: 12x\r\n", 400,
       "bad_request"},
      {"two lengths", "POST /api/echo HTTP/1.1\r\n" + h + token + "Content-Length: 2\r\nContent-Length: 40\r\n", 400,
       "bad_request"},
      {"chunked command", "POST /api/echo HTTP/1.1\r\n" + h + token + "Transfer-Encoding: chunked\r\n", 411,
       "bad_request"},
      {"post to a page file", "POST /index.html HTTP/1.1\r\n" + h + big, 405, "bad_request"},
      {"chunked post to a page file", "POST / HTTP/1.1\r\n" + h + "Transfer-Encoding: chunked\r\n", 405, "bad_request"},
  };
  for (const auto& c : cases) {
    RawClient client(server.port());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.send(c.head + "\r\n")) << c.what;
    const auto answer = client.readUntilClosed(5s);
    EXPECT_TRUE(answer.closed) << c.what << ": the server waited for the body";
    EXPECT_EQ(answer.bytes.substr(0, 12), "HTTP/1.1 " + std::to_string(c.status)) << c.what;
    EXPECT_NE(answer.bytes.find("Connection: close"), std::string::npos) << c.what;
    const auto body = answer.bytes.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos) << c.what;
    EXPECT_EQ(Json::parse(answer.bytes.substr(body + 4), nullptr, false).value("/error/code"_json_pointer, ""), c.code)
        << c.what;
  }
}

TEST_F(RequestLimits, ABodyAtTheLimitIsServed) {
  const std::string prefix = R"({"text":")", suffix = R"("})";
  const std::string body =
      prefix + std::string(orbisk::server::kMaxBodyBytes - prefix.size() - suffix.size(), 'a') + suffix;
  httplib::Client client("127.0.0.1", server.port());
  const auto res = client.Post("/api/echo", {{"X-Orbisk-Token", kToken}}, body, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(Json::parse(res->body)["result"]["text"].get<std::string>().size(),
            body.size() - prefix.size() - suffix.size());
}

// A backup file larger than any other command's body may be restored from the page.
TEST_F(RequestLimits, ARestoreMayCarryAFileAboveTheCommandLimit) {
  const std::string text(orbisk::server::kMaxBodyBytes + 1, 'a');
  httplib::Client client("127.0.0.1", server.port());
  const auto res =
      client.Post("/api/restoreBackup", {{"X-Orbisk-Token", kToken}}, Json{{"text", text}}.dump(), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(Json::parse(res->body)["result"]["received"], text.size());
}

// Eight clients without a token each announce and send 200 MB at once; the server
// refuses each from its head, so its memory stays where it was, also at its peak (a
// body read and then dropped would show only there).
TEST_F(RequestLimits, RefusedBodiesCostNoMemory) {
  resetResidentPeak();
  const std::size_t before = residentBytes("VmRSS:");
  std::atomic<int> refused{0};
  std::vector<std::thread> senders;
  for (int i = 0; i < 8; ++i)
    senders.emplace_back([&] {
      RawClient client(server.port());
      const std::size_t total = 200u << 20;
      client.send("POST /api/echo HTTP/1.1\r\nHost: " + host() + "\r\nContent-Length: " + std::to_string(total) +
                  "\r\n\r\n");
      const std::string block(1 << 20, 'a');
      for (std::size_t sent = 0; sent < total && client.send(block); sent += block.size()) {
      }
      if (client.readUntilClosed(5s).bytes.rfind("HTTP/1.1 403", 0) == 0) ++refused;
    });
  for (auto& t : senders) t.join();
  EXPECT_EQ(refused, 8);
  const std::size_t peak = residentBytes("VmHWM:");
  EXPECT_LT(peak, before + (64u << 20)) << "resident memory rose from " << (before >> 20) << " MB to " << (peak >> 20)
                                        << " MB";
}

// Eight clients each send a request head one line every second and never finish it;
// the page's calls still answer.
TEST_F(RequestLimits, SlowHeadsLeaveWorkersForCalls) {
  std::atomic<bool> done{false};
  std::vector<std::thread> slow;
  for (int i = 0; i < 8; ++i)
    slow.emplace_back([&] {
      RawClient client(server.port());
      client.send("POST /api/echo HTTP/1.1\r\nHost: " + host() + "\r\n");
      for (int line = 0; !done && client.send("X-Line-" + std::to_string(line) + ": x\r\n"); ++line)
        for (int i = 0; i < 10 && !done; ++i) std::this_thread::sleep_for(100ms);
    });
  std::this_thread::sleep_for(500ms);  // the slow ones have their connections
  for (int call = 0; call < 3; ++call) {
    httplib::Client client("127.0.0.1", server.port());
    client.set_connection_timeout(5s);
    client.set_read_timeout(5s);
    const auto res = client.Post("/api/echo", {{"X-Orbisk-Token", kToken}}, R"({"n":1})", "application/json");
    ASSERT_TRUE(res) << "call " << call << " did not answer within 5 s";
    EXPECT_EQ(res->status, 200);
    std::this_thread::sleep_for(1s);
  }
  done = true;
  for (auto& t : slow) t.join();
}

}  // namespace
