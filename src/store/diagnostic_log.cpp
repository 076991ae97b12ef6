/*
 * Builds each diagnostic line with a UTC timestamp to the millisecond and writes it under one
 * process-wide mutex to stderr, to the log file once openDiagnosticLog has opened one, and to a
 * test observer when one is set. The shared lock keeps lines from different threads whole and in
 * the same order in all three places, and reopening the file swaps the descriptor under that same
 * lock.
 */
#include "store/diagnostic_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace orbisk::store {

namespace {
std::mutex logMutex;
// -1 means no file: either none was opened yet or the last open failed, and lines then reach only
// stderr.
int logFd = -1;
std::function<void(const std::string&)> logObserver;

std::string timestampNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  // The milliseconds within the current second: 1234567 ms since the epoch gives 567, printed as
  // ".567".
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}

void writeAll(int fd, const std::string& s) {
  size_t done = 0;
  // write may take only part of the text, so it loops over what remains.
  while (done < s.size()) {
    ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n <= 0) return;  // the log never takes the program down
    done += static_cast<size_t>(n);
  }
}
}  // namespace

std::string diagnosticLogPath(const std::string& dataDir) { return dataDir + "/orbisk.log"; }

void openDiagnosticLog(const std::string& dataDir) {
  const std::string path = diagnosticLogPath(dataDir);
  // Opened before taking the lock; when this fails, fd is -1, the old file is still closed below,
  // and file logging stops.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  std::lock_guard lock(logMutex);
  if (logFd >= 0) ::close(logFd);
  logFd = fd;
}

void logDiagnostic(std::string_view prefix, std::string_view text) {
  std::string line = timestampNow();
  line += ' ';
  line += prefix;
  line += ' ';
  line += text;
  line += '\n';
  std::lock_guard lock(logMutex);
  writeAll(STDERR_FILENO, line);
  if (logFd >= 0) writeAll(logFd, line);
  // Called while logMutex is held, so the observer must not log or set an observer itself, since
  // std::mutex is not recursive.
  if (logObserver) logObserver(line);
}

void setDiagnosticLogObserver(std::function<void(const std::string&)> observer) {
  std::lock_guard lock(logMutex);
  logObserver = std::move(observer);
}

}  // namespace orbisk::store
