// Waiting in tests: a condition polled until it holds or a limit has passed, instead of a
// fixed sleep that hopes the other side is done by then.
#pragma once

#include <chrono>
#include <thread>

namespace orbisk::testing {

// True as soon as `done()` is; false when `limit` passed first.
template <class Condition>
bool waitUntil(Condition&& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace orbisk::testing
