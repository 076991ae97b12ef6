// `orbisk serve`: the embedded page and the command table over HTTP on 127.0.0.1.
// Every API call must carry the per-run token; a foreign Host or Origin is refused, so
// neither another site in the user's browser nor a DNS-rebinding page can reach the data.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "api/command_table.h"

namespace orbisk::server {

// The largest request body accepted. Commands carry forms and texts.
inline constexpr std::size_t kMaxBodyBytes = 8 * 1024 * 1024;
// A restore carries a whole backup file (the browser hands the page a file's contents,
// never its path), so that one command may send this much: a file of the largest size
// the page reads (256 MB) with its JSON escaping.
inline constexpr std::size_t kMaxRestoreBodyBytes = 512 * 1024 * 1024;
inline constexpr std::string_view kRestorePath = "/api/restoreBackup";

// A fresh random token (64 hex digits) from the kernel's random source.
std::string makeToken();

// Host header acceptable for a server on `port`: 127.0.0.1:port or localhost:port.
bool hostAllowed(std::string_view host, int port);
// Origin header acceptable: absent (empty) or http://127.0.0.1:port / http://localhost:port.
bool originAllowed(std::string_view origin, int port);
// Token comparison that does not leak the position of the first difference.
bool tokenMatches(std::string_view expected, std::string_view given);

class LoopbackServer {
 public:
  explicit LoopbackServer(std::string token);
  ~LoopbackServer();

  // Binds 127.0.0.1:port (0 = any free port), refusing a port another process listens
  // on. Returns false with `error` set on failure. Done before the core starts, so a
  // second server on a taken port stops before it opens anything.
  bool bind(int port, std::string& error);
  int port() const;
  std::string url() const;  // http://127.0.0.1:PORT/?token=…

  // Serves `table` until stop() is called from another thread.
  void run(const api::CommandTable& table);
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orbisk::server
