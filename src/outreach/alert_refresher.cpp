#include "outreach/alert_refresher.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <exception>

#include "base/clock.h"
#include "store/diagnostic_log.h"

namespace orbisk::outreach {

namespace {

constexpr auto CLIENT_REFRESH_DELAY = std::chrono::milliseconds(300);
constexpr std::int64_t DAY_MS = 86'400'000;

Json optionalJson(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

}  // namespace

Json alertRowJson(const store::AlertRow& a) {
  namespace column = store::alert_column;
  return {{column::ID, a.id},
          {column::CLIENT_ID, a.clientId},
          {column::TRANSIT_NAME, a.transitName},
          {column::TARGET_DATE, a.targetDate},
          {column::DISMISSED, a.dismissed},
          {column::STATUS, optionalJson(a.status)},
          {column::CONTACTED_AT, optionalJson(a.contactedAt)},
          {column::SNOOZE_UNTIL, optionalJson(a.snoozeUntil)},
          {"client_name", a.clientName}};
}

AlertRefresher::AlertRefresher(store::Database& db, RefreshClock clock, bool held)
    : db_(db), clock_(std::move(clock)), repository_(db), held_(held) {
  thread_ = std::thread([this] { loop(); });
  openedCall_ = db_.whenOpened([this] {
    {
      // The refresh runs once as soon as the database is open; one asked for while it
      // opened serves as that one.
      std::lock_guard lock(mutex_);
      if (asked_ == started_) ++asked_;
    }
    changed_.notify_all();
  });
}

AlertRefresher::~AlertRefresher() {
  db_.forgetOpened(openedCall_);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void AlertRefresher::loop() {
  // Background work: when the page's answers and the refresh both want a core (the first
  // refresh of a large practice runs while the page loads), the answers go first. The
  // scanning threads it starts inherit this.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), store::BACKGROUND_NICE);
  // Nothing runs before the opening has ended; a refresh asked for after a failed one
  // runs, fails and is logged.
  db_.waitUntilOpened();
  for (;;) {
    std::uint64_t target = 0;
    std::vector<std::string> clients;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || (!held_ && (asked_ > started_ || !clientRefreshes_.empty())); });
      if (stopping_) return;
      if (asked_ == started_) {
        // A client's refresh waits a moment: the page's reads that follow the write go
        // first, and edits in quick succession share one refresh.
        // A reader waiting for the list brings the moment forward (waitForRefreshes).
        while (!stopping_ && asked_ == started_ && std::chrono::steady_clock::now() < clientRefreshDue_)
          changed_.wait_until(lock, clientRefreshDue_);
        if (stopping_) return;
      }
      if (asked_ > started_) {
        // A whole refresh reads every client as it is now: it covers the ones asked for.
        target = started_ = asked_;
        clientRefreshes_.clear();
      } else {
        clients.swap(clientRefreshes_);
        clientRefreshRunning_ = true;
      }
    }
    runRefresh(clients);
    {
      std::lock_guard lock(mutex_);
      if (target) done_ = target;
      clientRefreshRunning_ = false;
    }
    changed_.notify_all();
  }
}

std::int64_t AlertRefresher::now() const {
  if (clock_) return clock_();
  return base::nowMs();
}

void AlertRefresher::runRefresh(const std::vector<std::string>& clients) {
  try {
    const std::int64_t at = now();
    const std::int64_t day = at >= 0 ? at / DAY_MS : (at - DAY_MS + 1) / DAY_MS;
    std::vector<store::AlertRow> previous;
    bool whole = clients.empty();
    {
      std::lock_guard lock(mutex_);
      // Without a whole list of today to start from, only a whole refresh gives one.
      if (!wholeListRead_ || wholeListDay_ != day) whole = true;
      if (!whole) previous = list_;
    }
    AlertRefreshStats stats;
    std::vector<store::AlertRow> rows =
        whole ? refreshTransitAlerts(repository_, at, &stats)
              : refreshClientAlerts(repository_, clients, at, std::move(previous), &stats);
    {
      std::lock_guard lock(mutex_);
      std::swap(list_, rows);
      ++listVersion_;
      lastRefresh_ = stats;
      if (whole) {
        wholeListRead_ = true;
        wholeListDay_ = day;
      }
    }
    // `rows` now holds the previous list, freed here rather than under the lock.
  } catch (const std::exception& e) {
    store::logDiagnostic("Failed to refresh transit alerts:", e.what());
  }
}

void AlertRefresher::refreshAlerts() {
  std::unique_lock lock(mutex_);
  const std::uint64_t target = asked_ > started_ ? asked_ : ++asked_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return stopping_ || done_ >= target; });
}

void AlertRefresher::refreshClientAlertsLater(const std::string& clientId) {
  {
    std::lock_guard lock(mutex_);
    if (clientRefreshes_.empty()) clientRefreshDue_ = std::chrono::steady_clock::now() + CLIENT_REFRESH_DELAY;
    if (std::find(clientRefreshes_.begin(), clientRefreshes_.end(), clientId) == clientRefreshes_.end())
      clientRefreshes_.push_back(clientId);
  }
  changed_.notify_all();
}

void AlertRefresher::releaseRefreshes() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  changed_.notify_all();
}

void AlertRefresher::waitForRefreshes() {
  std::unique_lock lock(mutex_);
  // Someone waits for the list: a client's refresh held back for the reads that follow a
  // write has no reason to wait any longer.
  if (!clientRefreshes_.empty()) {
    clientRefreshDue_ = std::chrono::steady_clock::now();
    changed_.notify_all();
  }
  changed_.wait(lock,
                [&] { return stopping_ || (done_ >= asked_ && clientRefreshes_.empty() && !clientRefreshRunning_); });
}

Json AlertRefresher::transitAlerts() const {
  std::lock_guard lock(mutex_);
  Json out = Json::array();
  for (const store::AlertRow& row : list_) out.push_back(alertRowJson(row));
  return out;
}

void AlertRefresher::readTransitAlerts(const std::function<void(const std::vector<store::AlertRow>&)>& read) const {
  std::lock_guard lock(mutex_);
  read(list_);
}

std::uint64_t AlertRefresher::alertListVersion() const {
  std::lock_guard lock(mutex_);
  return listVersion_;
}

Json AlertRefresher::clientAlerts(const std::string& clientId) const {
  std::lock_guard lock(mutex_);
  Json out = Json::array();
  for (const store::AlertRow& row : list_)
    if (row.clientId == clientId) out.push_back(alertRowJson(row));
  return out;
}

AlertRefreshStats AlertRefresher::lastAlertRefresh() const {
  std::lock_guard lock(mutex_);
  return lastRefresh_;
}

}  // namespace orbisk::outreach
