#include "api/memory_release.h"

#include <malloc.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orbisk::api {

namespace {

// Quiet this long after the last command before the pages go back: a burst of commands
// (a page load asks for a dozen answers, typing asks once per key) is released once, after
// its last answer is sent. Handing pages back takes 10-20 ms on a large practice, and a
// command starting meanwhile may wait for it: typing stays clear of it.
constexpr auto QUIET = std::chrono::milliseconds(500);

class Releaser {
 public:
  void started() {
    std::lock_guard lock(mutex_);
    ++inFlight_;
    ++activity_;
    startThread();
  }
  void ended() {
    {
      std::lock_guard lock(mutex_);
      --inFlight_;
      ++activity_;
      pending_ = true;
    }
    wake_.notify_one();
  }
  unsigned long releases() {
    std::lock_guard lock(mutex_);
    return releases_;
  }

 private:
  void startThread() {
    if (started_) return;
    started_ = true;
    std::thread([this] { run(); }).detach();
  }
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return pending_ && inFlight_ == 0; });
      const unsigned long seen = activity_;
      if (wake_.wait_for(lock, QUIET, [&] { return activity_ != seen; })) continue;
      pending_ = false;
      lock.unlock();
      malloc_trim(0);
      lock.lock();
      ++releases_;
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  long inFlight_ = 0;
  unsigned long activity_ = 0, releases_ = 0;
  bool pending_ = false, started_ = false;
};

// Never destroyed: its thread may still wait on it while the program exits.
Releaser& releaser() {
  static Releaser* one = new Releaser;
  return *one;
}

}  // namespace

CommandInFlight::CommandInFlight() { releaser().started(); }
CommandInFlight::~CommandInFlight() { releaser().ended(); }

unsigned long memoryReleases() { return releaser().releases(); }

}  // namespace orbisk::api
