// buildJourney: the journey window's whole content, computed once when it opens.
#include "api/journey_commands.h"
#include "base/clock.h"

#include <chrono>

#include "chart/birth_time.h"
#include "i18n/strings.h"
#include "workspace/birth_places.h"
#include "workspace/geocoding.h"

namespace orbisk::api {

namespace {

// Returns "" for a missing or null column, a string as it is, and any other value as its JSON
// text; for example, a numeric latitude of 41.5 gives "41.5".
std::string cell(const Json& row, const char* column) {
  const auto it = row.find(column);
  if (it == row.end() || it->is_null()) return "";
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// Accepts a JSON number or a numeric string and gives nullopt for anything else. Because std::stod
// stops at the first character it cannot read, "12abc" yields 12, while "abc" throws and yields
// nullopt.
std::optional<double> number(const Json& row, const char* column) {
  const auto it = row.find(column);
  if (it == row.end()) return std::nullopt;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) {
    try {
      return std::stod(it->get<std::string>());
    } catch (const std::exception&) {
    }
  }
  return std::nullopt;
}

// The colour is looked up in JOURNEY_COLOURS by the kind's enum value, so that table's order must
// follow the enum. A missing detail becomes JSON null, and "day" is the event's ms rendered by the
// caller's day format.
Json eventJson(const reports::JourneyEvent& e, const reports::JourneyDayFormat& day) {
  return {{"ms", e.ms},
          {"dateStr", e.dateStr},
          {"kind", reports::journeyKindName(e.kind)},
          {"colour", reports::JOURNEY_COLOURS[static_cast<std::size_t>(e.kind)]},
          {"title", e.title},
          {"detail", e.detail ? Json(*e.detail) : Json(nullptr)},
          {"future", e.future},
          {"day", day(e.ms)}};
}

// Keeps the order in which the events are given.
Json eventList(const std::vector<const reports::JourneyEvent*>& events, const reports::JourneyDayFormat& day) {
  Json out = Json::array();
  for (const auto* e : events) out.push_back(eventJson(*e, day));
  return out;
}

}  // namespace

ClientJourney loadClientJourney(Services::State& state, const std::string& clientId, chart::Instant now,
                                const std::string& language, bool lookUpPlace) {
  state.syncPractice();
  const std::optional<store::Client> found = state.practice->findClient(clientId);
  if (!found) throw ApiError("not_found", "Client not found");
  Json client = found->toJson();
  // The row returned by ensureClientCoordinates replaces the client's row, so the latitude,
  // longitude and name read below come from it.
  if (lookUpPlace)
    client = workspace::ensureClientCoordinates(*state.practice, workspace::geocodingOptionsFromEnvironment(), client);

  reports::JourneyInput input;
  // As the client card holds them: newest first, booked appointments included.
  state.practice->read([&](const workspace::PracticeData& practice) {
    // A missing topic, fee or currency becomes an empty string in the journey input.
    for (const store::Session* s : practice.sessionsOf(found->id))
      input.sessions.push_back(
          {s->sessionDate, s->topic.value_or(""), s->fee ? std::to_string(*s->fee) : "", s->currency.value_or("")});
    // The read needs its callback to return a value; this 0 is discarded.
    return 0;
  });
  // Each of the client's alert rows gives one transit; a missing target_date or transit_name
  // column becomes "".
  for (const Json& alert : state.alerts->clientAlerts(clientId))
    input.transits.push_back({cell(alert, "target_date"), cell(alert, "transit_name")});
  // Latitude and longitude stay empty when the column is absent or does not parse, so the journey
  // is built without coordinates.
  input.birth = {cell(client, "birth_date"), cell(client, "birth_time"),  cell(client, "timezone"),
                 number(client, "latitude"), number(client, "longitude"), chart::birthTimeOfRow(client).offsetSeconds};
  return {cell(client, "name"), reports::buildJourney(input, now, language)};
}

void registerJourneyCommands(CommandTable& table, Services& services) {
  // The lambda holds its own copy of the shared pointer, so the state outlives this function for
  // as long as the command exists.
  std::shared_ptr<Services::State> state = services.state;
  // A write: the place looked up for a client without coordinates is stored, and the
  // answer's `changed` lets the page show the client with them.
  table.add("buildJourney", writeCommand(state, [state](const Json& args) {
              const std::string language = messageLanguage(args);
              const std::string clientId = requireId(args, "clientId");
              // "now" may be pinned by the caller (tests); else the moment of opening.
              const chart::Instant now =
                  args.contains("now") ? static_cast<chart::Instant>(requireNumber(args, "now")) : base::nowMs();
              const ClientJourney journey = loadClientJourney(*state, clientId, now, language, true);
              const reports::JourneyData& data = journey.data;
              // Built once here and shared by both the past and the upcoming event lists.
              const reports::JourneyDayFormat day(language);

              Json legend = Json::array();
              // The legend follows JOURNEY_LEGEND_ORDER rather than enum order; its colours come
              // from the same table as the events' colours.
              for (const auto kind : reports::JOURNEY_LEGEND_ORDER)
                legend.push_back({{"kind", reports::journeyKindName(kind)},
                                  {"label", reports::journeyKindLabel(kind, language)},
                                  {"colour", reports::JOURNEY_COLOURS[static_cast<std::size_t>(kind)]}});
              // counts[0], counts[1] and counts[2] are named session, transit and return here, so
              // the order of data.counts must match these names.
              return Json{
                  {"clientName", journey.clientName},
                  {"nowMs", data.nowMs},
                  {"startMs", data.startMs},
                  {"endMs", data.endMs},
                  {"counts", {{"session", data.counts[0]}, {"transit", data.counts[1]}, {"return", data.counts[2]}}},
                  {"svg", reports::renderJourneyTimeline(data, language)},
                  {"legend", legend},
                  {"past", eventList(reports::pastEvents(data), day)},
                  {"upcoming", eventList(reports::upcomingEvents(data), day)}};
            }));
}

}  // namespace orbisk::api
