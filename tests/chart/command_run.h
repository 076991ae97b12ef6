// Runs a command-line entry point and captures what it prints.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbisk::chart::testing_support {

struct CommandRun {
  int code;
  std::string out, err;
};

template <typename Command>
CommandRun runCapturing(Command command, const std::vector<std::string>& args) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int code = command(args);
  return {code, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
}

}  // namespace orbisk::chart::testing_support
