#include "api/commands.h"

#include "api/chart_dialog_commands.h"

#include <chrono>
#include <cstdlib>
#include <string_view>

#include "chart/aspects.h"
#include "store/atomic_file.h"
#include "store/diagnostic_log.h"
#include "store/revenue_text.h"
#include "store/store_error.h"
#include "workspace/tags.h"

namespace orbisk::api {

namespace {
// How long after the practice is read the outreach scan of the whole practice starts.
constexpr auto OPENING_SCAN_DELAY = std::chrono::seconds(2);

// The views a write's answer may carry, with the tables each one shows: a view is
// answered when one of them changed. The outreach panel is not among them: its list
// follows a client's change only once the rescan behind the write has ended.
struct ViewTables {
  std::string_view name;
  bool clients, sessions, packages, alerts;
};
constexpr ViewTables VIEW_TABLES[] = {
    {"workspaceSummary", true, true, true, false}, {"sidebarClients", true, false, false, false},
    {"upcoming", true, true, false, false},        {"calendarMonth", false, true, false, false},
    {"sessionHistory", false, true, false, false}, {"loadClientPackages", false, true, true, true},
};

bool touches(const ViewTables& view, const workspace::ChangedTables& changed) {
  return (view.clients && changed.clients) || (view.sessions && changed.sessions) ||
         (view.packages && changed.packages) || (view.alerts && changed.alerts);
}

// The answers to the view questions a write brought (`views`: [{name, args}]), in their
// order: a view the change touched is answered as its own command would, any other is null.
Json viewAnswers(const CommandTable& commands, const Json& questions, const workspace::ChangedTables& changed) {
  Json answers = Json::array();
  for (const Json& question : questions) {
    Json answer = nullptr;
    const std::string name = question.is_object() ? question.value("name", "") : "";
    for (const ViewTables& view : VIEW_TABLES) {
      if (view.name != name || !touches(view, changed)) continue;
      Json reply = commands.call(name, question.value("args", Json::object()));
      if (reply.contains("result")) answer = std::move(reply["result"]);
    }
    answers.push_back(std::move(answer));
  }
  return answers;
}
}  // namespace

void Services::start(const AppOptions& options) {
  state = std::make_shared<State>();
  state->options = options;

  try {
    store::makePrivateFolders(options.dataDir);
    store::openDiagnosticLog(options.dataDir);
  } catch (const std::exception& e) {
    store::logDiagnostic("Cannot open the log file:", e.what());  // stderr still works
  }

  store::DatabaseOptions db;
  db.dataDir = options.dataDir;
  db.databaseUrl = options.databaseUrl;
  state->database = std::make_unique<store::Database>(db);
  // Held until the practice is read (below).
  state->alerts = std::make_unique<outreach::AlertRefresher>(*state->database, outreach::RefreshClock{}, true);
  state->practice = std::make_unique<workspace::Practice>(*state->database);
  state->practiceWarmUp = std::async(std::launch::async, [s = state.get()] {
    // The practice first, then the outreach scan of the whole practice: side by side
    // on two cores, the scan would slow the first answers of the page several times.
    try {
      if (s->database->waitUntilOpened()) s->practice->sync();
    } catch (const std::exception& e) {
      store::logDiagnostic("Error loading data:", e.what());
    }
    // ICU reads its collation and number data on first use: here rather than in the
    // page's first answers.
    workspace::tagVocabulary(std::vector<const std::string*>{}, "en-US");
    store::formatGrouped(0, store::systemNumberLocale());
    // The page asks its first questions and draws the workspace in this time; the scan
    // of a large practice, beside it on two cores, would make that several times slower.
    {
      std::unique_lock lock(s->stopMutex);
      s->stopped.wait_for(lock, OPENING_SCAN_DELAY, [s] { return s->stopping; });
    }
    s->alerts->releaseRefreshes();
  });

  // ORBISK_NO_KEYRING keeps tests and scripted runs away from the user's real keyring.
  const bool useKeyring = std::getenv("ORBISK_NO_KEYRING") == nullptr;
  const Json aspectDefaults = Json::parse(chart::orbSettingsToJson(chart::defaultOrbSettings()));
  state->preferences = std::make_unique<store::Preferences>(options.configDir, aspectDefaults, useKeyring);
  state->keyringProbe =
      std::async(std::launch::async, [prefs = state->preferences.get()] { prefs->keyringAvailable(); });
}

Services::~Services() {
  if (state && state->keyringProbe.valid()) state->keyringProbe.wait();
}

Services::State::~State() {
  {
    std::lock_guard lock(stopMutex);
    stopping = true;
  }
  stopped.notify_all();
  if (practiceWarmUp.valid()) practiceWarmUp.wait();
  alerts.reset();    // before the database it reads
  practice.reset();  // before the database it reads
}

store::Database& Services::State::openedDatabase() {
  database->waitUntilOpened();
  return *database;
}

workspace::ChangedTables Services::State::syncPractice() {
  openedDatabase();
  try {
    return practice->sync();
  } catch (const store::StoreError& e) {
    throw ApiError("failed", e.what());
  }
}

CommandTable::Handler writeCommand(std::shared_ptr<Services::State> state, CommandTable::Handler handler) {
  return [state, handler = std::move(handler)](const Json& args) {
    refuseNulCharacters(args);
    const workspace::TableVersions before = state->practice->versions();
    Json result;
    try {
      result = handler(args);
    } catch (const workspace::Refusal& refusal) {
      throw refusedWrite(refusal, args);
    }
    state->syncPractice();
    const workspace::ChangedTables changed = workspace::changedBetween(before, state->practice->versions());
    result["changed"] = changed.toJson();
    const auto questions = args.find("views");
    if (questions != args.end() && questions->is_array() && state->commands)
      result["views"] = viewAnswers(*state->commands, *questions, changed);
    return result;
  };
}

void registerAppCommands(CommandTable& table, Services&) {
  table.add("appInfo", [](const Json&) { return Json{{"name", "Orbisk"}, {"version", "0.2.0"}}; });
}

void registerAllCommands(CommandTable& table, Services& services) {
  services.state->commands = &table;
  table.setDiagnosticSink(store::logDiagnostic);
  registerAppCommands(table, services);
  registerStoreCommands(table, services);
  registerSessionCommands(table, services);
  registerCalendarCommands(table, services);
  registerModelCommands(table, services);
  registerOutreachCommands(table, services);
  registerJourneyCommands(table, services);
  registerClientCommands(table, services);
  registerBirthTimeCommands(table, services);
  registerChartCommands(table, services);
  registerChartDialogCommands(table, services);
  registerSettingsCommands(table, services);
}

}  // namespace orbisk::api
