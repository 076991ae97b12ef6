// Commands of the practice data store: the database's state, the workspace load, the
// outreach list and the preferences.
#include <ctime>
#include <mutex>

#include "api/backup_commands.h"
#include "api/commands.h"
#include "base/row_id.h"
#include "store/diagnostic_log.h"
#include "store/revenue_text.h"
#include "store/workspace_data.h"
#include "workspace/practice_figures.h"

namespace orbisk::api {

namespace {

int currentLocalYear() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm.tm_year + 1900;
}

// Optional text argument: absent or null gives nullopt.
std::optional<std::string> optionalString(const Json& args, const char* name) {
  if (!args.is_object()) throw ApiError("bad_request", "arguments must be an object");
  auto it = args.find(name);
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw ApiError("bad_request", std::string("argument '") + name + "' must be a string");
  return it->get<std::string>();
}

// The last revenue text and what it was made from.
struct RevenueCache {
  std::mutex mutex;
  std::string key;
  std::string text;
};

}  // namespace

void registerStoreCommands(CommandTable& table, Services& services) {
  std::shared_ptr<Services::State> state = services.state;

  table.add("databaseState", [state](const Json&) {
    const store::DatabaseState s = state->database->state();
    // Where the data and the log are, for the page's message when the opening failed.
    return Json{{"loading", s.loading},
                {"error", s.error ? Json(*s.error) : Json(nullptr)},
                {"diskFull", s.diskFull},
                {"dataDir", state->options.dataDir},
                {"logPath", store::diagnosticLogPath(state->options.dataDir)}};
  });

  table.add("loadWorkspaceData", [state](const Json& args) {
    store::WorkspaceLoadInput input;
    input.selectedClientId = optionalString(args, "selectedClientId");
    if (input.selectedClientId && !base::isUuid(*input.selectedClientId))
      throw ApiError("bad_request", "argument 'selectedClientId' must be a client id");
    // The currency picked in the new-session form, shown with 0 when there is no revenue.
    input.formCurrency = optionalString(args, "formCurrency").value_or("$");
    input.currentYear = currentLocalYear();
    input.numberLocale = store::systemNumberLocale();
    state->database->waitUntilOpened();
    return store::loadWorkspaceData(*state->database, input);
  });

  // The dashboard's figures and the sidebar's status counts, from the practice in memory.
  // The revenue passes over every session: it is kept until sessions or packages change.
  const auto revenues = std::make_shared<RevenueCache>();
  table.add("workspaceSummary", [state, revenues](const Json& args) {
    const std::string currency = optionalString(args, "formCurrency").value_or("$");
    const int year = currentLocalYear();
    const std::string locale = store::systemNumberLocale();
    state->syncPractice();
    return state->practice->read([&](const workspace::PracticeData& practice) {
      const std::string key = std::to_string(practice.tables.sessions) + '|' +
                              std::to_string(practice.tables.packages) + '|' + std::to_string(year) + '|' + currency +
                              '|' + locale;
      std::string revenue;
      {
        std::lock_guard lock(revenues->mutex);
        if (revenues->key != key) {
          revenues->text = workspace::annualRevenueText(practice, year, currency, locale);
          revenues->key = key;
        }
        revenue = revenues->text;
      }
      return Json{{"stats", workspace::workspaceStats(practice, revenue)},
                  {"counts", workspace::statusCounts(practice)}};
    });
  });

  table.add("refreshAlerts", [state](const Json&) {
    state->database->waitUntilOpened();
    state->alerts->releaseRefreshes();  // asked for now: no waiting for the page
    state->alerts->refreshAlerts();
    return Json{{"transitAlerts", state->alerts->transitAlerts()}};
  });

  table.add("getPreferences", [state](const Json&) { return state->preferences->loadForPage(); });

  table.add("setPreference", [state](const Json& args) {
    refuseNulCharacters(args);  // a key or name cut short at the NUL would be stored
    const std::string key = requireString(args, "key");
    if (!args.contains("value")) throw ApiError("bad_request", "missing argument 'value'");
    try {
      state->preferences->set(key, args["value"]);
    } catch (const std::invalid_argument& e) {
      throw ApiError("bad_request", e.what());
    }
    return Json::object();
  });

  registerBackupCommands(table, services);
}

}  // namespace orbisk::api
