#include "api/backup_commands.h"
#include "base/clock.h"

#include <chrono>
#include <mutex>
#include <optional>

#include "api/explorer_commands.h"
#include "api/prepared_files.h"
#include "api/random_id.h"

#include "i18n/strings.h"
#include "store/backup.h"
#include "store/diagnostic_log.h"
#include "store/revenue_text.h"
#include "store/sample_data.h"
#include "workspace/csv_export.h"

namespace orbisk::api {

namespace {

// The file the page checked before asking to wipe: kept, so the restore that follows the
// user's yes does not send, parse and check a large file a second time. One at a time,
// for ten minutes at most.
class KeptCheck {
 public:
  std::string keep(store::CheckedBackup checked) {
    std::lock_guard lock(mutex_);
    id_ = randomHex(16);
    checked_.emplace(std::move(checked));
    at_ = std::chrono::steady_clock::now();
    return id_;
  }
  // The kept file if `id` names it and it is still fresh; it is handed over once.
  std::optional<store::CheckedBackup> take(const std::string& id) {
    std::lock_guard lock(mutex_);
    std::optional<store::CheckedBackup> out;
    if (checked_ && id == id_ && std::chrono::steady_clock::now() - at_ < std::chrono::minutes(10))
      out.emplace(std::move(*checked_));
    if (id == id_) forget();
    return out;
  }
  void drop(const std::string& id) {
    std::lock_guard lock(mutex_);
    if (id == id_) forget();
  }

 private:
  void forget() {
    checked_.reset();
    id_.clear();
  }
  std::mutex mutex_;
  std::string id_;
  std::optional<store::CheckedBackup> checked_;
  std::chrono::steady_clock::time_point at_;
};

}  // namespace

void registerBackupCommands(CommandTable& table, Services& services) {
  std::shared_ptr<Services::State> state = services.state;
  const ExplorerIndexSource explorerIndex = registerExplorerCommands(table, services);

  // The backup's text and file name. With `prepare`, the file is kept for the page to save
  // (the desktop window's save dialog, or the download) and only its id is answered: a
  // large practice's file never travels through the page inside a JSON answer.
  table.add("exportBackup", [state](const Json& args) {
    try {
      store::BackupFile file = store::exportBackup(state->openedDatabase(), base::nowMs());
      if (args.value("prepare", false))
        return Json{{"fileId", prepareFile(std::move(file.text), file.fileName, "application/json")},
                    {"fileName", file.fileName}};
      return Json{{"text", std::move(file.text)}, {"fileName", std::move(file.fileName)}};
    } catch (const std::exception& e) {
      store::logDiagnostic("Failed to export backup:", e.what());
      throw ApiError("failed", e.what());
    }
  });

  // Replaces the practice with the file's; an empty text does nothing. Refused files
  // change nothing and say why. The outreach list is found again for the new clients.
  // checkOnly: the file's checks alone, before the page asks to wipe; the checked file is
  // kept under the answer's `checkId`, which the restore may name instead of the text.
  const auto kept = std::make_shared<KeptCheck>();
  table.add(
      "restoreBackup", writeCommand(state, [state, kept](const Json& args) {
        const std::string checkId = args.value("checkId", "");
        static const std::string noText;
        const std::string& text = checkId.empty() ? requireText(args, "text") : noText;
        if (checkId.empty() && text.empty()) return Json{{"restored", false}};
        const bool checkOnly = args.value("checkOnly", false);
        store::RestoreCounts counts;
        try {
          if (checkOnly) {
            if (!checkId.empty()) throw ApiError("bad_request", "checkOnly takes the file's text");
            return Json{{"restored", false}, {"checked", true}, {"checkId", kept->keep(store::checkBackup(text))}};
          }
          if (checkId.empty()) {
            counts = store::restoreBackup(state->openedDatabase(), text);
          } else {
            std::optional<store::CheckedBackup> checked = kept->take(checkId);
            if (!checked) throw ApiError("bad_request", i18n::text(messageLanguage(args), "backupCheckExpired"));
            counts = store::restoreBackup(state->openedDatabase(), *checked);
          }
        } catch (const store::BackupRefusal& e) {
          store::logDiagnostic("Failed to restore backup:", e.what());
          if (e.formatInvalid)
            throw ApiError("bad_request", i18n::englishOrTurkish("invalidBackupFile", messageLanguage(args)));
          throw workspace::Refusal("backupRefused", {{"reason", e.message(messageLanguage(args))}});
        } catch (const ApiError&) {
          throw;
        } catch (const std::exception& e) {
          store::logDiagnostic("Failed to restore backup:", e.what());
          throw ApiError("failed",
                         i18n::substitute(i18n::text(messageLanguage(args), "backupRefused"), {{"reason", e.what()}}));
        }
        state->alerts->releaseRefreshes();
        state->alerts->refreshAlerts();
        // The outreach views ask for their own pages: the whole alert list (megabytes for a
        // large practice) is not part of the answer.
        return Json{{"restored", true},
                    {"clients", counts.clients},
                    {"sessions", counts.sessions},
                    {"packages", counts.packages}};
      }));

  // The explorer's rows as CSV: the text to copy, and the file (byte-order mark first)
  // for the save dialog or the download.
  table.add("buildCsv", [explorerIndex](const Json& args) {
    workspace::CsvRequest request;
    request.kind = requireString(args, "kind");
    request.searchText = args.value("searchText", "");
    request.sortKey = args.value("sortKey", "name");
    request.descending = args.value("descending", false);
    request.language = messageLanguage(args);
    request.numberLocale = store::systemNumberLocale();
    request.nowMs = base::nowMs();
    const auto index = explorerIndex(request.language);
    try {
      const workspace::CsvFile file = workspace::buildCsv(*index, request);
      return Json{{"text", file.text}, {"download", file.download()}, {"fileName", file.fileName}};
    } catch (const std::invalid_argument& e) {
      throw ApiError("bad_request", e.what());
    }
  });

  // The user said no to the wipe: the kept file is let go at once.
  table.add("forgetCheckedBackup", [kept](const Json& args) {
    kept->drop(requireString(args, "checkId"));
    return Json{{"forgotten", true}};
  });

  table.add("loadSampleData", writeCommand(state, [state](const Json& args) {
              try {
                store::loadSampleData(state->openedDatabase(), messageLanguage(args));
              } catch (const std::exception& e) {
                store::logDiagnostic("Failed to load sample data:", e.what());
                throw ApiError("failed", e.what());
              }
              state->alerts->releaseRefreshes();
              state->alerts->refreshAlerts();
              return Json{{"loaded", true}};
            }));
}

}  // namespace orbisk::api
