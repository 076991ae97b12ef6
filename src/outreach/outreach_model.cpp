#include "outreach/outreach_model.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

#include "base/civil_date.h"
#include "chart/birth_time.h"
#include "chart/houses.h"
#include "chart/profection.h"
#include "chart/timezone.h"
#include "i18n/strings.h"
#include "store/diagnostic_log.h"
#include "store/planned_focus.h"
#include "store/preference_keys.h"
#include "store/preferences.h"

namespace orbisk::outreach {

namespace {

std::string text(const Json& row, const char* column) {
  const auto it = row.find(column);
  return (it != row.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

// What a birthday's profection needs of a client: the birth moment and place.
struct BirthFacts {
  chart::BirthTime birth;
  std::optional<double> latitude, longitude;
};

BirthFacts birthFactsOf(const Json& client) {
  BirthFacts facts{chart::birthTimeOfRow(client), {}, {}};
  const auto lat = client.find("latitude"), lon = client.find("longitude");
  if (lat != client.end() && lat->is_number()) facts.latitude = lat->get<double>();
  if (lon != client.end() && lon->is_number()) facts.longitude = lon->get<double>();
  return facts;
}

// The profection of a birthday from the client's natal Ascendant; none without a place.
// `at` is the start of a calendar day, which the local birthday is compared with.
std::optional<chart::Profection> profectionOf(const BirthFacts& client, std::int64_t at) {
  if (!client.latitude || !client.longitude || client.birth.zone.empty()) return std::nullopt;
  try {
    const auto birth = chart::birthUtc(client.birth);
    const auto birthday = chart::localBirthday(client.birth);
    if (!birth || !birthday) return std::nullopt;
    const chart::Angles angles = chart::computeAngles(*birth, *client.latitude, *client.longitude);
    const chart::CivilTime day = chart::civilFromInstant(at);
    return chart::annualProfection(angles.ascendant, *birthday,
                                   base::CivilDate{static_cast<int>(day.year), day.month, day.day});
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

// What the panel reads of the practice itself rather than of the alert list, gathered again
// only when clients, sessions or packages changed: a write on an alert row (contacted,
// snoozed, dismissed) then builds the rows again from the new list alone. Gathering took
// most of a second at 100,000 sessions.
struct OutreachModel::PracticeInput {
  bool filled = false;
  std::uint64_t clientsVersion = 0, sessionsVersion = 0, packagesVersion = 0;
  std::vector<OutreachClient> clients;
  std::vector<OutreachSession> sessions;  // newest first
  std::vector<OutreachPackage> packages;
  std::unordered_map<std::string, BirthFacts> births;
  // Birthday profections worked out so far, by client and moment.
  std::map<std::pair<std::string, std::int64_t>, std::optional<chart::Profection>> profections;
};

OutreachModel::OutreachModel(store::Database& db, store::Preferences& preferences, workspace::Practice& practice,
                             AlertRefresher& alerts, std::function<void()> syncPractice)
    : db_(db),
      preferences_(preferences),
      practice_(practice),
      alerts_(alerts),
      syncPractice_(std::move(syncPractice)),
      practiceInput_(std::make_unique<PracticeInput>()) {}

OutreachModel::~OutreachModel() = default;

DismissedMap OutreachModel::dismissals() {
  std::lock_guard lock(runMutex_);
  if (!dismissedRead_) {
    dismissedRead_ = true;
    const Json prefs = preferences_.loadForPage();
    const auto it = prefs.find(std::string(store::PREF_DISMISSED_OPS));
    if (it != prefs.end()) dismissed_ = parseDismissedMap(*it);
  }
  return dismissed_;
}

std::uint64_t OutreachModel::dismissedVersion() {
  std::lock_guard lock(runMutex_);
  return dismissedVersion_;
}

// The alert list is empty until the refresh at opening has finished, and a client's
// change is followed by a refresh of its own: both are awaited, so the list is current.
void OutreachModel::awaitAlertList() {
  db_.waitUntilOpened();
  alerts_.waitForRefreshes();
}

// The visible alert list as the pipeline reads it, copied as the rows are held (no JSON
// between: 32,000 rows of it took tens of milliseconds at every panel reload).
std::vector<OutreachAlert> OutreachModel::visibleAlerts() {
  std::vector<OutreachAlert> alerts;
  alerts_.readTransitAlerts([&](const std::vector<store::AlertRow>& rows) {
    alerts.reserve(rows.size());
    for (const store::AlertRow& a : rows)
      alerts.push_back({a.id, a.clientId, a.transitName, a.targetDate.substr(0, 10), a.status.value_or(""),
                        a.contactedAt.value_or(""), a.kind});
  });
  return alerts;
}

// Fills the practice's part from the practice in memory, with the planned focus of the
// sessions that have one, unless it is already current.
void OutreachModel::gatherPracticeInput() {
  PracticeInput& part = *practiceInput_;
  syncPractice_();
  const workspace::TableVersions versions = practice_.versions();
  if (part.filled && part.clientsVersion == versions.clients && part.sessionsVersion == versions.sessions &&
      part.packagesVersion == versions.packages)
    return;
  // Read after the versions: a change meanwhile leaves the part newer than they say, and
  // it is gathered again next time.
  part = PracticeInput{};
  part.clientsVersion = versions.clients;
  part.sessionsVersion = versions.sessions;
  part.packagesVersion = versions.packages;
  db_.waitUntilOpened();
  const std::unordered_map<std::string, std::string> focus = store::plannedFocusBySession(db_);
  practice_.read([&](const workspace::PracticeData& practice) {
    part.clients.reserve(practice.clients.size());
    for (const workspace::ClientEntry& c : practice.clients) {
      part.clients.push_back({c.id, c.name, text(c.row, "status"), text(c.row, "email"), text(c.row, "phone")});
      part.births.emplace(c.id, birthFactsOf(c.row));
    }
    part.sessions.reserve(practice.sessions.size());
    for (const auto& [id, s] : practice.sessions) {
      const std::string sessionId = workspace::rowIdText(id);
      const auto f = focus.find(sessionId);
      part.sessions.push_back({sessionId, workspace::rowIdText(s.clientId), s.sessionDate,
                               s.fee ? static_cast<double>(*s.fee) : 0.0, s.fromPackage, s.currency,
                               f == focus.end() ? std::string() : f->second});
    }
    for (const auto& [id, p] : practice.packages)
      part.packages.push_back(
          {workspace::rowIdText(p.clientId), p.price ? static_cast<double>(*p.price) : 0.0, p.currency});
    return 0;
  });
  // Newest session first, as the workspace lists them.
  std::sort(part.sessions.begin(), part.sessions.end(), [](const auto& a, const auto& b) {
    return a.sessionDate != b.sessionDate ? a.sessionDate > b.sessionDate : a.id < b.id;
  });
  part.filled = true;
}

// The pipeline's inputs: the visible alert list, and the practice's part. The part's
// sessions and packages are moved into the input: hand them back with returnPracticeInput.
PipelineInput OutreachModel::pipelineInput(const std::string& language) {
  awaitAlertList();
  PracticeInput& part = *practiceInput_;
  PipelineInput in;
  in.dismissed = dismissals();
  in.dormantTitle = i18n::text(language, "dormantTitle");
  in.followupTitlePrefix = i18n::text(language, "followupTitlePrefix");
  in.alerts = visibleAlerts();
  gatherPracticeInput();
  in.clients = part.clients;  // the rows point into the input's own copy
  in.sessions = std::move(part.sessions);
  in.packages = std::move(part.packages);
  in.profectionAt = [&part](const std::string& clientId, std::int64_t at) -> std::optional<chart::Profection> {
    const auto [known, added] = part.profections.try_emplace({clientId, at});
    if (added) {
      const auto it = part.births.find(clientId);
      if (it != part.births.end()) known->second = profectionOf(it->second, at);
    }
    return known->second;
  };
  return in;
}

void OutreachModel::returnPracticeInput(PipelineInput& in) {
  practiceInput_->sessions = std::move(in.sessions);
  practiceInput_->packages = std::move(in.packages);
  in.sessions = {};
  in.packages = {};
  in.profectionAt = nullptr;
}

std::shared_ptr<const PanelRows> OutreachModel::panelRows(const std::string& language, std::int64_t now) {
  awaitAlertList();
  std::lock_guard lock(panelMutex_);
  const auto currentKey = [&] {
    syncPractice_();
    PanelRows::Key key{practice_.versions(), alerts_.alertListVersion(), 0, language,
                       now >= 0 ? now / DAY_MS : (now - DAY_MS + 1) / DAY_MS};
    key.dismissed = dismissedVersion();
    return key;
  };
  PanelRows::Key key = currentKey();
  if (rows_ && rows_->key == key) return rows_;
  auto rows = std::make_shared<PanelRows>();
  rows->input = pipelineInput(language);
  try {
    rows->groups = groupOpportunities(buildOpportunities(rows->input, now));
    rows->currencies = groupCurrencies(rows->groups, rows->input.sessions, rows->input.packages);
  } catch (...) {
    practiceInput_->filled = false;  // its sessions went with the input
    throw;
  }
  // The rows do not point into the sessions and packages: they go back to the practice's part.
  returnPracticeInput(rows->input);
  // Kept only when nothing changed while it was gathered; else the next call builds again.
  rows->key = std::move(key);
  if (currentKey() == rows->key) rows_ = rows;
  return rows;
}

void OutreachModel::dismissDerived(const std::string& key, std::int64_t now) {
  dismissals();
  Json stored;
  {
    std::lock_guard lock(runMutex_);
    stored = withDismissal(dismissed_, key, now);
    dismissed_ = parseDismissedMap(stored);
    ++dismissedVersion_;
  }
  try {
    preferences_.set(std::string(store::PREF_DISMISSED_OPS), stored);
  } catch (const std::exception& e) {
    store::logDiagnostic("Failed to store dismissed opportunities:", e.what());
  }
}

std::vector<NearNotification> OutreachModel::nearNotifications(const std::string& language, std::int64_t now) {
  std::map<std::string, std::string> names;
  awaitAlertList();
  const std::vector<OutreachAlert> alerts = visibleAlerts();
  syncPractice_();
  practice_.read([&](const workspace::PracticeData& practice) {
    for (const auto& a : alerts)
      if (const auto* c = practice.client(a.clientId)) names.emplace(a.clientId, c->name);
    return 0;
  });
  std::lock_guard lock(runMutex_);
  return notifyNearOpportunities(alerts, names, now, language, notified_);
}

}  // namespace orbisk::outreach
