// Starting the PostgreSQL programs as child processes, and the unprivileged account
// they run under when this program runs as root (initdb and postgres refuse root).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace orbisk::store {

struct ServerAccount {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;
};

bool runningAsRoot();

// The account for a server started by root: the owner of an existing cluster folder
// (`existingOwner`), else the system account "orbisk", else "nobody".
std::optional<ServerAccount> serverAccountForRoot(std::optional<uid_t> existingOwner);

struct ChildSpec {
  std::vector<std::string> argv;       // argv[0] is the program's full path
  int outputFd = -1;                   // the child's stdout and stderr; -1 keeps ours
  std::vector<int> inheritedFds;       // become fds 3, 4, ... in the child, in order
  std::optional<ServerAccount> runAs;  // switch to this account before exec
  bool stopWithParent = false;         // fast-shutdown signal when our thread dies
};

// fork + exec. The child leaves our process group (a Ctrl-C on the terminal is for us,
// not for the server: we stop it ourselves) and closes every other descriptor.
pid_t spawnChild(const ChildSpec& spec);

// Waits for the child; returns its exit status as waitpid reports it.
int waitChild(pid_t pid);

}  // namespace orbisk::store
