// The native commands of the desktop face: argument checking and the file write,
// kept apart from GTK so they can be tested without a display.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orbisk::host {

struct SaveRequest {
  std::string bytes;        // exact file content
  std::string defaultName;  // suggested file name, handed to the dialog unchanged
  std::string filterName;   // "PDF", "CSV" or "JSON"
  std::string extension;    // "pdf", "csv" or "json"
};

// `save_pdf` {bytes: [0..255...], defaultName} and `save_text` {content, defaultName}.
// Throws api::ApiError("bad_request", ...) for a missing or mistyped argument, before any
// dialog could open.
SaveRequest parseSavePdf(const nlohmann::json& args);
SaveRequest parseSaveText(const nlohmann::json& args);
// `save_prepared_file` {fileId}: a file a command prepared (api/prepared_files.h), taken
// out of the core's keeping. Throws not_found when it is no longer there.
SaveRequest takePreparedSave(const nlohmann::json& args);

// `open_external` {url}. Only web and mail links are handed to the system opener: a page
// never needs file: or custom-scheme links opened, and those could start other programs.
std::string parseOpenExternal(const nlohmann::json& args);

// Writes the whole content to `path`, creating it or replacing its content. Returns an
// empty string on success, otherwise the operating system's error text.
std::string writeWholeFile(const std::string& path, const std::string& bytes);

}  // namespace orbisk::host
