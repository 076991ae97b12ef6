/*
 * Adapts one accepted socket to the HTTP library's stream interface under time limits. Every wait
 * goes through waitFor, which polls in 100 ms slices and gives up once the shared listener value
 * becomes INVALID_SOCKET. Reads are served from a fixed buffer that fill refills. While inHead_ is
 * set, headPart counts the head's bytes and lines, and an over-long or late head sets limitHit_
 * and fails the read. beginRequest must come before each head is read, since it arms those checks.
 * awaitRequest waits up to the idle limit for the next request's first bytes.
 */
#include "server/connection_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orbisk::server {

namespace {
// Waits are cut into slices this long so that a stopping server is noticed promptly.
constexpr std::chrono::milliseconds kSlice{100};

// If the lookup fails, ip and port keep what the caller passed; an unknown family gives an empty
// ip and leaves port unchanged.
void addressOf(int socket, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  const int rc = peer ? ::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length)
                      : ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  if (rc != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&address);
    ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    port = ntohs(a->sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&address);
    ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
    port = ntohs(a->sin6_port);
  }
  ip = text;
}
}  // namespace

ConnectionStream::ConnectionStream(int socket, const ConnectionLimits& limits, const std::atomic<int>& listener)
    : socket_(socket), limits_(limits), listener_(listener) {}

ConnectionStream::Wait ConnectionStream::waitFor(short events, Clock::time_point until) const {
  for (;;) {
    // Reading the shared listener value on every slice lets a stop be seen within 100 ms.
    if (listener_ == INVALID_SOCKET) return Wait::stopped;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) return Wait::timedOut;
    pollfd fd{socket_, events, 0};
    const int n = ::poll(&fd, 1, static_cast<int>(std::min(left, kSlice).count()));
    if (n > 0) return Wait::ready;  // readiness, or an error or hang-up the next call reports
    // EINTR just loops; any other poll error is reported as a timeout.
    if (n < 0 && errno != EINTR) return Wait::timedOut;
  }
}

bool ConnectionStream::awaitRequest() {
  // Bytes already buffered from the previous read count as the next request without waiting.
  if (begin_ < end_) return true;
  if (waitFor(POLLIN, Clock::now() + limits_.idle) != Wait::ready) return false;
  return fill();
}

void ConnectionStream::beginRequest() {
  inHead_ = true;
  headDeadline_ = Clock::now() + limits_.head;
  headSize_ = lineLength_ = lines_ = 0;
  lastByte_ = 0;
}

bool ConnectionStream::fill() {
  auto until = Clock::now() + limits_.eachRead;
  // During the head each wait is cut to the head deadline, so a head trickled in small pieces
  // cannot outlast it.
  if (inHead_) until = std::min(until, headDeadline_);
  const Wait waited = waitFor(POLLIN, until);
  if (waited != Wait::ready) {
    // Only a timeout during the head sets limitHit_; a stop or a timeout later in the request just
    // fails the read.
    if (inHead_ && waited == Wait::timedOut) limitHit_ = true;
    return false;
  }
  for (;;) {
    const ssize_t n = ::recv(socket_, buffer_, sizeof buffer_, 0);
    if (n < 0 && errno == EINTR) continue;
    // A peer close sets atEnd_, so read reports end of stream (0) rather than an error (-1).
    if (n == 0) atEnd_ = true;
    if (n <= 0) return false;
    begin_ = 0;
    end_ = static_cast<std::size_t>(n);
    return true;
  }
}

// The head ends with its first empty line ("\r\n" alone) after the request line, as the
// HTTP library reads it; a line ending in a bare "\n" does not end it.
std::size_t ConnectionStream::headPart(const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const char c = data[i];
    if (c == '\n') {
      // A line of length 1 ending in '\r' was "\r" alone; requiring lines_ > 0 keeps an empty line
      // before the request line from ending the head.
      const bool blank = lineLength_ == 1 && lastByte_ == '\r';
      if (blank && lines_ > 0) {
        inHead_ = false;
        // Only the bytes through the terminator count as head; the rest of the buffer is returned
        // by later reads as body.
        headSize_ += i + 1;
        return i + 1;
      }
      ++lines_;
      lineLength_ = 0;
    } else {
      ++lineLength_;
    }
    lastByte_ = c;
  }
  headSize_ += size;
  return size;
}

ssize_t ConnectionStream::read(char* ptr, std::size_t size) {
  // With the buffer empty and no refill, end of stream gives 0 and a timeout, stop or error gives
  // -1.
  if (begin_ == end_ && !fill()) return atEnd_ ? 0 : -1;
  std::size_t n = std::min(size, end_ - begin_);
  if (inHead_) {
    // headPart may shorten n to end at the head's last byte, so body bytes are not counted against
    // headBytes.
    n = headPart(buffer_ + begin_, n);
    if (inHead_ && headSize_ > limits_.headBytes) {
      limitHit_ = true;
      return -1;
    }
  }
  std::memcpy(ptr, buffer_ + begin_, n);
  begin_ += n;
  return static_cast<ssize_t>(n);
}

bool ConnectionStream::is_readable() const {
  if (begin_ < end_) return true;
  return waitFor(POLLIN, Clock::now() + limits_.eachRead) == Wait::ready;
}

bool ConnectionStream::is_writable() const { return waitFor(POLLOUT, Clock::now() + limits_.eachWrite) == Wait::ready; }

// Writes everything or fails: the library does not always retry a partial write.
ssize_t ConnectionStream::write(const char* ptr, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    if (!is_writable()) return -1;
    // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE.
    const ssize_t n = ::send(socket_, ptr + done, size - done, MSG_NOSIGNAL);
    // EINTR and EAGAIN retry, going through is_writable again first.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return -1;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(size);
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const { addressOf(socket_, true, ip, port); }
void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const { addressOf(socket_, false, ip, port); }

}  // namespace orbisk::server
