#include "server/loopback_server.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <cstdio>

#include "api/arguments_json.h"
#include "api/prepared_files.h"
#include "api/random_id.h"
#include "server/guarded_server.h"
#include "webfiles/embedded_files.h"
#include "webfiles/page_headers.h"

namespace orbisk::server {

namespace {
using api::ErrorCode;
using Screen = httplib::Server::HandlerResponse;

constexpr const char* kTokenHeader = "X-Orbisk-Token";

void sendJson(httplib::Response& res, int status, const api::Json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

// A refusal before anything of the body is read; the connection closes after it.
Screen refuse(httplib::Response& res, int status, ErrorCode code, const std::string& why) {
  sendJson(res, status, api::errorReply(code, why));
  return Screen::Handled;
}

// The body's declared length: 0 without one, nullopt when it is not a plain number.
std::optional<std::size_t> declaredLength(const httplib::Request& req) {
  if (!req.has_header("Content-Length")) return 0;
  // Two lengths leave the body's end to whichever one a reader believes.
  if (req.get_header_value_count("Content-Length") > 1) return std::nullopt;
  const std::string text = req.get_header_value("Content-Length");
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return length;
}

// "attachment" with the name twice: plain ASCII (other bytes as "_", quotes and
// backslashes dropped) for old clients, and the exact UTF-8 name percent-encoded.
std::string contentDisposition(const std::string& fileName) {
  std::string plain, encoded;
  for (unsigned char c : fileName) {
    const bool safe = std::isalnum(c) || c == '.' || c == '-' || c == '_';
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\')
      plain.push_back(static_cast<char>(c));
    else if (c >= 0x80)
      plain.push_back('_');
    if (safe) {
      encoded.push_back(static_cast<char>(c));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      encoded += hex;
    }
  }
  return "attachment; filename=\"" + plain + "\"; filename*=UTF-8''" + encoded;
}
}  // namespace

std::string makeToken() { return api::randomHex(32); }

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
  for (std::size_t i = 0; i < expected.size(); ++i) diff |= static_cast<unsigned char>(expected[i] ^ given[i]);
  return diff == 0;
}

struct LoopbackServer::Impl {
  const api::CommandTable* table = nullptr;  // set by run(), before the first request is read
  std::string token;
  GuardedServer http;
  int port = 0;

  explicit Impl(std::string tok) : token(std::move(tok)) {}

  // Runs once a request's head is in and before any of its body is read: whoever may
  // not call is refused here, so a refused body is never read.
  Screen screen(const httplib::Request& req, httplib::Response& res) const {
    if (!hostAllowed(req.get_header_value("Host"), port))
      return refuse(res, 403, ErrorCode::forbidden, "foreign Host header");
    const bool chunked = req.has_header("Transfer-Encoding");
    const std::optional<std::size_t> length = declaredLength(req);
    if (!length || (chunked && req.has_header("Content-Length")))
      return refuse(res, 400, ErrorCode::badRequest, "unreadable body length");
    if (req.path.rfind("/api/", 0) != 0) {
      if (req.method != "GET" && req.method != "HEAD")
        return refuse(res, 405, ErrorCode::badRequest, "only GET and HEAD are served here");
      if (*length > 0 || chunked) return refuse(res, 400, ErrorCode::badRequest, "a page request carries no body");
      return Screen::Unhandled;
    }
    if (!originAllowed(req.get_header_value("Origin"), port))
      return refuse(res, 403, ErrorCode::forbidden, "foreign Origin");
    if (!tokenMatches(token, req.get_header_value(kTokenHeader)))
      return refuse(res, 403, ErrorCode::forbidden, "missing or wrong token");
    if (req.method != "POST") return refuse(res, 405, ErrorCode::badRequest, "commands are called with POST");
    // A chunked body announces no length to check here, and the HTTP library would read
    // all of it before its own limit applies; the page always sends a length.
    if (chunked) return refuse(res, 411, ErrorCode::badRequest, "a command's body needs a Content-Length");
    const std::size_t limit = req.path == kRestorePath ? kMaxRestoreBodyBytes : kMaxBodyBytes;
    if (*length > limit) return refuse(res, 413, ErrorCode::tooLarge, "request body too large");
    return Screen::Unhandled;
  }

  void install() {
    // Answers are written in more than one piece; without this, the second piece waits
    // for the browser's delayed acknowledgement (tens of milliseconds on every call).
    http.set_tcp_nodelay(true);
    http.set_payload_max_length(kMaxRestoreBodyBytes);  // each command's own limit is checked in screen()
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      const Screen screened = screen(req, res);
      // Answers go uncompressed: over loopback, compressing costs far more time than the
      // bytes it saves (the HTTP library compresses whenever the client offers it).
      const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
      return screened;
    });
    http.Post(R"(/api/([A-Za-z_][A-Za-z0-9_]*))", [this](const httplib::Request& req, httplib::Response& res) {
      api::Json args = api::Json::object();
      if (!req.body.empty()) {
        if (api::nestedDeeperThan(req.body, api::MAX_ARGUMENT_DEPTH))
          return sendJson(
              res, 400,
              api::errorReply(ErrorCode::badRequest,
                              "arguments nest deeper than " + std::to_string(api::MAX_ARGUMENT_DEPTH) + " levels"));
        args = api::parseArgumentsJson(req.body);
        if (args.is_discarded())
          return sendJson(res, 400, api::errorReply(ErrorCode::badRequest, "request body is not JSON"));
      }
      api::Json reply = table->call(req.matches[1].str(), args);
      const bool unknown = reply.contains("error") &&
                           reply["error"]["code"] == std::string(api::errorCodeName(ErrorCode::unknownCommand));
      sendJson(res, unknown ? 404 : 200, reply);
    });
    // A file a command prepared (a PDF): its bytes once, as a download. POST with the
    // token like every command, so no link or other site can fetch it.
    http.Post(R"(/api/files/([0-9a-f]{32}))", [](const httplib::Request& req, httplib::Response& res) {
      std::optional<api::PreparedFile> file = api::takePreparedFile(req.matches[1].str());
      if (!file)
        return sendJson(res, 404,
                        api::errorReply(ErrorCode::notFound, "the file is no longer prepared; export it again"));
      res.set_header("Content-Disposition", contentDisposition(file->fileName));
      res.set_header("Cache-Control", "no-store");
      res.set_content(std::move(file->bytes), file->contentType);
    });
    http.Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
      for (const auto& header : webfiles::kPageHeaders)
        res.set_header(std::string(header.name), std::string(header.value));
      webfiles::File file;
      if (!webfiles::findFile(req.path, file)) {
        res.status = 404;
        if (webfiles::findFile("/404.html", file))
          res.set_content(std::string(file.bytes), std::string(file.contentType));
        return;
      }
      res.set_header("Cache-Control", "no-cache");
      res.set_content(std::string(file.bytes), std::string(file.contentType));
    });
  }
};

LoopbackServer::LoopbackServer(std::string token) : impl_(std::make_unique<Impl>(std::move(token))) {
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
    error = "port " + std::to_string(port) +
            " on 127.0.0.1 is in use (another Orbisk or another program is listening there); "
            "choose another with --port N";
    return false;
  }
  impl_->port = port;
  return true;
}

int LoopbackServer::port() const { return impl_->port; }

std::string LoopbackServer::url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/?token=" + impl_->token;
}

void LoopbackServer::run(const api::CommandTable& table) {
  impl_->table = &table;
  impl_->http.listen_after_bind();
}

void LoopbackServer::stop() { impl_->http.stop(); }

}  // namespace orbisk::server
