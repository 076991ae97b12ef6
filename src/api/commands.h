// The services one run owns, and the registration of every subsystem's commands.
// Each subsystem's commands live in a <subsystem>_commands.cpp beside this file.
#pragma once

#include <condition_variable>
#include <future>
#include <mutex>
#include <memory>

#include "api/app.h"
#include "api/command_table.h"
#include "outreach/alert_refresher.h"
#include "store/database.h"
#include "store/preferences.h"
#include "workspace/practice.h"
#include "workspace/refusal.h"

namespace orbisk::api {

struct Services {
  // Opens what the run needs (database, preferences) without blocking on the database:
  // the database starts opening at once in the background.
  void start(const AppOptions& options);
  ~Services();

  struct State;
  std::shared_ptr<State> state;
};

struct Services::State {
  AppOptions options;
  std::unique_ptr<store::Database> database;
  std::unique_ptr<outreach::AlertRefresher> alerts;  // the outreach refresh, beside the database's work
  std::unique_ptr<store::Preferences> preferences;
  // The practice in memory, read once the database is open (in the background, so the
  // page's first questions find it ready) and brought up to date before every answer.
  std::unique_ptr<workspace::Practice> practice;
  std::future<void> keyringProbe;    // asks the keyring once, off the request path
  std::future<void> practiceWarmUp;  // reads the practice, then lets the outreach scan start
  std::mutex stopMutex;
  std::condition_variable stopped;
  bool stopping = false;                   // the run is ending: the warm-up stops waiting
  const CommandTable* commands = nullptr;  // asked for the views a write's answer carries

  // The ready database (waits for the opening), or the store's "Database not initialized".
  store::Database& openedDatabase();
  // The practice brought up to date; what changed since the last call.
  workspace::ChangedTables syncPractice();
  ~State();
};

// A write: its answer gains `changed`, the tables that changed from its start to its
// end (its own change and anything else meanwhile), so the page re-reads only the views
// those tables feed. With `views` ([{name, args}]: the view questions the page holds) it
// also gains `views`: in the same order, the answer of each view the change touched, as
// of after the write, and null for the others, which the page need not ask again. Arguments holding the NUL character
// are refused before it runs; a value the core refuses (workspace::Refusal) answers bad_request saying why.
CommandTable::Handler writeCommand(std::shared_ptr<Services::State> state, CommandTable::Handler handler);

// The language of a write's messages: its `language` argument, English without one.
std::string messageLanguage(const Json& args);
// Refuses (bad_request) arguments with the NUL character in any text or key, at any
// depth: the database cannot store it, and the text would otherwise be cut short.
void refuseNulCharacters(const Json& args);
// The answer to a write the core refused, in the language of `args`.
ApiError refusedWrite(const workspace::Refusal& refusal, const Json& args);

void registerAppCommands(CommandTable& table, Services& services);
// databaseState, loadWorkspaceData, workspaceSummary, getPreferences, setPreference, refreshAlerts
void registerStoreCommands(CommandTable& table, Services& services);
// aspectDefs
void registerSettingsCommands(CommandTable& table, Services& services);
// sidebarClients, clientRecord, addClient, updateClient, toggleClientStatus, deleteClient, searchPlaces,
// ensureClientCoordinates, resolveClientLocations, birthPlaceReview, saveReviewedBirthPlace
void registerClientCommands(CommandTable& table, Services& services);
// readBirthTime: how a birth time reads in its zone (birth_time_commands.cpp).
void registerBirthTimeCommands(CommandTable& table, Services& services);
// chartView, chartWheel, timeMap, exportChartReport, signForecastChart
void registerChartCommands(CommandTable& table, Services& services);
// logSession, deleteSession, storeSessionAiText, clearSessionAiText, sessionHistory,
// loadClientPackages, sellPackage, deletePackage
void registerSessionCommands(CommandTable& table, Services& services);
// askModel: one prompt kind sent to the model, its answer stored or returned
void registerModelCommands(CommandTable& table, Services& services);
// buildJourney: the client journey window's timeline, legend and lists
void registerJourneyCommands(CommandTable& table, Services& services);
// calendarMonth, daySessions, findClientsByName, bookAppointment, setAppointmentStatus,
// upcoming, revenueAnalytics, issueReceipt
void registerCalendarCommands(CommandTable& table, Services& services);
// outreachPanel, markOpportunityContacted, snoozeOpportunity, dismissOpportunity,
// dismissDerivedOpportunity, composeEmail, emailLinks, emailAttachLine, nearOpportunityNotifications
void registerOutreachCommands(CommandTable& table, Services& services);
void registerAllCommands(CommandTable& table, Services& services);

}  // namespace orbisk::api
