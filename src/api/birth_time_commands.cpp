// How a birth time reads in its zone: the client form asks as the time is typed, the card
// when it shows a client, so both can say when the clocks skipped or repeated that time.
#include <cstdlib>

#include "api/commands.h"
#include "chart/birth_time.h"
#include "chart/instant.h"

namespace orbisk::api {

namespace {

std::string textArg(const Json& args, const char* name) {
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) return "";
  if (!it->is_string()) throw ApiError("bad_request", std::string("argument '") + name + "' must be a string");
  return it->get<std::string>();
}

std::optional<int> offsetArg(const Json& args) {
  const auto it = args.find("birth_utc_offset");
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (!it->is_number_integer() || std::abs(it->get<long long>()) > chart::MAX_UTC_OFFSET_SECONDS)
    throw ApiError("bad_request", "argument 'birth_utc_offset' must be a whole number of seconds within 18 hours");
  return it->get<int>();
}

Json instantJson(const chart::LocalInstant& i) {
  // The wall clock in UTC ("00:30") beside the full instant, as the notice names it.
  return Json{{"offsetSeconds", i.offsetSeconds},
              {"offset", chart::offsetText(i.offsetSeconds)},
              {"utc", chart::isoUtc(i.utc)},
              {"utcTime", chart::isoUtc(i.utc).substr(11, 5)}};
}

}  // namespace

void registerBirthTimeCommands(CommandTable& table, Services&) {
  // {birth_date, birth_time, timezone, birth_utc_offset?} → {kind: "regular" | "skipped" |
  // "repeated", candidates: [{offsetSeconds, offset, utc, utcTime}] (the earlier first),
  // rule: the candidate nobody's pick gives, used: the one charts use, picked}.
  table.add("readBirthTime", [](const Json& args) {
    const chart::BirthTime birth{textArg(args, "birth_date"), textArg(args, "birth_time"), textArg(args, "timezone"),
                                 offsetArg(args)};
    const auto read = chart::readBirthTime(birth);
    if (!read) throw ApiError("bad_request", "argument 'birth_date' is not a date");
    Json candidates = Json::array();
    for (const chart::LocalInstant& c : read->reading.candidates) candidates.push_back(instantJson(c));
    return Json{{"kind", chart::localTimeKindName(read->reading.kind)},
                {"candidates", candidates},
                {"rule", instantJson(read->reading.chosen)},
                {"used", instantJson(read->used)},
                {"picked", read->picked}};
  });
}

}  // namespace orbisk::api
