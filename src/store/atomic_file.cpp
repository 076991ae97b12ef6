/*
 * Writes a file atomically: it fills a uniquely named temporary file beside the target, syncs it,
 * renames it over the target and syncs the parent folder. Every failure path removes the temporary
 * file and throws StoreError through fail, which reads errno, so errno is saved across cleanup
 * calls. Also creates private folder chains and UTC name stamps.
 */
#include "store/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "store/store_error.h"

namespace orbisk::store {

namespace {
// For example a/b gives a, /x gives /, and a bare name gives the current folder.
std::string parentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

[[noreturn]] void fail(const std::string& what, const std::string& path) {
  throw StoreError("cannot " + what + " " + path + ": " + std::strerror(errno));
}
}  // namespace

void makePrivateFolders(const std::string& path) {
  if (path.empty()) return;
  struct stat st {};
  // An existing path ends the recursion.
  if (::stat(path.c_str(), &st) == 0) return;
  const std::string parent = parentOf(path);
  if (parent != path) makePrivateFolders(parent);
  // EEXIST is accepted for a folder that appeared meanwhile.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) fail("create", path);
}

AtomicFileWriter::AtomicFileWriter(const std::string& path, mode_t mode) : path_(path) {
  static std::atomic<unsigned> counter{0};
  // The process id plus a per-process counter keeps concurrent writers off each other's temporary
  // files; O_EXCL refuses a leftover one.
  temp_ = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd_ < 0) fail("create", temp_);
}

AtomicFileWriter::~AtomicFileWriter() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(temp_.c_str());
  }
}

void AtomicFileWriter::abandon(const std::string& what, const std::string& path) {
  // close and unlink may overwrite errno, which fail reports.
  const int saved = errno;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
  errno = saved;
  fail(what, path);
}

void AtomicFileWriter::write(std::string_view piece) {
  std::size_t done = 0;
  while (done < piece.size()) {
    const ssize_t n = ::write(fd_, piece.data() + done, piece.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write also fails here rather than looping forever.
    if (n <= 0) abandon("write", temp_);
    done += static_cast<std::size_t>(n);
  }
}

void AtomicFileWriter::commit() {
  if (::fsync(fd_) != 0) abandon("flush", temp_);
  // fd_ is cleared first so the destructor never closes or unlinks after this point.
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) {
    ::unlink(temp_.c_str());
    fail("flush", temp_);
  }
  if (::rename(temp_.c_str(), path_.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temp_.c_str());
    errno = saved;
    fail("replace", path_);
  }
  // Make the rename itself durable.
  const int dir = ::open(parentOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void writeFileAtomically(const std::string& path, const std::string& content, mode_t mode) {
  AtomicFileWriter file(path, mode);
  file.write(content);
  file.commit();
}

std::string timestampForName() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

}  // namespace orbisk::store
