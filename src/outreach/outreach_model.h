// What a run keeps of outreach beside the alert list: the dismissals of dormant and
// follow-up rows, the notifications already raised, and the dashboard panel's grouped rows
// with the practice's part of their input, each kept while nothing it is built from has
// changed (a large practice's rows take seconds to gather and build, and the page asks
// for them again page by page as its list is scrolled).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "outreach/alert_refresher.h"
#include "outreach/opportunities.h"
#include "outreach/outreach_state.h"
#include "workspace/practice.h"

namespace orbisk::store {
class Preferences;
}

namespace orbisk::outreach {

// The panel's grouped rows for one language and day.
struct PanelRows {
  struct Key {
    workspace::TableVersions tables;  // clients, sessions (with their planned focus), packages
    std::uint64_t alertList = 0, dismissed = 0;
    std::string language;  // the dormant and follow-up titles
    std::int64_t day = 0;  // every count of days moves at 00:00 UTC
    bool operator==(const Key&) const = default;
  };
  Key key;
  PipelineInput input;  // the rows hold views into its clients and alerts
  std::vector<OpportunityGroup> groups;
  std::vector<std::string> currencies;  // of each group's value
};

class OutreachModel {
 public:
  // `syncPractice` brings `practice` up to date (and says so in the caller's terms when it
  // cannot). All of them outlive the model.
  OutreachModel(store::Database& db, store::Preferences& preferences, workspace::Practice& practice,
                AlertRefresher& alerts, std::function<void()> syncPractice);
  ~OutreachModel();
  OutreachModel(const OutreachModel&) = delete;
  OutreachModel& operator=(const OutreachModel&) = delete;

  // The grouped rows for `language` on the day of `now`: the kept ones while the practice,
  // the alert list and the dismissals are as they were, else built again. Waits for the
  // refresh at opening and for pending client refreshes, so the list is current.
  std::shared_ptr<const PanelRows> panelRows(const std::string& language, std::int64_t now);

  // Closes a dormant or follow-up row for 90 days. The map in memory holds the entry even
  // when the preferences file cannot be written (logged).
  void dismissDerived(const std::string& key, std::int64_t now);

  // The notifications to raise now, each once per UTC day per run.
  std::vector<NearNotification> nearNotifications(const std::string& language, std::int64_t now);

 private:
  struct PracticeInput;
  DismissedMap dismissals();
  std::uint64_t dismissedVersion();
  std::vector<OutreachAlert> visibleAlerts();
  void awaitAlertList();
  void gatherPracticeInput();
  PipelineInput pipelineInput(const std::string& language);
  void returnPracticeInput(PipelineInput& in);

  store::Database& db_;
  store::Preferences& preferences_;
  workspace::Practice& practice_;
  AlertRefresher& alerts_;
  std::function<void()> syncPractice_;

  std::mutex runMutex_;  // the dismissals and the notifications
  bool dismissedRead_ = false;
  DismissedMap dismissed_;              // read from the preferences at the first use
  std::uint64_t dismissedVersion_ = 0;  // grows with each dismissal
  std::set<std::string> notified_;

  std::mutex panelMutex_;  // one build at a time; a second caller waits for it and shares it
  std::shared_ptr<const PanelRows> rows_;
  std::unique_ptr<PracticeInput> practiceInput_;  // under panelMutex_
};

}  // namespace orbisk::outreach
