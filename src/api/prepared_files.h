// Files the core has made for the user to save (PDF reports, receipts). A command keeps
// the finished bytes here and answers only their id; the page then has the desktop
// window's save dialog write them, or downloads them from the loopback server. So a
// document never travels through the page as JSON.
#pragma once

#include <optional>
#include <string>

namespace orbisk::api {

struct PreparedFile {
  std::string bytes;
  std::string fileName;     // the name the save dialog or the download suggests
  std::string contentType;  // e.g. "application/pdf"
};

// Keeps a file and returns its id (32 hex digits from the kernel's random source). A file
// not fetched within ten minutes is dropped; so are the oldest when more than 16 wait.
std::string prepareFile(std::string bytes, std::string fileName, std::string contentType);

// Hands a file over once: a second call with the same id finds nothing.
std::optional<PreparedFile> takePreparedFile(const std::string& id);

// A well-formed id (what prepareFile returns); anything else never names a file.
bool isPreparedFileId(const std::string& id);

}  // namespace orbisk::api
