// Commands of the clients and their birth places: the sidebar list, the client forms,
// status and deletion, the place search and the coordinate repairs. Every change to a
// client is followed by the outreach refresh; the page reloads the workspace after it.
#include <regex>
#include <set>

#include "api/commands.h"
#include "i18n/strings.h"
#include "store/store_error.h"
#include "workspace/birth_place_mismatch.h"
#include "workspace/birth_places.h"
#include "workspace/client_filter.h"
#include "workspace/clients.h"
#include "workspace/geocoding.h"
#include "workspace/tags.h"

namespace orbisk::api {

namespace {

using workspace::ClientForm;
using workspace::PlacePick;

const Json& objectArgs(const Json& args) {
  if (!args.is_object()) throw ApiError("bad_request", "arguments must be an object");
  return args;
}

std::string optionalText(const Json& args, const char* name, const std::string& fallback = "") {
  const auto it = objectArgs(args).find(name);
  if (it == args.end() || it->is_null()) return fallback;
  if (!it->is_string()) throw ApiError("bad_request", std::string("argument '") + name + "' must be a string");
  return it->get<std::string>();
}

std::string clientId(const Json& args) {
  static const std::regex uuid("[0-9a-fA-F]{8}(-[0-9a-fA-F]{4}){3}-[0-9a-fA-F]{12}");
  const std::string id = requireString(args, "id");
  if (!std::regex_match(id, uuid)) throw ApiError("bad_request", "argument 'id' must be a client id");
  return id;
}

std::vector<std::string> textList(const Json& args, const char* name) {
  std::vector<std::string> out;
  const auto it = objectArgs(args).find(name);
  if (it == args.end() || it->is_null()) return out;
  if (!it->is_array()) throw ApiError("bad_request", std::string("argument '") + name + "' must be a list");
  for (const auto& item : *it) {
    if (!item.is_string()) throw ApiError("bad_request", std::string("argument '") + name + "' must hold texts");
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::optional<PlacePick> placePick(const Json& args) {
  const auto it = objectArgs(args).find("pick");
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (!it->is_object()) throw ApiError("bad_request", "argument 'pick' must be an object");
  PlacePick pick;
  pick.label = optionalText(*it, "label");
  pick.latitude = requireNumber(*it, "latitude");
  pick.longitude = requireNumber(*it, "longitude");
  pick.timezone = optionalText(*it, "timezone");
  pick.country = optionalText(*it, "country");
  return pick;
}

ClientForm clientForm(const Json& args) {
  ClientForm form;
  form.name = optionalText(args, "name");
  form.birthDate = optionalText(args, "birth_date");
  form.birthTime = optionalText(args, "birth_time");
  form.birthPlace = optionalText(args, "birth_place");
  form.email = optionalText(args, "email");
  form.phone = optionalText(args, "phone");
  form.referralSource = optionalText(args, "referral_source");
  form.tags = textList(args, "tags");
  form.pick = placePick(args);
  return form;
}

// The mandatory-field alert, in Turkish for Turkish and in English otherwise.
ApiError missingFields(const Json& args) {
  return ApiError("missing_fields", i18n::englishOrTurkish("missingRequiredFields", optionalText(args, "language", "en")));
}

Json pickJson(const PlacePick& pick) {
  return {{"label", pick.label}, {"latitude", pick.latitude}, {"longitude", pick.longitude},
          {"timezone", pick.timezone}, {"country", pick.country}};
}

}  // namespace

void registerClientCommands(CommandTable& table, Services& services) {
  std::shared_ptr<Services::State> state = services.state;
  const auto geocoding = std::make_shared<workspace::GeocodingOptions>(workspace::geocodingOptionsFromEnvironment());

  // Ready database, or the store's "Database not initialized".
  auto database = [state]() -> store::Database& {
    state->database->waitUntilOpened();
    return *state->database;
  };
  // After a change to a client: the outreach refresh (it logs its own failures).
  auto refreshed = [state](Json result) {
    state->database->refreshAlerts();
    result["transitAlerts"] = state->database->transitAlerts();
    return result;
  };

  table.add("sidebarClients", [database](const Json& args) {
    workspace::SidebarFilter filter;
    filter.searchText = optionalText(args, "searchText");
    filter.status = optionalText(args, "status", "all");
    filter.tag = optionalText(args, "tag");
    if (filter.status != "all" && filter.status != "active" && filter.status != "passive")
      throw ApiError("bad_request", "argument 'status' must be all, active or passive");
    const std::string locale = i18n::localeTag(optionalText(args, "language", "en"));
    // Only the columns the filters read: the list itself comes with the workspace load.
    const Json clients = database().query(
        "SELECT id, name, birth_place, email, tags, status FROM clients ORDER BY name ASC");
    return Json{{"ids", workspace::sidebarClientIds(clients, filter)},
                {"tagVocabulary", workspace::tagVocabulary(clients, locale)}};
  });

  table.add("addClient", [database, geocoding, refreshed](const Json& args) {
    try {
      return refreshed({{"client", workspace::addClient(database(), *geocoding, clientForm(args))}});
    } catch (const workspace::MissingMandatoryFields&) {
      throw missingFields(args);
    }
  });

  table.add("updateClient", [database, geocoding, refreshed](const Json& args) {
    const std::string id = clientId(args);
    try {
      return refreshed({{"client", workspace::updateClient(database(), *geocoding, id, clientForm(args))}});
    } catch (const workspace::MissingMandatoryFields&) {
      throw missingFields(args);
    }
  });

  table.add("toggleClientStatus", [database, refreshed](const Json& args) {
    return refreshed({{"status", workspace::toggleClientStatus(database(), clientId(args))}});
  });

  table.add("deleteClient", [database, refreshed](const Json& args) {
    workspace::deleteClient(database(), clientId(args));
    return refreshed(Json::object());
  });

  // The type-ahead: network only, no database work.
  table.add("searchPlaces", [geocoding](const Json& args) {
    const std::string language = optionalText(args, "language", "en");
    Json results = Json::array();
    for (const auto& r : workspace::searchPlaces(*geocoding, requireString(args, "text"), language,
                                                 i18n::localeTag(language))) {
      Json row = pickJson(r.pick);
      row["flag"] = r.flag;
      row["detail"] = r.detail;
      results.push_back(std::move(row));
    }
    return Json{{"results", results}};
  });

  table.add("ensureClientCoordinates", [database, geocoding](const Json& args) {
    store::Database& db = database();
    const Json client = workspace::findClient(db, clientId(args));
    if (client.is_null()) throw ApiError("failed", "Client not found");
    return Json{{"client", workspace::ensureClientCoordinates(db, *geocoding, client)}};
  });

  table.add("resolveClientLocations", [database, geocoding](const Json&) {
    return Json{{"count", workspace::resolveClientLocations(database(), *geocoding)}};
  });

  table.add("birthPlaceReview", [database](const Json& args) {
    const auto updated = textList(args, "updatedIds");
    return workspace::birthPlaceReview(database(), std::set<std::string>(updated.begin(), updated.end()));
  });

  table.add("saveReviewedBirthPlace", [database, refreshed](const Json& args) {
    const std::string id = clientId(args);
    const std::optional<PlacePick> pick = placePick(args);
    if (!pick) throw ApiError("bad_request", "missing argument 'pick'");
    const auto updated = textList(args, "updatedIds");
    return refreshed(workspace::saveReviewedBirthPlace(database(), id, *pick,
                                                       std::set<std::string>(updated.begin(), updated.end())));
  });
}

}  // namespace orbisk::api
