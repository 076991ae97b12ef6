// Commands of the outreach pipeline and the e-mail composer: the dashboard panel, the
// three writes on an alert row, the dismissal of derived rows, the composed e-mail and
// its links, and the near-transit notifications. The rules live in outreach/; this file
// gathers their inputs from the practice in memory.
#include <unicode/timezone.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <unordered_map>
#include <set>
#include <span>

#include "api/commands.h"
#include "base/clock.h"
#include "base/civil_date.h"
#include "chart/houses.h"
#include "chart/birth_time.h"
#include "chart/profection.h"
#include "chart/timezone.h"
#include "i18n/strings.h"
#include "outreach/composer.h"
#include "outreach/links.h"
#include "outreach/outreach_state.h"
#include "outreach/panel.h"
#include "store/diagnostic_log.h"
#include "store/pg_link.h"
#include "store/preference_keys.h"
#include "store/revenue_text.h"

namespace orbisk::api {

namespace {

using State = Services::State;

std::string text(const Json& row, const char* column) {
  const auto it = row.find(column);
  return (it != row.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

std::string optionalText(const Json& args, const char* name) {
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) return "";
  if (!it->is_string()) throw ApiError("bad_request", std::string("argument '") + name + "' must be a string");
  return it->get<std::string>();
}

int optionalInt(const Json& args, const char* name, int fallback) {
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) return fallback;
  if (!it->is_number_integer())
    throw ApiError("bad_request", std::string("argument '") + name + "' must be a whole number");
  return it->get<int>();
}

// What one run keeps of outreach: the dismissal map, read from the preferences at the
// first use and written back whole after each dismissal, and the notifications raised.
struct OutreachRun {
  std::mutex mutex;
  bool dismissedRead = false;
  outreach::DismissedMap dismissed;
  std::uint64_t dismissedVersion = 0;  // grows with each dismissal
  std::set<std::string> notified;

