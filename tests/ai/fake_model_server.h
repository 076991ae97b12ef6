// A local stand-in for the generative model service: answers POST
// /v1beta/models/<model>:generateContent on a loopback port with whatever a test sets up,
// and records every request line, header and body it was sent.
#pragma once

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/wait_until.h"

namespace orbisk::testing {

struct ModelAnswer {
  int status = 200;
  std::string body;
  std::chrono::milliseconds delay{0};  // longer than the client's limit: a silent service
  bool dropConnection = false;         // headers go out, then the connection closes mid-body
};

struct SeenRequest {
  std::string target;  // path and query, as in the request line
  std::string model;
  std::string key;  // the x-goog-api-key header
  std::string contentType;
  std::string body;
};

// The body of a normal answer whose first candidate holds these text parts.
inline std::string answerWithParts(const std::vector<std::string>& parts) {
  nlohmann::json content = {{"role", "model"}, {"parts", nlohmann::json::array()}};
  for (const auto& p : parts) content["parts"].push_back({{"text", p}});
  return nlohmann::json{{"candidates", {{{"content", content}, {"finishReason", "STOP"}}}}}.dump();
}

inline std::string serviceError(int code, const std::string& message) {
  return nlohmann::json{{"error", {{"code", code}, {"message", message}, {"status", "X"}}}}.dump();
}

class FakeModelServer {
 public:
  FakeModelServer() {
    server_.Post(R"(/v1beta/models/([^/]+):generateContent)",
                 [this](const httplib::Request& req, httplib::Response& res) {
                   ModelAnswer answer;
                   {
                     std::lock_guard lock(mutex_);
                     std::string target = req.target;
                     seen_.push_back({target, req.matches[1], req.get_header_value("x-goog-api-key"),
                                      req.get_header_value("Content-Type"), req.body});
                     answer = answer_;
                   }
                   if (answer.delay.count() > 0) std::this_thread::sleep_for(answer.delay);
                   res.status = answer.status;
                   if (answer.dropConnection) {
                     res.set_content_provider(answer.body.size() + 1000, "application/json",
                                              [body = answer.body](std::size_t, std::size_t, httplib::DataSink& sink) {
                                                sink.write(body.data(), body.size());
                                                return false;  // closes the connection before the promised length
                                              });
                     return;
                   }
                   res.set_content(answer.body, "application/json");
                 });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    waitUntil([this] { return server_.is_running(); });
  }
  ~FakeModelServer() {
    server_.stop();
    thread_.join();
  }

  void answer(ModelAnswer a) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(a);
  }
  std::vector<SeenRequest> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  ModelAnswer answer_{200, answerWithParts({"ok"})};
  std::vector<SeenRequest> seen_;
};

}  // namespace orbisk::testing
