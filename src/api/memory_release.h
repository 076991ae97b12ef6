// Memory freed by the commands goes back to the system once the program falls quiet.
// A large answer (a practice's worth of rows) is freed within the allocator, which keeps
// the pages for later unless asked to return them; commands ask for nothing of the kind
// themselves, so the table marks each one's start and end here.
#pragma once

namespace orbisk::api {

// Held while a command runs. After the last one ends and none starts for a moment, the
// allocator's free pages are handed back to the system.
class CommandInFlight {
 public:
  CommandInFlight();
  ~CommandInFlight();
  CommandInFlight(const CommandInFlight&) = delete;
  CommandInFlight& operator=(const CommandInFlight&) = delete;
};

// How many times the free pages have been handed back (for tests).
unsigned long memoryReleases();

}  // namespace orbisk::api
