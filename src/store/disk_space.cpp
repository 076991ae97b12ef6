/*
 * Tells a full disk from other opening failures by two signs: the server log's last lines mention
 * the system's no-space error, or the free room is below what a new cluster needs. freeBytes
 * measures that room on the nearest folder that exists.
 */
#include "store/disk_space.h"

#include <sys/statvfs.h>

#include <deque>
#include <filesystem>
#include <fstream>

namespace orbisk::store {

namespace {
// A new cluster takes about 40 MB and its first WAL segment 16 MB more.
constexpr std::int64_t ROOM_FOR_A_CLUSTER = 64ll << 20;
// Only this many trailing lines are searched, so an old no-space error further up the log no
// longer counts.
constexpr std::size_t LOG_LINES_READ = 40;
}  // namespace

std::int64_t freeBytes(const std::string& path) {
  std::filesystem::path at(path);
  std::error_code ec;
  // Climbs to an existing ancestor, e.g. "/data/a/b" to "/data/a" to "/data"; a root is its own
  // parent, which ends the climb.
  while (!at.empty() && !std::filesystem::exists(at, ec) && at.has_parent_path() && at != at.parent_path())
    at = at.parent_path();
  struct statvfs fs {};
  if (::statvfs(at.c_str(), &fs) != 0) return -1;
  return static_cast<std::int64_t>(fs.f_bavail) * static_cast<std::int64_t>(fs.f_frsize);
}

bool looksLikeFullDisk(const std::string& dataDir, const std::string& serverLogPath) {
  // An unreadable log yields no lines, and only the free-room test decides.
  std::ifstream in(serverLogPath);
  std::deque<std::string> last;
  for (std::string line; std::getline(in, line);) {
    last.push_back(std::move(line));
    if (last.size() > LOG_LINES_READ) last.pop_front();
  }
  for (const auto& line : last)
    if (line.find("No space left on device") != std::string::npos) return true;
  const std::int64_t free = freeBytes(dataDir);
  // -1 (unknown room) never counts as full.
  return free >= 0 && free < ROOM_FOR_A_CLUSTER;
}

std::string fullDiskMessage(const std::string& dataDir) { return "no space left on the disk holding " + dataDir; }

}  // namespace orbisk::store
