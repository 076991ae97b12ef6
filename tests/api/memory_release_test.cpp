// The allocator's free pages go back to the system after the last command has ended,
// never while one is still running.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "api/command_table.h"
#include "api/memory_release.h"

namespace orbisk::api {
namespace {

TEST(MemoryRelease, FreePagesGoBackOnceTheLastCommandHasEnded) {
  CommandTable table;
  unsigned long atStart = 0, atEnd = 0;
  table.add("slow", [&](const Json&) {
    atStart = memoryReleases();
    std::vector<std::string> garbage(20'000, std::string(200, 'x'));  // some memory to free
    std::this_thread::sleep_for(std::chrono::milliseconds(700));      // past the quiet time
    atEnd = memoryReleases();
    return Json(garbage.size());
  });
  ASSERT_EQ(table.call("slow", Json::object())["result"], 20'000);
  EXPECT_EQ(atEnd, atStart) << "released while a command was running";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (memoryReleases() == atEnd && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GT(memoryReleases(), atEnd) << "nothing released after the command ended";
}

}  // namespace
}  // namespace orbisk::api
