// One accepted connection as the HTTP library reads and writes it, with the limits the
// library itself does not keep: a request head must arrive whole within a deadline and a
// size, so a client that trickles header lines cannot hold a worker, and nothing waits
// past the server's stop.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>

namespace orbisk::server {

struct ConnectionLimits {
  std::chrono::milliseconds idle{5000};      // between requests on a kept-alive connection
  std::chrono::milliseconds head{10000};     // from a request's first byte to its blank line
  std::size_t headBytes = 64 * 1024;         // request line and headers together
  std::chrono::milliseconds eachRead{5000};  // any one wait for more bytes (the body's)
  std::chrono::milliseconds eachWrite{5000};
};

class ConnectionStream final : public httplib::Stream {
 public:
  // `listener` turns invalid when the server stops; every wait ends then.
  ConnectionStream(int socket, const ConnectionLimits& limits, const std::atomic<int>& listener);

  // Waits for the first byte of the next request. False when the client closed, stayed
  // idle too long or the server is stopping.
  bool awaitRequest();
  // Starts the head deadline and byte count of the request about to be read.
  void beginRequest();
  // Whether a limit cut the last request short.
  bool limitHit() const { return limitHit_; }

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, std::size_t size) override;
  ssize_t write(const char* ptr, std::size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  int socket() const override { return socket_; }

 private:
  using Clock = std::chrono::steady_clock;
  enum class Wait { ready, timedOut, stopped };
  Wait waitFor(short events, Clock::time_point until) const;
  bool fill();                                               // reads more bytes into the buffer; false at the end
  std::size_t headPart(const char* data, std::size_t size);  // bytes up to the head's end

  int socket_;
  ConnectionLimits limits_;
  const std::atomic<int>& listener_;
  char buffer_[16 * 1024];
  std::size_t begin_ = 0, end_ = 0;
  // The head of the request being read: its deadline, its size so far, and where the
  // reader is in it (length of the current line, lines seen).
  bool inHead_ = false;
  Clock::time_point headDeadline_{};
  std::size_t headSize_ = 0, lineLength_ = 0, lines_ = 0;
  char lastByte_ = 0;
  bool limitHit_ = false;
  bool atEnd_ = false;  // the client closed its side
};

}  // namespace orbisk::server
