#include "store/server_process.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/store_error.h"

namespace orbisk::store {

bool runningAsRoot() { return ::geteuid() == 0; }

std::optional<ServerAccount> serverAccountForRoot(std::optional<uid_t> existingOwner) {
  auto fromPasswd = [](const passwd* pw) -> std::optional<ServerAccount> {
    if (!pw || pw->pw_uid == 0) return std::nullopt;
    return ServerAccount{pw->pw_uid, pw->pw_gid, pw->pw_name};
  };
  if (existingOwner && *existingOwner != 0) {
    if (auto a = fromPasswd(::getpwuid(*existingOwner))) return a;
    // An owner without a passwd entry still works: its own group id.
    return ServerAccount{*existingOwner, static_cast<gid_t>(*existingOwner), std::to_string(*existingOwner)};
  }
  for (const char* name : {"orbisk", "nobody"})
    if (auto a = fromPasswd(::getpwnam(name))) return a;
  return std::nullopt;
}

pid_t spawnChild(const ChildSpec& spec) {
  // Everything the child needs is prepared before fork: after it only async-signal-safe
  // calls are allowed, since other threads of ours may hold locks.
  std::vector<char*> argv;
  for (const auto& a : spec.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();

  pid_t pid = ::fork();
  if (pid < 0) throw StoreError(std::string("fork failed: ") + std::strerror(errno));
  if (pid > 0) return pid;

  ::setsid();
  // Our threads may block stop signals (to wait for them in one place); the server must
  // start with none blocked.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // Move the inherited descriptors and the output out of the way first, so dup2 onto
  // 1, 2, 3, 4, ... never overwrites one that is still to be copied.
  const int out = spec.outputFd >= 0 ? ::fcntl(spec.outputFd, F_DUPFD, 100) : -1;
  std::vector<int> moved;
  for (int fd : spec.inheritedFds) moved.push_back(::fcntl(fd, F_DUPFD, 100));
  for (size_t i = 0; i < moved.size(); ++i)
    if (moved[i] < 0 || ::dup2(moved[i], 3 + static_cast<int>(i)) < 0) ::_exit(126);
  if (out >= 0) {
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
  }
  int devnull = ::open("/dev/null", O_RDONLY);
  if (devnull >= 0) ::dup2(devnull, STDIN_FILENO);
  ::syscall(SYS_close_range, 3 + moved.size(), ~0U, 0);

  if (::chdir("/") != 0) ::_exit(126);
  if (spec.runAs) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(spec.runAs->gid) != 0 || ::setuid(spec.runAs->uid) != 0) ::_exit(126);
  }
  if (spec.stopWithParent) {
    // Set after the account switch, which clears it. SIGINT is the server's fast
    // shutdown: committed work is safe, open sessions are rolled back.
    ::prctl(PR_SET_PDEATHSIG, SIGINT);
    if (::getppid() != parent) ::_exit(0);
  }
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

int waitChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace orbisk::store
