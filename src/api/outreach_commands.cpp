// Commands of the outreach pipeline and the e-mail composer: the dashboard panel, the
// three writes on an alert row, the dismissal of derived rows, the composed e-mail and
// its links, and the near-transit notifications. The rules and what a run keeps of them
// live in outreach/; this file binds the arguments and shapes the answers.
#include <unicode/timezone.h>

#include <algorithm>
#include <chrono>
#include <span>

#include "api/commands.h"
#include "base/clock.h"
#include "i18n/strings.h"
#include "outreach/composer.h"
#include "outreach/links.h"
#include "outreach/outreach_model.h"
#include "outreach/outreach_state.h"
#include "outreach/panel.h"
#include "store/alert_repository.h"
#include "store/diagnostic_log.h"
#include "store/revenue_text.h"

namespace orbisk::api {

namespace {

using State = Services::State;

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

// A write on one alert row, then the refresh of that row's client, which runs behind the
// write (a whole rescan took over a second at 10,000 clients, for a change to one row); the
// panel's next read waits for it. A failure is logged with `logLabel` and answered, and
// nothing is refreshed then.
Json alertWrite(State& state, const char* logLabel,
                const std::function<std::optional<std::string>(store::Database&)>& write) {
  std::optional<std::string> clientId;
  try {
    clientId = write(state.openedDatabase());
  } catch (const std::exception& e) {
    store::logDiagnostic(logLabel, e.what());
    throw ApiError("failed", e.what());
  }
  if (clientId) state.alerts->refreshClientAlertsLater(*clientId);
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
  const auto model =
      std::make_shared<outreach::OutreachModel>(*state->database, *state->preferences, *state->practice, *state->alerts,
                                                [s = state.get()] { s->syncPractice(); });

  // The dashboard panel: the groups with their rows and texts in the UI language, from
  // `offset` (0) at most `limit` (40) of them, and how many there are. A large practice has
  // thousands; the page asks for more as its list is scrolled.
  table.add("outreachPanel", [model](const Json& args) {
    const std::string language = messageLanguage(args);
    const int offset = optionalInt(args, "offset", 0), limit = optionalInt(args, "limit", 40);
    if (offset < 0 || limit < 1 || limit > 1000)
      throw ApiError("bad_request", "offset must be 0 or more and limit from 1 to 1000");
    const std::int64_t now = base::nowMs();
    const std::shared_ptr<const outreach::PanelRows> rows = model->panelRows(language, now);
    const std::size_t total = rows->groups.size();
    const std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(offset), total);
    const std::size_t to = std::min<std::size_t>(from + static_cast<std::size_t>(limit), total);
    outreach::PanelSettings settings{language, store::systemNumberLocale(), optionalText(args, "astrologerName")};
    const std::span<const outreach::OpportunityGroup> page(rows->groups.data() + from, to - from);
    const std::span<const std::string> currencies(rows->currencies.data() + from, to - from);
    return Json{{"groups", outreach::panelJson(page, currencies, now, settings)}, {"total", total}};
  });

  table.add("markOpportunityContacted", writeCommand(state, [state](const Json& args) {
              const std::string id = requireId(args, "alertId");
              return alertWrite(*state, "Failed to mark contacted:", [&](store::Database& db) {
                return store::markAlertContacted(db, id);
              });
            }));

  table.add("snoozeOpportunity", writeCommand(state, [state](const Json& args) {
              const int days = optionalInt(args, "days", 7);
              if (days < 1 || days > 366) throw ApiError("bad_request", "argument 'days' must be between 1 and 366");
              const std::string id = requireId(args, "alertId");
              const std::string until = outreach::snoozeUntil(base::nowMs(), days, localZone());
              return alertWrite(*state, "Failed to snooze alert:", [&](store::Database& db) {
                return store::snoozeAlert(db, id, until);
              });
            }));

  table.add("dismissOpportunity", writeCommand(state, [state](const Json& args) {
              const std::string id = requireId(args, "alertId");
              return alertWrite(
                  *state, "Failed to dismiss alert:", [&](store::Database& db) { return store::dismissAlert(db, id); });
            }));

  // A dormant or follow-up row closed for 90 days. The map in memory holds the entry even
  // when the preferences file cannot be written (logged).
  table.add("dismissDerivedOpportunity", [model](const Json& args) {
    const std::string key = requireString(args, "key");
    if (!outreach::isDerivedKey(key) || key.size() > 200)
      throw ApiError("bad_request", "argument 'key' names no dormant or follow-up row");
    model->dismissDerived(key, base::nowMs());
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
  table.add("nearOpportunityNotifications", [model](const Json& args) {
    const std::vector<outreach::NearNotification> due = model->nearNotifications(messageLanguage(args), base::nowMs());
    Json out = Json::array();
    for (const auto& n : due) out.push_back({{"tag", n.tag}, {"title", n.title}, {"body", n.body}});
    return Json{{"notifications", out}};
  });
}

}  // namespace orbisk::api
