#include "server/guarded_server.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orbisk::server {

namespace {
// The connection the calling worker is serving: set while one request is processed.
thread_local bool* closeRequested = nullptr;

// The library's default also sets SO_REUSEPORT, which lets a second process bind the
// same port and take half the connections.
void listenerOptions(socket_t sock) {
  int yes = 1;
  ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  ::fcntl(sock, F_SETFD, FD_CLOEXEC);
}
}  // namespace

GuardedServer::GuardedServer(const ConnectionLimits& limits, std::size_t workers) : limits_(limits) {
  new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
  set_socket_options(listenerOptions);
  // An error answer may leave part of the request unread (a refused body, a malformed
  // head); reading on would take those bytes for the next request.
  set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.status < 400) return;
    res.headers.erase("Keep-Alive");
    res.headers.erase("Connection");
    res.set_header("Connection", "close");
    closeAfterAnswer();
  });
}

void GuardedServer::closeAfterAnswer() {
  if (closeRequested) *closeRequested = true;
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  ::fcntl(sock, F_SETFD, FD_CLOEXEC);  // a process started later must not hold it open
  ConnectionStream stream(sock, limits_, svr_sock_);
  bool ok = false;
  for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
    if (!stream.awaitRequest()) break;
    stream.beginRequest();
    bool close = false, clientAskedClose = false;
    closeRequested = &close;
    ok = process_request(stream, left == 1, clientAskedClose, nullptr);
    closeRequested = nullptr;
    if (!ok || close || clientAskedClose || stream.limitHit()) break;
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace orbisk::server
