// Telling a full disk from other reasons a database could not be opened or started.
#pragma once

#include <cstdint>
#include <string>

namespace orbisk::store {

// Bytes an unprivileged writer may still use on the file system holding `path` (the
// nearest existing folder above it when it does not exist yet); -1 when unknown.
std::int64_t freeBytes(const std::string& path);

// True when a failure to open the database in `dataDir` most likely comes from a full
// disk: the server's log ends with "No space left on device" in its last lines, or the
// disk has less room left than a new cluster needs.
bool looksLikeFullDisk(const std::string& dataDir, const std::string& serverLogPath);

// The message shown for it.
std::string fullDiskMessage(const std::string& dataDir);

}  // namespace orbisk::store
