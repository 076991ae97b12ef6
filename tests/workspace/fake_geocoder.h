// A local stand-in for the geocoding search service: answers GET /v1/search on a loopback
// port with whatever a test sets up, and records every query it was sent.
#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/wait_until.h"

#include "workspace/geocoding.h"

namespace orbisk::testing {

struct GeocoderAnswer {
  int status = 200;
  std::string body = R"({"results":[]})";
  std::chrono::milliseconds delay{0};  // longer than the client's timeout: a silent service
};

class FakeGeocoder {
 public:
  FakeGeocoder() {
    server_.Get("/v1/search", [this](const httplib::Request& req, httplib::Response& res) {
      std::map<std::string, std::string> query;
      for (const auto& [key, value] : req.params) query[key] = value;
      GeocoderAnswer answer;
      {
        std::lock_guard lock(mutex_);
        queries_.push_back(query);
        const auto it = answers_.find(query["name"]);
        answer = it != answers_.end() ? it->second : fallback_;
      }
      if (answer.delay.count() > 0) std::this_thread::sleep_for(answer.delay);
      res.status = answer.status;
      res.set_content(answer.body, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    // Bound and listening already: connections wait in the backlog until the loop runs.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() does nothing before the loop runs, so a quick test could never end.
    waitUntil([this] { return server_.is_running(); });
  }
  ~FakeGeocoder() {
    server_.stop();
    thread_.join();
  }

  // The answer to a query whose `name` is exactly `name`; other names get the fallback.
  void answer(const std::string& name, GeocoderAnswer a) {
    std::lock_guard lock(mutex_);
    answers_[name] = std::move(a);
  }
  void answerOthers(GeocoderAnswer a) {
    std::lock_guard lock(mutex_);
    fallback_ = std::move(a);
  }
  std::vector<std::map<std::string, std::string>> queries() {
    std::lock_guard lock(mutex_);
    return queries_;
  }

  workspace::GeocodingOptions options(long timeoutMs = 2000) const {
    workspace::GeocodingOptions o;
    o.baseUrl = "http://127.0.0.1:" + std::to_string(port_);
    o.timeoutMs = timeoutMs;
    return o;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, GeocoderAnswer> answers_;
  GeocoderAnswer fallback_;
  std::vector<std::map<std::string, std::string>> queries_;
};

// One result as the service writes it.
inline std::string placeJson(const std::string& name, double lat, double lon, const std::string& timezone,
                             const std::string& country, const std::string& countryCode = "",
                             const std::string& admin1 = "") {
  nlohmann::json r = {{"name", name}, {"latitude", lat}, {"longitude", lon}};
  if (!timezone.empty()) r["timezone"] = timezone;
  if (!country.empty()) r["country"] = country;
  if (!countryCode.empty()) r["country_code"] = countryCode;
  if (!admin1.empty()) r["admin1"] = admin1;
  return r.dump();
}

inline GeocoderAnswer results(const std::vector<std::string>& places) {
  std::string body = R"({"results":[)";
  for (std::size_t i = 0; i < places.size(); ++i) body += (i ? "," : "") + places[i];
  return {200, body + "]}"};
}

}  // namespace orbisk::testing
