/*
 * Keeps prepared files in one process-wide deque, oldest first, behind one mutex. prepareFile
 * appends under a fresh id and then trims; takePreparedFile checks the id's shape, trims, then
 * moves the match out and erases it.
 */
#include "api/prepared_files.h"

#include <chrono>
#include <deque>
#include <mutex>

#include "api/random_id.h"

namespace orbisk::api {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kKeptFor = std::chrono::minutes(10);
constexpr std::size_t kMostKept = 16;

struct Waiting {
  std::string id;
  Clock::time_point madeAt;
  PreparedFile file;
};

std::mutex mutex;
std::deque<Waiting> waiting;  // oldest first

void dropStale(Clock::time_point now) {
  // Entries are appended in time order under the lock, so stopping at the first fresh one leaves
  // no stale one behind; with 17 entries the oldest goes.
  while (!waiting.empty() && (now - waiting.front().madeAt > kKeptFor || waiting.size() > kMostKept))
    waiting.pop_front();
}

}  // namespace

std::string prepareFile(std::string bytes, std::string fileName, std::string contentType) {
  // Made before the lock is taken, so the kernel read does not hold up other callers.
  std::string id = randomHex(16);
  std::lock_guard lock(mutex);
  waiting.push_back({id, Clock::now(), {std::move(bytes), std::move(fileName), std::move(contentType)}});
  dropStale(Clock::now());
  return id;
}

std::optional<PreparedFile> takePreparedFile(const std::string& id) {
  if (!isPreparedFileId(id)) return std::nullopt;
  std::lock_guard lock(mutex);
  dropStale(Clock::now());
  for (auto it = waiting.begin(); it != waiting.end(); ++it) {
    if (it->id != id) continue;
    PreparedFile file = std::move(it->file);
    waiting.erase(it);
    return file;
  }
  return std::nullopt;
}

bool isPreparedFileId(const std::string& id) {
  if (id.size() != 32) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace orbisk::api
