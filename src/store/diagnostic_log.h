// The diagnostic log: one line per background failure, to stderr and to a log file in
// the data folder. Callers pass a short context prefix ("SQL query error:") and a text
// that must never hold personal data or secrets.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orbisk::store {

std::string diagnosticLogPath(const std::string& dataDir);  // `<dataDir>/orbisk.log`

// Appends to diagnosticLogPath(dataDir) from now on (stderr always). Safe to call again.
void openDiagnosticLog(const std::string& dataDir);

// Writes "<timestamp> <prefix> <text>". Thread-safe.
void logDiagnostic(std::string_view prefix, std::string_view text);

// Tests watch what reaches the log; pass an empty function to stop watching.
void setDiagnosticLogObserver(std::function<void(const std::string& line)> observer);

}  // namespace orbisk::store
