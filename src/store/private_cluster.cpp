#include "store/private_cluster.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "store/atomic_file.h"
#include "store/postgres_install.h"
#include "store/server_process.h"
#include "store/store_error.h"

namespace orbisk::store {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

Fd openOrThrow(const std::string& path, int flags, mode_t mode = 0600) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  if (fd < 0) throw StoreError("cannot open " + path + ": " + std::strerror(errno));
  return Fd(fd);
}

// A 0700 folder; handed to the server's account when the server runs as another user.
void makePrivateDir(const std::string& path, const std::optional<ServerAccount>& owner) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    throw StoreError("cannot create " + path + ": " + std::strerror(errno));
  if (::chmod(path.c_str(), 0700) != 0) throw StoreError("cannot protect " + path + ": " + std::strerror(errno));
  if (owner && ::chown(path.c_str(), owner->uid, owner->gid) != 0)
    throw StoreError("cannot hand " + path + " to the database account: " + std::strerror(errno));
}

std::optional<uid_t> ownerOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st.st_uid;
}

// A zombie (killed, not yet reaped by its new parent) counts as gone.
bool processAlive(pid_t pid) {
  if (pid <= 0 || (::kill(pid, 0) != 0 && errno != EPERM)) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

bool isPostgresProcess(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name == "postgres";
}

// The server's process id as its lock file names it, or 0.
pid_t lockFilePid(const std::string& pgdata) {
  std::ifstream in(pgdata + "/postmaster.pid");
  long pid = 0;
  in >> pid;
  return in ? static_cast<pid_t>(pid) : 0;
}

// The server notes its state in line 8 of its lock file ("starting", "ready", ...);
// reading it avoids connection attempts that would each log a refusal while it starts.
bool lockFileSaysReady(const std::string& pgdata) {
  std::ifstream in(pgdata + "/postmaster.pid");
  std::string line;
  for (int i = 0; i < 8 && std::getline(in, line); ++i) {
  }
  return line.rfind("ready", 0) == 0;
}

std::string lastLogLine(const std::string& path) {
  std::ifstream in(path);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}

void syncDir(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

std::string conninfoValue(const std::string& value) {
  std::string out = "'";
  for (char c : value) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

PrivateCluster::PrivateCluster(std::string dataDir) : dataDir_(std::move(dataDir)) {
  while (dataDir_.size() > 1 && dataDir_.back() == '/') dataDir_.pop_back();
  if (!dataDir_.empty() && dataDir_.front() != '/') dataDir_ = fs::absolute(dataDir_).string();
}

PrivateCluster::~PrivateCluster() {
  try {
    stop();
  } catch (...) {
  }
}

bool PrivateCluster::madeIn(const std::string& dataDir) {
  std::error_code ec;
  return fs::exists(dataDir + "/pgdata/PG_VERSION", ec);
}

std::string PrivateCluster::conninfo() const {
  return "host=" + conninfoValue(socketDir()) + " port=" + std::to_string(kPort) + " user=" + kSuperuser;
}

bool PrivateCluster::serverAnswers(int timeoutMs) const {
  const std::string info = conninfo() + " dbname=postgres connect_timeout=2";
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    PGPing ping = PQping(info.c_str());
    if (ping == PQPING_OK) return true;
    // REJECT: a server is there but still starting, recovering or shutting down.
    if (ping != PQPING_REJECT || Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
}

void PrivateCluster::start() {
  if (serverPid_ > 0) {
    int status = 0;
    if (::waitpid(serverPid_, &status, WNOHANG) != serverPid_) return;
    serverPid_ = 0;  // our server has ended: start another below
  }
  const std::string socketFile = socketDir() + "/.s.PGSQL." + std::to_string(kPort);
  if (socketFile.size() >= sizeof(sockaddr_un::sun_path))
    throw StoreError("data folder path too long for the database socket: " + dataDir_);

  std::error_code ec;
  if (!fs::exists(dataDir_, ec)) {
    fs::create_directories(dataDir_, ec);
    if (ec) throw StoreError("cannot create data folder " + dataDir_ + ": " + ec.message());
    ::chmod(dataDir_.c_str(), 0700);
  }

  // One start at a time per data folder, across runs of the program.
  Fd lock = openOrThrow(dataDir_ + "/cluster.lock", O_RDWR | O_CREAT);
  while (::flock(lock.get(), LOCK_EX) != 0 && errno == EINTR) {
  }

  if (serverAnswers(0)) return;  // another run serves this folder: use it
  // A server of ours that is still starting, recovering or shutting down: wait for it.
  const pid_t previous = lockFilePid(pgdataDir());
  if (processAlive(previous) && isPostgresProcess(previous)) {
    const auto deadline = Clock::now() + 60s;
    while (processAlive(previous) && Clock::now() < deadline) {
      if (serverAnswers(0)) return;
      std::this_thread::sleep_for(50ms);
    }
  }

  const std::string binDir = findPostgresBinDir();
  if (!madeIn(dataDir_)) initialize(binDir);
  clearStaleLock();
  launch(binDir);
}

void PrivateCluster::initialize(const std::string& binDir) {
  std::error_code ec;
  const std::string target = pgdataDir();
  if (fs::exists(target, ec)) {
    // Not a cluster (no PG_VERSION). Keep whatever it holds aside rather than delete it.
    if (fs::is_empty(target, ec))
      fs::remove(target, ec);
    else
      fs::rename(target, target + ".unknown-" + timestampForName(), ec);
    if (ec) throw StoreError("cannot move aside " + target + ": " + ec.message());
  }

  std::optional<ServerAccount> account;
  if (runningAsRoot()) {
    account = serverAccountForRoot(std::nullopt);
    if (!account) throw StoreError("running as root, but no unprivileged account exists for the database server");
  }

  // initdb works in a scratch folder that becomes pgdata by one rename, so a run killed
  // half-way through leaves nothing that looks like a cluster.
  const std::string scratch = dataDir_ + "/pgdata.init";
  fs::remove_all(scratch, ec);
  makePrivateDir(scratch, account);

  Fd log = openOrThrow(dataDir_ + "/postgres.log", O_WRONLY | O_CREAT | O_APPEND);
  ChildSpec spec;
  spec.outputFd = log.get();
  spec.runAs = account;
  std::optional<Fd> scratchFd;
  std::string dirArg = scratch;
  if (account) {
    // The server's account may not be able to walk down to the data folder (a home
    // folder is 0700). We open the folder while still privileged and let the child
    // reach it through the inherited descriptor's /proc link, which needs no search
    // permission on the folders above it.
    scratchFd.emplace(openOrThrow(scratch, O_RDONLY | O_DIRECTORY));
    spec.inheritedFds = {scratchFd->get()};
    dirArg = "/proc/self/fd/3";
  }
  spec.argv = {binDir + "/initdb", "-D", dirArg, "-E", "UTF8", "--locale=C", "-U", kSuperuser,
               // Access is guarded by the 0700 socket folder; TCP is never opened.
               "--auth-local=trust", "--auth-host=reject", "--data-checksums", "--no-instructions"};
  const int status = waitChild(spawnChild(spec));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw StoreError("initdb failed: " + lastLogLine(dataDir_ + "/postgres.log"));
  if (::rename(scratch.c_str(), target.c_str()) != 0)
    throw StoreError("cannot move the new cluster into place: " + std::string(std::strerror(errno)));
  syncDir(dataDir_);
}

void PrivateCluster::clearStaleLock() {
  // Called with no server answering. The server itself refuses to start while the pid in
  // its lock file exists, which after a crash may be an unrelated program that got the
  // same id, or the killed server's own unreaped zombie; neither is a server of ours.
  const pid_t pid = lockFilePid(pgdataDir());
  if (pid > 0 && (!processAlive(pid) || !isPostgresProcess(pid))) ::unlink((pgdataDir() + "/postmaster.pid").c_str());
}

void PrivateCluster::launch(const std::string& binDir) {
  std::optional<ServerAccount> account;
  if (runningAsRoot()) {
    account = serverAccountForRoot(ownerOf(pgdataDir()));
    if (!account) throw StoreError("running as root, but no unprivileged account exists for the database server");
  }
  makePrivateDir(socketDir(), account);

  Fd log = openOrThrow(dataDir_ + "/postgres.log", O_WRONLY | O_CREAT | O_APPEND);
  std::optional<Fd> pgdataFd, socketFd;
  std::string dataArg = pgdataDir(), socketArg = socketDir();
  ChildSpec spec;
  spec.outputFd = log.get();
  spec.runAs = account;
  spec.stopWithParent = true;
  if (account) {  // see initialize(): reach both folders through inherited descriptors
    pgdataFd.emplace(openOrThrow(pgdataDir(), O_RDONLY | O_DIRECTORY));
    socketFd.emplace(openOrThrow(socketDir(), O_RDONLY | O_DIRECTORY));
    spec.inheritedFds = {pgdataFd->get(), socketFd->get()};
    dataArg = "/proc/self/fd/3";
    socketArg = "/proc/self/fd/4";
  }
  spec.argv = {binDir + "/postgres", "-D", dataArg, "-p", std::to_string(kPort), "-c", "listen_addresses=", "-c",
               "unix_socket_directories=" + socketArg, "-c", "unix_socket_permissions=0700", "-c",
               "logging_collector=off",
               // The log is for faults, not for client data: no failing statement's
               // text and no DETAIL lines (a failing row is shown there in full).
               "-c", "log_min_error_statement=panic", "-c", "log_error_verbosity=terse", "-c", "max_connections=20",
               // Nothing replicates from a private server: the least WAL lets a restore's
               // COPY into the tables it has just emptied skip the log altogether.
               "-c", "wal_level=minimal", "-c", "max_wal_senders=0"};

  // Backends of a server that was killed may hold its shared memory for a moment and
  // make the new server refuse to start; a few quick retries cover that.
  const auto deadline = Clock::now() + 60s;
  for (int attempt = 0;; ++attempt) {
    const pid_t pid = spawnChild(spec);
    for (;;) {
      if (lockFileSaysReady(pgdataDir()) && serverAnswers(0)) {
        serverPid_ = pid;
        return;
      }
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) break;
      if (Clock::now() >= deadline) {
        ::kill(pid, SIGQUIT);
        waitChild(pid);
        throw StoreError("database server did not start in time: " + lastLogLine(dataDir_ + "/postgres.log"));
      }
      std::this_thread::sleep_for(20ms);
    }
    if (attempt >= 10 || Clock::now() >= deadline)
      throw StoreError("database server did not start: " + lastLogLine(dataDir_ + "/postgres.log"));
    std::this_thread::sleep_for(300ms);
  }
}

void PrivateCluster::stop() {
  if (serverPid_ <= 0) return;
  const pid_t pid = serverPid_;
  serverPid_ = 0;
  ::kill(pid, SIGINT);  // fast shutdown
  const auto deadline = Clock::now() + 30s;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      ::kill(pid, SIGQUIT);  // immediate shutdown; the next start recovers from the WAL
      waitChild(pid);
      return;
    }
    std::this_thread::sleep_for(10ms);
  }
}

}  // namespace orbisk::store
