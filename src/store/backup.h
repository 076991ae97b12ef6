// The backup file: the whole practice as one JSON document, and the restore that puts
// such a document back in place of the practice.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "store/alert_repository.h"
#include "store/store_error.h"

namespace orbisk::store {

class Database;

struct BackupFile {
  std::string text;      // two-space indented JSON
  std::string fileName;  // "orbisk-backup-YYYY-MM-DD.json"
};

// Every row of clients, sessions, transit_alerts and packages, exported at `nowMs`
// (UTC milliseconds).
BackupFile exportBackup(Database& db, std::int64_t nowMs);
// The same document handed to `sink` a piece at a time (a few MB each), so a large
// practice's file is never held whole in memory; returns the file's name.
using BackupSink = std::function<void(std::string_view)>;
std::string exportBackup(Database& db, std::int64_t nowMs, const BackupSink& sink);

// Larger files are refused before they are parsed: the parsed document takes about
// twice the text's size in memory.
inline constexpr std::size_t MAX_BACKUP_BYTES = 256u * 1024 * 1024;

// The outreach scan of a file's active clients: the rows the whole refresh would insert
// for them, in its order. Once `cancelled` is set it may stop early (the rows are unused).
using AlertScan =
    std::function<std::vector<NewAlert>(const std::vector<ScanClient>& clients, const std::atomic<bool>& cancelled)>;

// A file that cannot be restored. The reason is a string-table key with its values (and,
// for a row, the key and values naming the row), so a page can say it in its language;
// what() says it in English, as the command line and the log show it. `formatInvalid`
// marks the "invalid format" case (clients or sessions missing).
struct BackupRefusal : StoreError {
  using Values = std::map<std::string, std::string>;
  BackupRefusal(std::string key, Values values, std::string whereKey = "", Values whereValues = {},
                bool formatInvalid = false);
  // The reason in the language of `code`: "clients row 3: 'name' is missing".
  std::string message(std::string_view code) const;

  std::string key, whereKey;
  Values values, whereValues;
  bool formatInvalid;
};

struct RestoreCounts {
  std::size_t clients = 0, sessions = 0, packages = 0;
  bool alertsWritten = false;  // the outreach scan's rows came in with the restore (see restoreBackup)
};

// A file whose every row has been checked, held ready to be restored (without the
// parsed document, which is dropped after the checks).
class CheckedBackup {
 public:
  ~CheckedBackup();
  CheckedBackup(CheckedBackup&&) noexcept;
  const RestoreCounts& counts() const { return counts_; }

 private:
  friend CheckedBackup checkBackup(const std::string& text, AlertScan scan);
  friend RestoreCounts restoreBackup(Database& db, const CheckedBackup& checked);
  struct Rows;
  CheckedBackup();
  std::unique_ptr<Rows> rows_;
  RestoreCounts counts_;
};

// The checks of a restore: throws BackupRefusal saying why, touches nothing. With
// `scan`, the outreach scan of the file's active clients starts as soon as they are
// checked, on a thread of its own: it needs no database, so it runs beside the rest of the
// checks and the restore's copy, and the restore writes its rows (see restoreBackup).
CheckedBackup checkBackup(const std::string& text, AlertScan scan = {});

// Wipes the practice and inserts the checked rows as one transaction: a failure leaves
// the database as it was. The outreach refresh is the caller's to run afterwards, unless
// the check made the scan: then its rows go into the emptied alert table with the
// restored ones, as the refresh would write them (`alertsWritten`). A scan that failed is
// logged and leaves the refresh to the caller again; a running program's visible list
// wants reading again either way. A checked file is restored once.
RestoreCounts restoreBackup(Database& db, const CheckedBackup& checked);
// Both steps: a refused file touches nothing.
inline RestoreCounts restoreBackup(Database& db, const std::string& text) {
  return restoreBackup(db, checkBackup(text));
}

// Empties the four practice tables; for use inside Database::transaction. It takes the
// locks of all four before it wipes, so an outreach refresh writing meanwhile finishes
// first (or waits for the transaction), and neither waits on a lock the other holds.
void wipePractice(Database& db);

}  // namespace orbisk::store
