#include "cli/backup_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <optional>

#include "api/app.h"
#include "base/clock.h"
#include "outreach/alert_refresh.h"
#include "outreach/alert_refresher.h"
#include "store/atomic_file.h"
#include "store/backup.h"
#include "store/database.h"
#include "store/private_cluster.h"

namespace orbisk::cli {

namespace {

// The practice database of the data folder (without the outreach scan the program runs at
// opening: a backup has no use for it, a restore runs it once it has finished). The
// opening goes on in the background until opened() is asked.
std::unique_ptr<store::Database> startOpening(const Options& options) {
  const api::AppOptions app = api::appOptionsFromEnvironment(options.dataDir);
  store::DatabaseOptions db;
  db.dataDir = app.dataDir;
  db.databaseUrl = app.databaseUrl;
  return std::make_unique<store::Database>(db);
}

// Waits for the opening; false, with `error` set, when it failed.
bool opened(store::Database& db, std::string& error) {
  if (db.waitUntilOpened()) return true;
  error = db.state().error.value_or(store::INIT_FAILED);
  return false;
}

// Null, with `error` set, when it cannot be opened.
std::unique_ptr<store::Database> openPractice(const Options& options, std::string& error) {
  auto db = startOpening(options);
  return opened(*db, error) ? std::move(db) : nullptr;
}

// Whether opening the practice only starts what exists: another server's database, or
// a private one already made. (A refused restore must not leave a new one behind.)
bool practiceExists(const Options& options) {
  const api::AppOptions app = api::appOptionsFromEnvironment(options.dataDir);
  return !app.databaseUrl.empty() || store::PrivateCluster::madeIn(app.dataDir);
}

// Splits `args` into --data-dir, the named flags and the positional arguments.
struct Parsed {
  Options options;
  std::string out;
  bool yes = false;
  std::vector<std::string> positional;
};

bool parse(const std::vector<std::string>& args, bool backup, Parsed& p, std::string& error) {
  std::vector<std::string> common;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (backup && a == "--out") {
      if (i + 1 >= args.size()) return error = "--out needs a value", false;
      p.out = args[++i];
    } else if (!backup && a == "--yes") {
      p.yes = true;
    } else if (a == "--data-dir") {
      common.push_back(a);
      if (i + 1 < args.size()) common.push_back(args[++i]);
    } else if (a.rfind("--", 0) != 0) {
      p.positional.push_back(a);
    } else {
      common.push_back(a);
    }
  }
  return parseOptions(common, false, p.options, error);
}

// Reads the whole file, refusing before reading one that is larger than a backup can be.
bool readBackupFile(const std::string& path, std::string& text, std::string& error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return error = "cannot read " + path, false;
  if (static_cast<std::size_t>(info.st_size) > store::MAX_BACKUP_BYTES)
    return error = path + " is larger than a backup can be (" + std::to_string(store::MAX_BACKUP_BYTES >> 20) +
                   " MB); nothing was restored",
           false;
  std::ifstream in(path, std::ios::binary);
  text.resize(static_cast<std::size_t>(info.st_size));  // read in place: no second copy of a large file
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (!in) return error = "cannot read " + path, false;
  return true;
}

// "1 package", "3 packages".
std::string counted(std::size_t n, const std::string& noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// Asks on the terminal; anything but "y"/"yes" keeps the practice.
bool confirmOnTerminal(const std::string& path) {
  std::cerr << "This replaces every client, session and package with those in " << path << ". Continue? [y/N] "
            << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "YES";
}

}  // namespace

int runBackup(const std::vector<std::string>& args) {
  Parsed p;
  std::string error;
  if (!parse(args, true, p, error) || !p.positional.empty() || p.out.empty()) {
    std::cerr << "orbisk backup: " << (error.empty() ? "usage: orbisk backup --out FILE.json [--data-dir DIR]" : error)
              << "\n";
    return 2;
  }
  const std::unique_ptr<store::Database> db = openPractice(p.options, error);
  if (!db) {
    std::cerr << "orbisk backup: " << error << "\n";
    return 1;
  }
  try {
    store::AtomicFileWriter file(p.out);
    store::exportBackup(*db, base::nowMs(), [&](std::string_view piece) { file.write(piece); });
    file.commit();
  } catch (const std::exception& e) {
    std::cerr << "orbisk backup: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

int runRestore(const std::vector<std::string>& args) {
  Parsed p;
  std::string error;
  if (!parse(args, false, p, error) || p.positional.size() != 1) {
    std::cerr << "orbisk restore: "
              << (error.empty() ? "usage: orbisk restore FILE.json [--yes] [--data-dir DIR]" : error) << "\n";
    return 2;
  }
  const std::string& path = p.positional[0];
  // The database server starts while the file is read and checked.
  std::unique_ptr<store::Database> db = practiceExists(p.options) ? startOpening(p.options) : nullptr;
  std::string text;
  if (!readBackupFile(path, text, error)) {
    std::cerr << "orbisk restore: " << error << "\n";
    return 1;
  }
  if (text.empty()) {
    std::cerr << "orbisk restore: " << path << " is empty; nothing was restored\n";
    return 1;
  }
  // The file's checks come before the question, so a broken file is refused unasked.
  std::optional<store::CheckedBackup> checked;
  try {
    // The outreach scan of the file's clients starts as soon as they are checked; the
    // restore writes its rows (the file's own outreach rows are not restored).
    checked.emplace(store::checkBackup(text, outreach::restoreScan(base::nowMs())));
  } catch (const std::exception& e) {
    std::cerr << "orbisk restore: " << path << " was not restored: " << e.what() << "\n";
    return 1;
  }
  std::string().swap(text);  // the checked rows hold all that is restored
  if (!p.yes) {
    if (!::isatty(STDIN_FILENO)) {
      std::cerr << "orbisk restore: not asking without a terminal; add --yes to replace the practice\n";
      return 1;
    }
    if (!confirmOnTerminal(path)) {
      std::cerr << "orbisk restore: nothing was changed\n";
      return 1;
    }
  }
  if (!db) db = startOpening(p.options);
  if (!opened(*db, error)) {
    std::cerr << "orbisk restore: " << error << "\n";
    return 1;
  }
  store::RestoreCounts counts;
  try {
    counts = store::restoreBackup(*db, *checked);
  } catch (const std::exception& e) {
    std::cerr << "orbisk restore: " << path << " was not restored: " << e.what() << "\n";
    return 1;
  }
  if (!counts.alertsWritten)  // the scan failed (logged): the whole refresh tries again
    outreach::AlertRefresher(*db).refreshAlerts();
  std::cout << "Restored " << counted(counts.clients, "client") << ", " << counted(counts.sessions, "session")
            << " and " << counted(counts.packages, "package") << ".\n";
  return 0;
}

}  // namespace orbisk::cli
