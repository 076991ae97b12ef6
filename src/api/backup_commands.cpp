#include "api/backup_commands.h"

#include <chrono>

#include "api/explorer_commands.h"
#include "api/prepared_files.h"

#include "i18n/strings.h"
#include "store/backup.h"
#include "store/diagnostic_log.h"
#include "store/revenue_text.h"
#include "store/sample_data.h"
#include "workspace/csv_export.h"

namespace orbisk::api {

namespace {

std::int64_t nowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void registerBackupCommands(CommandTable& table, Services& services) {
  std::shared_ptr<Services::State> state = services.state;
  const ExplorerIndexSource explorerIndex = registerExplorerCommands(table, services);

  // The backup's text and file name. With `prepare`, the file is kept for the page to save
  // (the desktop window's save dialog, or the download) and only its id is answered: a
  // large practice's file never travels through the page inside a JSON answer.
  table.add("exportBackup", [state](const Json& args) {
    try {
      store::BackupFile file = store::exportBackup(state->openedDatabase(), nowMillis());
      if (args.value("prepare", false))
        return Json{{"fileId", prepareFile(std::move(file.text), file.fileName, "application/json")},
                    {"fileName", file.fileName}};
      return Json{{"text", std::move(file.text)}, {"fileName", std::move(file.fileName)}};
    } catch (const std::exception& e) {
      store::logDiagnostic("Yedek alınamadı:", e.what());
      throw ApiError("failed", e.what());
    }
  });

  // Replaces the practice with the file's; an empty text does nothing. Refused files
  // change nothing and say why. The outreach list is found again for the new clients.
  table.add("restoreBackup", writeCommand(state, [state](const Json& args) {
    const std::string text = requireString(args, "text");
    if (text.empty()) return Json{{"restored", false}};
    // checkOnly: the file's checks alone, before the page asks to wipe.
    const bool checkOnly = args.value("checkOnly", false);
    store::RestoreCounts counts;
    try {
      if (checkOnly) {
        store::checkBackupFile(text);
        return Json{{"restored", false}, {"checked", true}};
      }
      counts = store::restoreBackup(state->openedDatabase(), text);
    } catch (const store::BackupRefusal& e) {
      store::logDiagnostic("Yedek yüklenirken hata:", e.what());
      if (e.formatInvalid)
        throw ApiError("bad_request", i18n::englishOrTurkish("invalidBackupFile", messageLanguage(args)));
      throw workspace::Refusal("backupRefused", {{"reason", e.what()}});
    } catch (const std::exception& e) {
      store::logDiagnostic("Yedek yüklenirken hata:", e.what());
      throw ApiError("failed", i18n::substitute(i18n::text(messageLanguage(args), "backupRefused"),
                                                {{"reason", e.what()}}));
    }
    state->database->releaseRefreshes();
    state->database->refreshAlerts();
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
    request.nowMs = nowMillis();
    const auto index = explorerIndex(request.language);
    try {
      const workspace::CsvFile file = workspace::buildCsv(*index, request);
      return Json{{"text", file.text}, {"download", file.download()}, {"fileName", file.fileName}};
    } catch (const std::invalid_argument& e) {
      throw ApiError("bad_request", e.what());
    }
  });

  table.add("loadSampleData", writeCommand(state, [state](const Json& args) {
    try {
      store::loadSampleData(state->openedDatabase(), messageLanguage(args));
    } catch (const std::exception& e) {
      store::logDiagnostic("Örnek veri yüklenirken hata:", e.what());
      throw ApiError("failed", e.what());
    }
    state->database->releaseRefreshes();
    state->database->refreshAlerts();
    return Json{{"loaded", true}};
  }));
}

}  // namespace orbisk::api
