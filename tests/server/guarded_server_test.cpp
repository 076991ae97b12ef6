// The connection limits themselves, with short limits so a test need not wait long.
#include <httplib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "raw_client.h"
#include "server/guarded_server.h"

using namespace std::chrono_literals;
using orbisk::server::ConnectionLimits;
using orbisk::server::GuardedServer;
using orbisk::testing::RawClient;

namespace {

// Each test gets a fresh GuardedServer on a free loopback port, listening on its own thread. Idle
// and head deadlines are 1 s and the head limit is 16 KiB.
class GuardedServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    // A value that is not positive means no port was bound, so the test stops there.
    port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  void TearDown() override {
    // stop must come first, or join would wait for a listen loop that never returns.
    server.stop();
    thread.join();
  }
  static ConnectionLimits limits() {
    ConnectionLimits l;
    l.idle = 1s;
    l.head = 1s;
    l.headBytes = 16 * 1024;
    return l;
  }

  GuardedServer server{limits(), 4};
  int port = 0;
  std::thread thread;
};

TEST_F(GuardedServerTest, AHeadThatIsNotInByItsDeadlineIsDropped) {
  RawClient slow(port);
  ASSERT_TRUE(slow.send("GET /x HTTP/1.1\r\nHost: a\r\n"));
  // One line every 300 ms: each read is quick, the whole head is not.
  const auto start = std::chrono::steady_clock::now();
  bool open = true;
  // Twenty lines at 300 ms would take 6 s, and each gap is shorter than the 1 s idle limit. So a
  // close within 4 s shows that the head deadline ended the connection.
  for (int i = 0; i < 20 && open; ++i) {
    std::this_thread::sleep_for(300ms);
    open = slow.send("X-Line: " + std::to_string(i) + "\r\n");
    // A 1 ms read notices a close between sends, since a send can still succeed after the peer has
    // closed.
    if (open && slow.readUntilClosed(1ms).closed) open = false;
  }
  EXPECT_FALSE(open) << "the connection outlived its head deadline";
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
  const auto answer = slow.readUntilClosed(100ms);
  EXPECT_EQ(answer.bytes.find("200 OK"), std::string::npos);
}

TEST_F(GuardedServerTest, AHeadLargerThanItsLimitIsDropped) {
  RawClient big(port);
  std::string head = "GET /x HTTP/1.1\r\nHost: a\r\n";
  // Forty headers of about 1 KB each add up to roughly 40 KB, well past the 16 KiB head limit.
  for (int i = 0; i < 40; ++i) head += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'f') + "\r\n";
  big.send(head + "\r\n");
  const auto answer = big.readUntilClosed(3s);
  EXPECT_TRUE(answer.closed);
  EXPECT_EQ(answer.bytes.find("200 OK"), std::string::npos);
}

TEST_F(GuardedServerTest, KeptAliveConnectionsServeRequestsInTurn) {
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  for (int i = 0; i < 3; ++i) {
    const auto res = client.Get("/x");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "ok");
  }
  // A head sent in pieces within its deadline is read whole.
  RawClient pieces(port);
  // The two pieces arrive 200 ms apart, inside the 1 s head deadline.
  pieces.send("GET /x HTTP/1.1\r\n");
  std::this_thread::sleep_for(200ms);
  pieces.send("Host: a\r\nConnection: close\r\n\r\n");
  const auto answer = pieces.readUntilClosed(3s);
  EXPECT_EQ(answer.bytes.substr(0, 15), "HTTP/1.1 200 OK");
}

}  // namespace
