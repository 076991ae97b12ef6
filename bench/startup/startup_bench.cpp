// Start-up benchmark (not a test). Each measured run is a fresh process: the parent
// notes the time, forks and execs this program in child mode, and stops the clock when
// the child reports that its first loadWorkspaceData has been answered.
//
//   orbisk_startup_bench [--runs N]
//
// Scenarios: "cold" (new data folder: initdb, server start, migration), "warm" (the
// cluster exists, its server is stopped), "running" (a server for the folder is up).
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "api/app.h"
#include "store/private_cluster.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Peak resident memory (kB) of a process, from /proc.
long peakRssKb(const std::string& pid) {
  std::ifstream status("/proc/" + pid + "/status");
  std::string word;
  while (status >> word)
    if (word == "VmHWM:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
  return 0;
}

// Sum of the current resident memory of the server and its backends (shared buffers are
// counted once per process that touched them, so this overstates the real total).
long serverRssKb(const std::string& dataDir) {
  std::ifstream lock(dataDir + "/pgdata/postmaster.pid");
  std::string postmaster;
  lock >> postmaster;
  long total = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (!std::all_of(pid.begin(), pid.end(), ::isdigit)) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::string state, ppid;
    std::istringstream rest(line.substr(close + 2));
    rest >> state >> ppid;
    if (pid != postmaster && ppid != postmaster) continue;
    std::ifstream status(entry.path() / "status");
    std::string word;
    while (status >> word)
      if (word == "VmRSS:") {
        long kb = 0;
        status >> kb;
        total += kb;
      }
  }
  return total;
}

// Child mode: start the core as the program does, answer one loadWorkspaceData, report.
int runChild(const std::string& dataDir, const std::string& configDir) {
  orbisk::api::AppOptions options;
  options.dataDir = dataDir;
  options.configDir = configDir;
  orbisk::api::App app(options);
  const auto reply = app.commands().call("loadWorkspaceData", nlohmann::json::object());
  const bool ok = reply.contains("/result/stats"_json_pointer);
  const std::string line = std::string(ok ? "ok " : "failed ") + std::to_string(peakRssKb("self")) + " " +
                           std::to_string(serverRssKb(dataDir)) + "\n";
  if (::write(3, line.data(), line.size()) < 0) return 1;
  return ok ? 0 : 1;
}

struct Sample {
  double ms = 0;
  long appKb = 0, serverKb = 0;
  bool ok = false;
};

Sample measure(const std::string& self, const std::string& dataDir, const std::string& configDir) {
  int report[2];
  if (::pipe(report) != 0) std::exit(2);
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(report[1], 3);
    ::execl(self.c_str(), self.c_str(), "--child", dataDir.c_str(), configDir.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(report[1]);
  char buf[128] = {};
  ssize_t n = ::read(report[0], buf, sizeof buf - 1);
  const auto answered = Clock::now();
  ::close(report[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);  // includes the server's shutdown, not timed
  Sample s;
  s.ms = std::chrono::duration<double, std::milli>(answered - start).count();
  char word[16] = {};
  if (n > 0 && std::sscanf(buf, "%15s %ld %ld", word, &s.appKb, &s.serverKb) == 3) s.ok = std::strcmp(word, "ok") == 0;
  return s;
}

void report(const char* scenario, std::vector<Sample> samples) {
  std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.ms < b.ms; });
  long app = 0, server = 0;
  bool ok = true;
  for (const auto& s : samples) {
    app = std::max(app, s.appKb);
    server = std::max(server, s.serverKb);
    ok = ok && s.ok;
  }
  std::printf("%-8s runs=%zu  min=%.0f ms  median=%.0f ms  max=%.0f ms  app peak RSS=%.1f MiB  server RSS=%.1f MiB%s\n",
              scenario, samples.size(), samples.front().ms, samples[samples.size() / 2].ms, samples.back().ms,
              app / 1024.0, server / 1024.0, ok ? "" : "  (some runs FAILED)");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--child") return runChild(argv[2], argv[3]);
  int runs = 5;
  if (argc == 3 && std::string(argv[1]) == "--runs") runs = std::max(1, std::atoi(argv[2]));
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  ::setenv("ORBISK_NO_KEYRING", "1", 1);

  std::string root = (fs::temp_directory_path() / "orbisk-startup-bench-XXXXXX").string();
  if (!::mkdtemp(root.data())) return 2;

  std::vector<Sample> cold, warm, running;
  for (int i = 0; i < runs; ++i) {
    const std::string dir = root + "/cold-" + std::to_string(i);
    cold.push_back(measure(self, dir, dir + "-config"));
  }
  const std::string dir = root + "/cold-0";
  for (int i = 0; i < runs; ++i) warm.push_back(measure(self, dir, dir + "-config"));
  {
    orbisk::store::PrivateCluster server(dir);
    server.start();
    for (int i = 0; i < runs; ++i) running.push_back(measure(self, dir, dir + "-config"));
  }
  report("cold", cold);
  report("warm", warm);
  report("running", running);
  fs::remove_all(root);
  return 0;
}