  outreach::DismissedMap dismissals(State& state) {
    std::lock_guard lock(mutex);
    if (!dismissedRead) {
      dismissedRead = true;
      const Json prefs = state.preferences->loadForPage();
      const auto it = prefs.find(std::string(store::PREF_DISMISSED_OPS));
      if (it != prefs.end()) dismissed = outreach::parseDismissedMap(*it);
    }
    return dismissed;
  }
};

// The panel's grouped rows, built once and kept while nothing they are built from has
// changed: a large practice's rows take seconds to gather and build, and the page asks
// for them again page by page as its list is scrolled.
struct PanelRows {
  struct Key {
    workspace::TableVersions tables;  // clients, sessions (with their planned focus), packages
    std::uint64_t alertList = 0, dismissed = 0;
    std::string language;  // the dormant and follow-up titles
    std::int64_t day = 0;  // every count of days moves at 00:00 UTC
    bool operator==(const Key&) const = default;
  };
  Key key;
  outreach::PipelineInput input;  // the rows hold views into its clients and alerts
  std::vector<outreach::OpportunityGroup> groups;
  std::vector<std::string> currencies;  // of each group's value
};

// What a birthday's profection needs of a client: the birth moment and place.
struct BirthFacts {
  chart::BirthTime birth;
  std::optional<double> latitude, longitude;
};

// What the panel reads of the practice itself rather than of the alert list, gathered again
// only when clients, sessions or packages changed: a write on an alert row (contacted,
// snoozed, dismissed) then builds the rows again from the new list alone. Gathering took
// most of a second at 100,000 sessions.
struct PracticeInput {
  bool filled = false;
  std::uint64_t clientsVersion = 0, sessionsVersion = 0, packagesVersion = 0;
  std::vector<outreach::OutreachClient> clients;
  std::vector<outreach::OutreachSession> sessions;  // newest first
  std::vector<outreach::OutreachPackage> packages;
  std::unordered_map<std::string, BirthFacts> births;
  // Birthday profections worked out so far, by client and moment.
  std::map<std::pair<std::string, std::int64_t>, std::optional<chart::Profection>> profections;
};

struct PanelCache {
  std::mutex mutex;  // one build at a time; a second caller waits for it and shares it
  std::shared_ptr<const PanelRows> rows;
  PracticeInput practice;  // under `mutex`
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

// The alert list is empty until the refresh at opening has finished, and a client's
// change is followed by a refresh of its own: both are awaited, so the list is current.
void awaitAlertList(State& state) {
  state.openedDatabase();
  state.database->waitForRefreshes();
}

// The visible alert list as the pipeline reads it, copied as the rows are held (no JSON
// between: 32,000 rows of it took tens of milliseconds at every panel reload).
std::vector<outreach::OutreachAlert> visibleAlerts(State& state) {
  std::vector<outreach::OutreachAlert> alerts;
  state.database->readTransitAlerts([&](const std::vector<store::AlertRow>& rows) {
    alerts.reserve(rows.size());
    for (const store::AlertRow& a : rows)
      alerts.push_back({a.id, a.clientId, a.transitName, a.targetDate.substr(0, 10), a.status.value_or(""),
                        a.contactedAt.value_or("")});
  });
  return alerts;
}

// Fills `part` from the practice in memory, with the planned focus of the sessions that
// have one, unless it is already current.
void gatherPracticeInput(State& state, PracticeInput& part) {
  state.syncPractice();
  const workspace::TableVersions versions = state.practice->versions();
  if (part.filled && part.clientsVersion == versions.clients && part.sessionsVersion == versions.sessions &&
      part.packagesVersion == versions.packages)
    return;
  // Read after the versions: a change meanwhile leaves the part newer than they say, and
  // it is gathered again next time.
  part = PracticeInput{};
  part.clientsVersion = versions.clients;
  part.sessionsVersion = versions.sessions;
  part.packagesVersion = versions.packages;
  // Both read as the rows are held, without JSON between: at 10,000 clients that took most
  // of the time.
  std::unordered_map<std::string, std::string> focus;
  state.openedDatabase().forEachRow(
      "SELECT id::text AS id, next_session_focus FROM sessions WHERE btrim(next_session_focus) <> ''", Json::array(),
      [&](const store::RowView& row) { focus.emplace(row.text(0), row.text(1)); });
  state.practice->read([&](const workspace::PracticeData& practice) {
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
outreach::PipelineInput pipelineInput(State& state, OutreachRun& run, const std::string& language,
                                      PracticeInput& part) {
  awaitAlertList(state);
  outreach::PipelineInput in;
  in.dismissed = run.dismissals(state);
  in.dormantTitle = i18n::text(language, "dormantTitle");
  in.followupTitlePrefix = i18n::text(language, "followupTitlePrefix");
  in.alerts = visibleAlerts(state);
  gatherPracticeInput(state, part);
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

void returnPracticeInput(outreach::PipelineInput& in, PracticeInput& part) {
  part.sessions = std::move(in.sessions);
  part.packages = std::move(in.packages);
  in.sessions = {};
  in.packages = {};
  in.profectionAt = nullptr;
}

// The grouped rows for `language` on the day of `now`: the kept ones while the practice,
// the alert list and the dismissals are as they were, else built again.
std::shared_ptr<const PanelRows> panelRows(State& state, OutreachRun& run, PanelCache& cache,
                                           const std::string& language, std::int64_t now) {
  awaitAlertList(state);
  std::lock_guard lock(cache.mutex);
  const auto currentKey = [&] {
    state.syncPractice();
    PanelRows::Key key{state.practice->versions(), state.database->alertListVersion(), 0, language,
                       now >= 0 ? now / outreach::DAY_MS : (now - outreach::DAY_MS + 1) / outreach::DAY_MS};
    std::lock_guard runLock(run.mutex);
    key.dismissed = run.dismissedVersion;
    return key;
  };
  PanelRows::Key key = currentKey();
  if (cache.rows && cache.rows->key == key) return cache.rows;
  auto rows = std::make_shared<PanelRows>();
  rows->input = pipelineInput(state, run, language, cache.practice);
  try {
    rows->groups = outreach::groupOpportunities(outreach::buildOpportunities(rows->input, now));
    rows->currencies = outreach::groupCurrencies(rows->groups, rows->input.sessions, rows->input.packages);
  } catch (...) {
    cache.practice.filled = false;  // its sessions went with the input
    throw;
  }
  // The rows do not point into the sessions and packages: they go back to the practice's part.
  returnPracticeInput(rows->input, cache.practice);
  // Kept only when nothing changed while it was gathered; else the next call builds again.
  rows->key = std::move(key);
  if (currentKey() == rows->key) cache.rows = rows;
  return rows;
}

// A write on one alert row, then the refresh of that row's client, which runs behind the
// write (a whole rescan took over a second at 10,000 clients, for a change to one row); the
// panel's next read waits for it. A failure is logged with `logLabel` and answered, and
// nothing is refreshed then.
Json alertWrite(State& state, const char* logLabel, const std::string& sql, const Json& params) {
  Json rows;
  try {
    rows = state.openedDatabase().query(sql + " RETURNING client_id::text AS client_id", params);
  } catch (const std::exception& e) {
    store::logDiagnostic(logLabel, e.what());
    throw ApiError("failed", e.what());
  }
  for (const Json& row : rows)
    if (row.contains("client_id") && row["client_id"].is_string())
      state.database->refreshClientAlertsLater(row["client_id"].get<std::string>());
  return Json::object();
}

// The computer's own time zone, in which "seven days from now" is counted.
std::string localZone() {
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
  icu::UnicodeString id;
  zone->getID(id);
  std::string out;
  id.toUTF8String(out);
  return out;
}

outreach::ComposerInput composerInput(const Json& args) {
  outreach::ComposerInput in;
  in.language = messageLanguage(args);
  in.clientName = optionalText(args, "clientName");
  in.templateIndex = optionalInt(args, "templateIndex", 0);
  in.offerIndex = optionalInt(args, "offerIndex", 0);
  in.customOffer = optionalText(args, "customOffer");
  in.astrologerName = optionalText(args, "astrologerName");
  if (const auto t = args.find("transit"); t != args.end() && t->is_object())
    in.transit = outreach::TransitContext{optionalText(*t, "name"), optionalText(*t, "date")};
  if (const auto p = args.find("profection"); p != args.end() && p->is_object()) {
    const int house = optionalInt(*p, "house", 0), sign = optionalInt(*p, "sign", -1);
    if (house < 1 || house > 12 || sign < 0 || sign > 11)
      throw ApiError("bad_request", "argument 'profection' is out of range");
    in.profection = outreach::ProfectionContext{house, sign, optionalText(*p, "timeLord")};
  }
  return in;
}

}  // namespace

void registerOutreachCommands(CommandTable& table, Services& services) {
  std::shared_ptr<State> state = services.state;
  const auto run = std::make_shared<OutreachRun>();
  const auto cache = std::make_shared<PanelCache>();

  // The dashboard panel: the groups with their rows and texts in the UI language, from
  // `offset` (0) at most `limit` (40) of them, and how many there are. A large practice has
  // thousands; the page asks for more as its list is scrolled.
  table.add("outreachPanel", [state, run, cache](const Json& args) {
    const std::string language = messageLanguage(args);
    const int offset = optionalInt(args, "offset", 0), limit = optionalInt(args, "limit", 40);
    if (offset < 0 || limit < 1 || limit > 1000)
      throw ApiError("bad_request", "offset must be 0 or more and limit from 1 to 1000");
    const std::int64_t now = base::nowMs();
    const std::shared_ptr<const PanelRows> rows = panelRows(*state, *run, *cache, language, now);
    const std::size_t total = rows->groups.size();
    const std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(offset), total);
    const std::size_t to = std::min<std::size_t>(from + static_cast<std::size_t>(limit), total);
    outreach::PanelSettings settings{language, store::systemNumberLocale(), optionalText(args, "astrologerName")};
    const std::span<const outreach::OpportunityGroup> page(rows->groups.data() + from, to - from);
    const std::span<const std::string> currencies(rows->currencies.data() + from, to - from);
    return Json{{"groups", outreach::panelJson(page, currencies, now, settings)}, {"total", total}};
  });

  table.add("markOpportunityContacted", writeCommand(state, [state](const Json& args) {
              return alertWrite(
                  *state, "Failed to mark contacted:",
                  "UPDATE transit_alerts SET status = 'contacted', contacted_at = CURRENT_TIMESTAMP WHERE id = $1",
                  Json::array({requireId(args, "alertId")}));
            }));

  table.add("snoozeOpportunity", writeCommand(state, [state](const Json& args) {
              const int days = optionalInt(args, "days", 7);
              if (days < 1 || days > 366) throw ApiError("bad_request", "argument 'days' must be between 1 and 366");
              return alertWrite(
                  *state, "Failed to snooze alert:",
                  "UPDATE transit_alerts SET status = 'snoozed', snooze_until = $2 WHERE id = $1",
                  Json::array({requireId(args, "alertId"), outreach::snoozeUntil(base::nowMs(), days, localZone())}));
            }));

  table.add("dismissOpportunity", writeCommand(state, [state](const Json& args) {
              return alertWrite(*state,
                                "Uyarı kapatılamadı:", "UPDATE transit_alerts SET dismissed = TRUE WHERE id = $1",
                                Json::array({requireId(args, "alertId")}));
            }));

  // A dormant or follow-up row closed for 90 days. The map in memory holds the entry even
  // when the preferences file cannot be written (logged).
  table.add("dismissDerivedOpportunity", [state, run](const Json& args) {
    const std::string key = requireString(args, "key");
    if (!outreach::isDerivedKey(key) || key.size() > 200)
      throw ApiError("bad_request", "argument 'key' names no dormant or follow-up row");
    run->dismissals(*state);
    Json stored;
    {
      std::lock_guard lock(run->mutex);
      stored = outreach::withDismissal(run->dismissed, key, base::nowMs());
      run->dismissed = outreach::parseDismissedMap(stored);
      ++run->dismissedVersion;
    }
    try {
      state->preferences->set(std::string(store::PREF_DISMISSED_OPS), stored);
    } catch (const std::exception& e) {
      store::logDiagnostic("Failed to store dismissed opportunities:", e.what());
    }
    return Json::object();
  });

  // The composer's lists and its subject and body for the current choices.
  table.add("composeEmail", [](const Json& args) {
    refuseNulCharacters(args);
    const outreach::ComposerInput in = composerInput(args);
    const outreach::EmailText mail = outreach::composeEmail(in);
    const i18n::EmailTable& emails = i18n::emailTableFor(in.language);
    Json templates = Json::array(), offers = Json::array();
    for (const auto& t : emails.templates) templates.push_back({{"name", t.name}, {"desc", t.desc}});
    for (const auto& o : outreach::buildOfferList(in.language)) offers.push_back({{"title", o.title}});
    return Json{{"subject", mail.subject}, {"body", mail.body}, {"templates", templates}, {"offers", offers}};
  });

  // The send links for the text as edited.
  table.add("emailLinks", [](const Json& args) {
    const std::string email = optionalText(args, "email"), subject = optionalText(args, "subject"),
                      body = optionalText(args, "body");
    return Json{{"webmail", outreach::webmailLink(email, subject, body)},
                {"mailto", outreach::mailtoLink(email, subject, body)}};
  });

  // The body with the chart report's P.S. line (once).
  table.add("emailAttachLine", [](const Json& args) {
    return Json{{"body", outreach::withAttachLine(optionalText(args, "body"), messageLanguage(args))}};
  });

  // The notifications to raise now (the page asks once it holds the permission).
  table.add("nearOpportunityNotifications", [state, run](const Json& args) {
    const std::string language = messageLanguage(args);
    std::map<std::string, std::string> names;
    awaitAlertList(*state);
    const std::vector<outreach::OutreachAlert> alerts = visibleAlerts(*state);
    state->syncPractice();
    state->practice->read([&](const workspace::PracticeData& practice) {
      for (const auto& a : alerts)
        if (const auto* c = practice.client(a.clientId)) names.emplace(a.clientId, c->name);
      return 0;
    });
    std::vector<outreach::NearNotification> due;
    {
      std::lock_guard lock(run->mutex);
      due = outreach::notifyNearOpportunities(alerts, names, base::nowMs(), language, run->notified);
    }
    Json out = Json::array();
    for (const auto& n : due) out.push_back({{"tag", n.tag}, {"title", n.title}, {"body", n.body}});
    return Json{{"notifications", out}};
  });
}

}  // namespace orbisk::api
