// askModel: one prompt kind assembled by the core from the practice, sent to the model
// service, and its answer stored (the session analyses) or handed back to the page.
// The call blocks its worker thread, never the window's. Failures are logged with the
// kind's label and the service's message only: never the key, never the prompt.
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "ai/model_client.h"
#include "base/civil_date.h"
#include "base/clock.h"
#include "ai/practice_prompts.h"
#include "ai/prompt_text.h"
#include "ai/session_prompts.h"
#include "api/chart_dialog_commands.h"
#include "api/client_exists.h"
#include "api/commands.h"
#include "api/journey_commands.h"
#include "chart/chart_view.h"
#include "chart/houses.h"
#include "chart/profection.h"
#include "chart/timezone.h"
#include "chart/zodiac.h"
#include "i18n/strings.h"
#include "outreach/composer.h"
#include "outreach/outreach_texts.h"
#include "presentation/view_titles.h"
#include "store/diagnostic_log.h"
#include "store/preference_keys.h"
#include "workspace/next_window.h"
#include "workspace/packages.h"
#include "workspace/revenue.h"
#include "workspace/sessions.h"

namespace orbisk::api {

namespace {

using State = Services::State;

std::string text(const Json& row, const char* column) {
  const auto it = row.find(column);
  return (it != row.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

std::string optionalArg(const Json& args, const char* name) {
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) return "";
  if (!it->is_string()) throw ApiError("bad_request", std::string("argument '") + name + "' must be a string");
  return it->get<std::string>();
}

// The service as the user set it up: the key and model the settings panel holds (typed,
// perhaps not saved yet: they are in use until Save), else the stored ones; the address
// from the environment (tests) or the real one.
ai::ModelService modelService(State& state, const std::string& language, const Json& args) {
  ai::ModelService service = ai::modelServiceFromEnvironment();
  const auto typed = [&](const char* name) -> std::optional<std::string> {
    const auto it = args.find(name);
    if (it == args.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw ApiError("bad_request", std::string("argument '") + name + "' must be a string");
    return ai::trimmed(it->get<std::string>());
  };
  const std::optional<std::string> key = typed("accessKey");
  service.accessKey = key ? *key : ai::trimmed(state.preferences->accessKey());
  if (service.accessKey.empty()) throw ApiError("missing_key", i18n::text(language, "apiKeyMissing"));
  if (const std::optional<std::string> model = typed("model")) {
    service.model = *model;
  } else {
    const Json prefs = state.preferences->loadForPage();
    const auto stored = prefs.find(std::string(store::PREF_GEMINI_MODEL));
    if (stored != prefs.end() && stored->is_string()) service.model = ai::trimmed(stored->get<std::string>());
  }
  return service;
}

std::vector<std::string> transitLines(State& state, const std::string& clientId) {
  std::vector<std::string> lines;
  for (const Json& alert : state.alerts->clientAlerts(clientId))
    lines.push_back(ai::transitLine(text(alert, "transit_name"), text(alert, "target_date")));
  return lines;
}

// The client a command names, once requireClient has found it there.
store::Client clientNamed(State& state, const std::string& clientId) {
  std::optional<store::Client> client = state.practice->findClient(clientId);
  if (!client) throw ApiError("not_found", "Client not found");
  return std::move(*client);
}

// The client's sessions as the prompts list them: newest first, one day's newest entered first.
std::vector<store::Session> sessionsOf(State& state, const std::string& clientId) {
  return state.practice->read([&](const workspace::PracticeData& practice) {
    std::vector<store::Session> out;
    for (const store::Session* s : practice.sessionsOf(*store::rowIdOf(clientId), true)) out.push_back(*s);
    return out;
  });
}

// Runs the call, turning a failure into the answer the page shows after its prefix.
template <class Call>
std::string ask(const char* logLabel, Call&& call) {
  try {
    return call();
  } catch (const ai::ModelFailure& failure) {
    store::logDiagnostic(logLabel, failure.what());
    throw ApiError("model_failed", failure.what());
  }
}

// The three session analyses: the answer, as returned, goes into the session's column.
Json analyseSession(State& state, const Json& args, ai::SessionAnalysisKind kind, workspace::AiTextKind column) {
  const std::string language = messageLanguage(args);
  const std::string sessionId = requireId(args, "sessionId");
  const ai::ModelService service = modelService(state, language, args);
  state.syncPractice();
  const std::optional<store::Session> session =
      state.practice->read([&](const workspace::PracticeData& p) -> std::optional<store::Session> {
        const store::Session* s = p.session(*store::rowIdOf(sessionId));
        return s ? std::optional<store::Session>(*s) : std::nullopt;
      });
  const std::optional<store::Client> client =
      session ? state.practice->findClient(store::rowIdText(session->clientId)) : std::nullopt;
  if (!client || session->notes.value_or("").empty())
    throw ApiError("missing_fields", i18n::englishOrTurkish("noSessionNotes", language));
  ai::SessionAnalysisInput input;
  input.clientName = client->name;
  input.birthDate = client->birthDate;
  input.birthTime = client->birthTime;
  input.birthPlace = client->birthPlace;
  input.session = {session->sessionDate, session->topic.value_or(""), session->notes.value_or(""),
                   session->nextSessionFocus.value_or("")};
  const std::string clientId = store::rowIdText(client->id);
  for (const store::Session& other : sessionsOf(state, clientId))
    if (other.id != session->id) input.otherSessions.push_back({other.sessionDate, other.topic.value_or(""), "", ""});
  input.transitLines = transitLines(state, clientId);

  const std::string answer = ask("AI error:", [&] {
    return ai::callModelForSessionAnalysis(service, ai::sessionAnalysisPrompt(input, kind, language), language);
  });
  state.practice->setSessionText(session->id, column, answer);
  return Json::object();
}

// The next-session focus for the form being filled in; nothing is stored.
Json suggestNextFocus(State& state, const Json& args) {
  const std::string language = messageLanguage(args);
  const ai::ModelService service = modelService(state, language, args);
  ai::NextFocusInput input;
  input.notes = optionalArg(args, "notes");
  if (ai::trimmed(input.notes).empty())
    throw ApiError("missing_fields", i18n::englishOrTurkish("addNoteFirst", language));
  input.topic = optionalArg(args, "topic");
  const std::string clientId = requireId(args, "clientId");
  requireClient(state, clientId);
  input.clientName = clientNamed(state, clientId).name;
  input.transitLines = transitLines(state, clientId);
  const std::string answer =
      ask("Next-focus error:", [&] { return ai::callModel(service, ai::nextFocusPrompt(input, language), language); });
  return Json{{"text", ai::cleanFocusLine(answer)}};
}

// The appointment's calendar day as long weekday, day and long month in the UI locale.
std::string appointmentDay(const std::string& date, const std::string& language) {
  const auto day = base::CivilDate::parse(date) ? chart::localToUtc(date, "00:00", "") : std::nullopt;
  if (!day) return date;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(i18n::localeTag(language), status);
  status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateFormat> fmt(icu::DateFormat::createInstanceForSkeleton("EEEEdMMMM", locale, status));
  if (U_FAILURE(status) || !fmt) return date;
  fmt->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));  // the stored day, in every zone
  icu::UnicodeString out;
  fmt->format(static_cast<UDate>(*day), out);
  std::string text;
  out.toUTF8String(text);
  return text;
}

// "Age a, house h in Sign, Lord of the Year L" for now, from the natal Ascendant; empty
// when the client has no coordinates or zone, or the computation fails.
std::string currentProfection(const Json& client) {
  const auto lat = client.find("latitude"), lon = client.find("longitude");
  const std::string zone = text(client, "timezone");
  if (lat == client.end() || !lat->is_number() || lon == client.end() || !lon->is_number() || zone.empty()) return "";
  try {
    const chart::BirthTime birthTime = chart::birthTimeOfRow(client);
    const auto birth = chart::birthUtc(birthTime);
    if (!birth) return "";
    const chart::Angles angles = chart::computeAngles(*birth, lat->get<double>(), lon->get<double>());
    const auto found = chart::profectionAt(angles.ascendant, birthTime, base::nowMs());
    if (!found) return "";
    const chart::Profection& p = *found;
    return "Age " + std::to_string(p.age) + ", house " + std::to_string(p.house) + " in " + chart::SIGN_NAMES[p.sign] +
           ", Lord of the Year " + p.timeLord;
  } catch (const std::exception&) {
    return "";
  }
}

// The brief the astrologer reads before an appointment; shown, not stored.
Json preSessionBrief(State& state, const Json& args) {
  const std::string language = messageLanguage(args);
  const ai::ModelService service = modelService(state, language, args);
  const std::string clientId = requireId(args, "clientId");
  requireClient(state, clientId);
  const Json client = clientNamed(state, clientId).toJson();
  ai::BriefInput input;
  input.clientName = text(client, "name");
  input.upcoming = appointmentDay(requireString(args, "appointmentDate"), language);
  if (const std::string time = optionalArg(args, "appointmentTime"); !time.empty()) input.upcoming += " at " + time;
  for (const store::Session& s : sessionsOf(state, clientId))
    input.sessions.push_back(
        {s.sessionDate, s.topic.value_or(""), s.notes.value_or(""), s.nextSessionFocus.value_or("")});
  input.transitLines = transitLines(state, clientId);
  input.profection = currentProfection(client);
  const std::string answer = ask("Pre-session brief error:", [&] {
    return ai::callModel(service, ai::preSessionBriefPrompt(input, language), language);
  });
  return Json{{"text", answer}};
}

// The story of the journey the page has open: rebuilt at the moment it was opened
// ("nowMs"), from the stored place (no lookup; opening the journey already tried one).
Json journeyStory(State& state, const Json& args) {
  const std::string language = messageLanguage(args);
  const ai::ModelService service = modelService(state, language, args);
  const auto now = static_cast<chart::Instant>(requireNumber(args, "nowMs"));
  const ClientJourney journey = loadClientJourney(state, requireId(args, "clientId"), now, language, false);
  std::vector<ai::JourneyEvent> past, upcoming;
  for (const reports::JourneyEvent& e : journey.data.events)
    (e.future ? upcoming : past).push_back({e.dateStr, e.title, e.detail.value_or("")});
  const std::string answer = ask("Journey narrative error:", [&] {
    return ai::callModel(service, ai::journeyStoryPrompt(journey.clientName, past, upcoming, language), language);
  });
  return Json{{"text", ai::trimmed(answer)}};
}

// The chart dialog's Interpret actions: the answer is shown under its button, not stored.
Json interpretChart(State& state, const Json& args) {
  const std::string language = messageLanguage(args);
  const ai::ModelService service = modelService(state, language, args);
  const std::string kind = requireString(args, "kind");
  const ai::ModelRequest request = chartPrompt(state, kind, args, language);
  const char* label = kind == "chartElement"      ? "Interpretation error:"
                      : kind == "chartSynthesis"  ? "Synthesis error:"
                      : kind == "chartProfection" ? "Profection interpretation error:"
                                                  : "Panel interpretation error:";
  return Json{{"text", ai::trimmed(ask(label, [&] { return ai::callModel(service, request, language); }))}};
}

// The composer's e-mail draft: the client, the composer's transit, profection and offer,
// the package with sessions left and the next booked appointment. The answer comes back
// split into subject and body (the subject as it was when the answer has none).
Json emailDraft(State& state, const Json& args) {
  const std::string language = messageLanguage(args);
  const ai::ModelService service = modelService(state, language, args);
  const std::string clientId = requireId(args, "clientId");
  requireClient(state, clientId);
  const Json client = clientNamed(state, clientId).toJson();
  ai::EmailDraftInput input;
  input.clientName = text(client, "name");
  input.birthSummary = presentation::birthSummary(chart::chartClientFromRow(client), language);
  // The composer's offer: one of the language's list, or the custom text after the last.
  const auto offers = outreach::buildOfferList(language);
  const auto offerArg = args.find("offerIndex");
  const int offerIndex = offerArg != args.end() && offerArg->is_number_integer() ? offerArg->get<int>() : 0;
  if (offerIndex == static_cast<int>(offers.size()))
    input.offer = optionalArg(args, "customOffer");
  else if (offerIndex >= 0 && offerIndex < static_cast<int>(offers.size()))
    input.offer = offers[offerIndex].text;
  input.astrologerName = ai::trimmed(optionalArg(args, "astrologerName"));
  if (const auto t = args.find("transit"); t != args.end() && t->is_object())
    input.transit = optionalArg(*t, "name") + " — " + outreach::formatDay(optionalArg(*t, "date"), "yMMMMd", language);
  if (const auto p = args.find("profection"); p != args.end() && p->is_object()) {
    const int sign = p->value("sign", -1);
    if (sign >= 0 && sign < 12)
      input.profection = "House " + std::to_string(p->value("house", 0)) + ", " + chart::SIGN_NAMES[sign] +
                         ", Lord of the Year " + optionalArg(*p, "timeLord");
  }
  const workspace::ClientPackages packages = state.practice->read(
      [&](const workspace::PracticeData& p) { return workspace::clientPackages(p, *store::rowIdOf(clientId)); });
  for (const Json& package : packages.packages) {
    const long long used = packages.usedCounts.value(text(package, "id"), 0LL);
    const long long remaining = workspace::packageRemaining(package, used);
    if (remaining <= 0) continue;
    const long long total = package.value("total_sessions", 0LL);
    input.package = std::to_string(total) + "-session package, " + std::to_string(remaining) + " of " +
                    std::to_string(total) + " remaining";
    break;
  }
  // The next booked appointment of the coming 30 days (one without a time first on its day).
  const std::string today = chart::dateText(base::nowMs());
  const std::optional<std::int64_t> firstDay = workspace::daysSinceEpoch(today);
  const store::Session* next = nullptr;
  const std::vector<store::Session> sessions = sessionsOf(state, clientId);
  for (const store::Session& s : sessions) {
    if (s.apptStatus != "scheduled" && s.apptStatus != "confirmed") continue;
    const std::optional<std::int64_t> day = workspace::daysSinceEpoch(s.sessionDate);
    if (!day || !firstDay || *day < *firstDay || *day > *firstDay + 30) continue;
    const auto key = [](const store::Session& x) {
      return std::make_tuple(x.sessionDate, x.sessionTime.has_value(), x.sessionTime.value_or(""));
    };
    if (!next || key(s) < key(*next)) next = &s;
  }
  if (next) {
    input.appointment = outreach::formatDay(next->sessionDate, "yMMMMd", language);
    if (const std::string time = next->sessionTime.value_or(""); !time.empty()) input.appointment += ", " + time;
  }
  const std::string answer = ask("AI draft error:", [&] {
    return ai::trimmed(ai::callModel(service, ai::emailDraftPrompt(input, language), language));
  });
  const outreach::EmailText mail = outreach::applyModelDraft(answer, optionalArg(args, "subject"));
  return Json{{"subject", mail.subject}, {"body", mail.body}};
}

// The revenue coaching: this month against the target as it stands in the settings, and
// the dormant clients; shown, not stored.
Json revenueCoaching(State& state, const Json& args) {
  const std::string language = messageLanguage(args);
  const ai::ModelService service = modelService(state, language, args);
  const long long target = workspace::parseBaseTenInteger(optionalArg(args, "targetAmount")).value_or(0);
  const std::string currency = optionalArg(args, "targetCurrency");
  state.syncPractice();
  const workspace::PracticeHealth h = state.practice->read(
      [&](const workspace::PracticeData& p) { return workspace::practiceHealth(p, target, currency, base::nowMs()); });
  ai::CoachingInput input;
  input.currency = h.currency;
  input.target = h.target;
  input.monthRevenue = h.monthRevenue;
  input.remaining = h.remaining;
  input.sessionsToGoal = static_cast<double>(h.sessionsToGoal);
  input.average = h.avgSessionValue;
  input.revenueAtRisk = h.dormantAtRisk;
  input.dormantNames = h.dormantNames;
  const std::string answer = ask(
      "Coaching error:", [&] { return ai::callModel(service, ai::revenueCoachingPrompt(input, language), language); });
  return Json{{"text", answer}};
}

// An opportunity's talking points: the row's title, date and profection with the
// client's sessions; shown, not stored.
Json talkingPoints(State& state, const Json& args) {
  const std::string language = messageLanguage(args);
  const ai::ModelService service = modelService(state, language, args);
  const std::string clientId = requireId(args, "clientId");
  requireClient(state, clientId);
  ai::TalkingPointsInput input;
  input.clientName = clientNamed(state, clientId).name;
  input.title = requireString(args, "title");
  input.targetDate = optionalArg(args, "targetDate");
  if (const auto p = args.find("profection"); p != args.end() && p->is_object()) {
    const auto sign = p->find("sign");
    if (sign != p->end() && sign->is_number_integer() && sign->get<int>() >= 0 && sign->get<int>() < 12)
      input.profection =
          ai::ProfectionFacts{p->value("house", 0), chart::SIGN_NAMES[sign->get<int>()], optionalArg(*p, "timeLord")};
  }
  for (const store::Session& s : sessionsOf(state, clientId))
    input.sessions.push_back({s.sessionDate, s.topic.value_or(""), "", s.nextSessionFocus.value_or("")});
  const std::string answer = ask("Talking points error:", [&] {
    return ai::trimmed(ai::callModel(service, ai::talkingPointsPrompt(input, language), language));
  });
  return Json{{"text", answer}};
}

using KindHandler = std::function<Json(State&, const Json&)>;

// The kinds by name. The stored column comes from this table, never from the request.
const std::map<std::string, KindHandler, std::less<>>& kinds() {
  static const std::map<std::string, KindHandler, std::less<>> table = {
      {"summary",
       [](State& s, const Json& a) {
         return analyseSession(s, a, ai::SessionAnalysisKind::Summary, workspace::AiTextKind::Summary);
       }},
      {"suggestions",
       [](State& s, const Json& a) {
         return analyseSession(s, a, ai::SessionAnalysisKind::Suggestions, workspace::AiTextKind::Suggestions);
       }},
      {"comments",
       [](State& s, const Json& a) {
         return analyseSession(s, a, ai::SessionAnalysisKind::Comments, workspace::AiTextKind::Comments);
       }},
      {"nextFocus", suggestNextFocus},
      {"brief", preSessionBrief},
      {"coaching", revenueCoaching},
      {"emailDraft", emailDraft},
      {"talkingPoints", talkingPoints},
      {"chartElement", interpretChart},
      {"chartSynthesis", interpretChart},
      {"chartProfection", interpretChart},
      {"chartPanel", interpretChart},
      {"journey", journeyStory},
  };
  return table;
}

}  // namespace

void registerModelCommands(CommandTable& table, Services& services) {
  std::shared_ptr<State> state = services.state;
  table.add("askModel", writeCommand(state, [state](const Json& args) {
              const std::string kind = requireString(args, "kind");
              const auto it = kinds().find(kind);
              if (it == kinds().end()) throw ApiError("bad_request", "argument 'kind' names no prompt kind");
              return it->second(*state, args);
            }));
}

}  // namespace orbisk::api
