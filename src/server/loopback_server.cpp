#include "server/loopback_server.h"

#include <sys/random.h>

#include <httplib.h>

#include <array>
#include <cstdio>

#include "webfiles/embedded_files.h"

namespace orbisk::server {

namespace {
constexpr const char* kTokenHeader = "X-Orbisk-Token";

void sendJson(httplib::Response& res, int status, const api::Json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

void refuse(httplib::Response& res, const std::string& why) {
  sendJson(res, 403, api::Json{{"error", {{"code", "forbidden"}, {"message", why}}}});
}
}  // namespace

std::string makeToken() {
  std::array<unsigned char, 32> bytes{};
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  std::string hex;
  hex.reserve(64);
  for (unsigned char b : bytes) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02x", b);
    hex += buf;
  }
  return hex;
}

bool hostAllowed(std::string_view host, int port) {
  const std::string p = ":" + std::to_string(port);
  return host == "127.0.0.1" + p || host == "localhost" + p;
}

bool originAllowed(std::string_view origin, int port) {
  if (origin.empty()) return true;
  const std::string p = ":" + std::to_string(port);
  return origin == "http://127.0.0.1" + p || origin == "http://localhost" + p;
}

bool tokenMatches(std::string_view expected, std::string_view given) {
  if (expected.empty() || expected.size() != given.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < expected.size(); ++i)
    diff |= static_cast<unsigned char>(expected[i] ^ given[i]);
  return diff == 0;
}

struct LoopbackServer::Impl {
  const api::CommandTable& table;
  std::string token;
  httplib::Server http;
  int port = 0;

  Impl(const api::CommandTable& t, std::string tok) : table(t), token(std::move(tok)) {}

  void install() {
    // Answers are written in more than one piece; without this, the second piece waits
    // for the browser's delayed acknowledgement (tens of milliseconds on every call).
    http.set_tcp_nodelay(true);
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (!hostAllowed(req.get_header_value("Host"), port)) {
        refuse(res, "foreign Host header");
        return httplib::Server::HandlerResponse::Handled;
      }
      // Answers go uncompressed: over loopback, compressing costs far more time than the
      // bytes it saves (the HTTP library compresses whenever the client offers it).
      const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
      return httplib::Server::HandlerResponse::Unhandled;
    });
    http.Post(R"(/api/([A-Za-z_][A-Za-z0-9_]*))", [this](const httplib::Request& req, httplib::Response& res) {
      if (!originAllowed(req.get_header_value("Origin"), port)) return refuse(res, "foreign Origin");
      if (!tokenMatches(token, req.get_header_value(kTokenHeader))) return refuse(res, "missing or wrong token");
      api::Json args = api::Json::object();
      if (!req.body.empty()) {
        args = api::Json::parse(req.body, nullptr, false);
        if (args.is_discarded())
          return sendJson(res, 400, {{"error", {{"code", "bad_request"}, {"message", "request body is not JSON"}}}});
      }
      api::Json reply = table.call(req.matches[1].str(), args);
      const bool unknown = reply.contains("error") && reply["error"]["code"] == "unknown_command";
      sendJson(res, unknown ? 404 : 200, reply);
    });
    http.Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
      webfiles::File file;
      if (!webfiles::findFile(req.path, file)) {
        res.status = 404;
        if (webfiles::findFile("/404.html", file))
          res.set_content(std::string(file.bytes), std::string(file.contentType));
        return;
      }
      res.set_header("X-Content-Type-Options", "nosniff");
      res.set_header("Cache-Control", "no-cache");
      res.set_content(std::string(file.bytes), std::string(file.contentType));
    });
  }
};

LoopbackServer::LoopbackServer(const api::CommandTable& table, std::string token)
    : impl_(std::make_unique<Impl>(table, std::move(token))) {
  impl_->install();
}

LoopbackServer::~LoopbackServer() = default;

bool LoopbackServer::bind(int port, std::string& error) {
  if (port == 0) {
    impl_->port = impl_->http.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0) {
      error = "could not bind 127.0.0.1";
      return false;
    }
    return true;
  }
  if (!impl_->http.bind_to_port("127.0.0.1", port)) {
    error = "port " + std::to_string(port) + " on 127.0.0.1 is not available (choose another with --port N)";
    return false;
  }
  impl_->port = port;
  return true;
}

int LoopbackServer::port() const { return impl_->port; }

std::string LoopbackServer::url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/?token=" + impl_->token;
}

void LoopbackServer::run() { impl_->http.listen_after_bind(); }

void LoopbackServer::stop() { impl_->http.stop(); }

}  // namespace orbisk::server
