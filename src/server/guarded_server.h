// The HTTP library's server with its connection handling made safe for a local face:
//  - each connection is read through a ConnectionStream, so a request head must arrive
//    whole within a deadline and a size;
//  - a connection closes after any refusal or error answer instead of reading on through
//    whatever the client still sends (the body of a refused request stays unread);
//  - enough workers that a few stalled clients leave room for the page's calls;
//  - the port is bound without SO_REUSEPORT, so a second server cannot share it.
#pragma once

#include <httplib.h>

#include <cstddef>

#include "server/connection_stream.h"

namespace orbisk::server {

class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(const ConnectionLimits& limits = {}, std::size_t workers = 32);

  // Called from a handler: the connection closes once the current answer is written.
  static void closeAfterAnswer();

 private:
  bool process_and_close_socket(socket_t sock) override;

  ConnectionLimits limits_;
};

}  // namespace orbisk::server
