// Collects what reaches the diagnostic log while it lives.
#pragma once

#include <mutex>
#include <string>

#include "store/diagnostic_log.h"

namespace orbisk::testing {

class LogCapture {
 public:
  LogCapture() {
    store::setDiagnosticLogObserver([this](const std::string& line) {
      std::lock_guard lock(mutex_);
      text_ += line;
    });
  }
  ~LogCapture() { store::setDiagnosticLogObserver(nullptr); }
  std::string text() {
    std::lock_guard lock(mutex_);
    return text_;
  }

 private:
  std::mutex mutex_;
  std::string text_;
};

}  // namespace orbisk::testing
