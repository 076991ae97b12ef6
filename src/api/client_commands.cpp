// Commands of the clients and their birth places: the sidebar list, the client forms,
// status and deletion, the place search and the coordinate repairs. Every change to a
// client is followed by the outreach refresh; the answer names what changed.
#include <cmath>
#include <mutex>
#include <set>

#include "api/client_exists.h"
#include "api/commands.h"
#include "chart/timezone.h"
#include "i18n/strings.h"
#include "store/store_error.h"
#include "workspace/birth_place_mismatch.h"
#include "workspace/birth_places.h"
#include "workspace/client_filter.h"
#include "workspace/clients.h"
#include "workspace/geocoding.h"
#include "workspace/list_window.h"
#include "workspace/practice_figures.h"
#include "workspace/tags.h"

namespace orbisk::api {

namespace {

using workspace::ClientForm;
using workspace::PlacePick;

// Every argument reader goes through this, so a non-object payload is refused before any key is
// looked up.
const Json& objectArgs(const Json& args) {
  if (!args.is_object()) throw ApiError("bad_request", "arguments must be an object");
  return args;
}

// A missing key and null both give the fallback, and any other non-string is refused.
std::string optionalText(const Json& args, const char* name, const std::string& fallback = "") {
  const auto it = objectArgs(args).find(name);
  if (it == args.end() || it->is_null()) return fallback;
  if (!it->is_string()) throw ApiError("bad_request", std::string("argument '") + name + "' must be a string");
  return it->get<std::string>();
}

// The id must parse as a row id, so callers can dereference store::rowIdOf(id) without checking
// it.
std::string clientId(const Json& args) {
  const std::string id = requireString(args, "id");
  if (!store::isRowIdText(id)) throw ApiError("bad_request", "argument 'id' must be a client id");
  return id;
}

// Absent or null gives an empty list; one non-text item refuses the whole list.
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

// No pick is allowed, but a pick that is given must have numeric latitude and longitude. Label,
// timezone and country default to "".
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
  // The offset must be a JSON integer whose size is within chart::MAX_UTC_OFFSET_SECONDS. The
  // check reads it as long long, so a huge value is refused instead of wrapping when it is stored
  // as int.
  if (const auto it = args.find("birth_utc_offset"); it != args.end() && !it->is_null()) {
    if (!it->is_number_integer() || std::abs(it->get<long long>()) > chart::MAX_UTC_OFFSET_SECONDS)
      throw ApiError("bad_request", "argument 'birth_utc_offset' must be a whole number of seconds within 18 hours");
    form.birthUtcOffset = it->get<int>();
  }
  return form;
}

// The mandatory-field alert, in Turkish for Turkish and in English otherwise.
ApiError missingFields(const Json& args) {
  // The language argument decides between the two texts and defaults to "en".
  return ApiError("missing_fields",
                  i18n::englishOrTurkish("missingRequiredFields", optionalText(args, "language", "en")));
}

Json pickJson(const PlacePick& pick) {
  return {{"label", pick.label},
          {"latitude", pick.latitude},
          {"longitude", pick.longitude},
          {"timezone", pick.timezone},
          {"country", pick.country}};
}

// The tag drop-down's vocabulary, made again only when the clients or the language changed.
class TagVocabularyCache {
 public:
  // Rebuilds only when the clients table's version counter or the locale differs from the ones
  // saved with the last build. The whole check and swap runs under the lock, so concurrent
  // commands share one cache, and each caller gets its own copy of the vocabulary.
  Json get(const workspace::PracticeData& practice, const std::string& locale) {
    std::lock_guard lock(mutex_);
    if (practice.tables.clients != version_ || locale != locale_) {
      vocabulary_ = workspace::tagVocabulary(practice, locale);
      version_ = practice.tables.clients;
      locale_ = locale;
    }
    return vocabulary_;
  }

 private:
  std::mutex mutex_;
  // Starts at 0 with an empty vocabulary, so the first call with a nonzero version or a new locale
  // builds it.
  std::uint64_t version_ = 0;
  std::string locale_;
  Json vocabulary_ = Json::array();
};

double viewportNumber(const Json& window, const char* name) {
  const auto it = window.find(name);
  if (it == window.end() || !it->is_number())
    throw ApiError("bad_request", std::string("window.") + name + " must be a number");
  const double v = it->get<double>();
  // JSON numbers can still be non-finite doubles here, so infinity and NaN are refused as well.
  if (!std::isfinite(v)) throw ApiError("bad_request", std::string("window.") + name + " must be a number");
  return v;
}

// The sidebar's viewport, when the page asks for entries.
std::optional<workspace::ListViewport> listViewport(const Json& args) {
  const auto it = objectArgs(args).find("window");
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (!it->is_object()) throw ApiError("bad_request", "argument 'window' must be an object");
  workspace::ListViewport v;
  v.scrollTop = viewportNumber(*it, "scrollTop");
  v.viewportHeight = viewportNumber(*it, "viewportHeight");
  v.entryHeight = viewportNumber(*it, "entryHeight");
  v.tallEntryHeight = viewportNumber(*it, "taggedEntryHeight");
  // Overscan is optional and defaults to 0; the four other fields are required.
  v.overscan = it->contains("overscan") ? viewportNumber(*it, "overscan") : 0;
  // An entry of no height would put every client in one window.
  if (v.entryHeight < 1 || v.tallEntryHeight < 1) throw ApiError("bad_request", "entry heights must be at least 1 px");
  return v;
}

}  // namespace

void registerClientCommands(CommandTable& table, Services& services) {
  std::shared_ptr<Services::State> state = services.state;
  // The geocoding options are read from the environment once, when the commands are registered,
  // and shared by every command that needs them.
  const auto geocoding = std::make_shared<workspace::GeocodingOptions>(workspace::geocodingOptionsFromEnvironment());

  // After a change to a client: the outreach refresh of that client, which runs behind
  // the write (it logs its own failures).
  auto refreshLater = [state](const std::string& id) {
    // An empty id would name no client, so no refresh is queued for it.
    if (!id.empty()) state->alerts->refreshClientAlertsLater(id);
  };
  const auto vocabulary = std::make_shared<TagVocabularyCache>();

  table.add("sidebarClients", [state, vocabulary](const Json& args) {
    workspace::SidebarFilter filter;
    filter.searchText = optionalText(args, "searchText");
    filter.status = optionalText(args, "status", "all");
    filter.tag = optionalText(args, "tag");
    // The status is checked against its three allowed values before the practice is synced or
    // read.
    if (filter.status != "all" && filter.status != "active" && filter.status != "passive")
      throw ApiError("bad_request", "argument 'status' must be all, active or passive");
    const std::string locale = i18n::localeTag(optionalText(args, "language", "en"));
    const std::optional<workspace::ListViewport> viewport = listViewport(args);
    state->syncPractice();
    return state->practice->read([&](const workspace::PracticeData& practice) {
      const workspace::PreparedFilter prepared(filter);
      std::vector<const workspace::ClientEntry*> listed;
      std::vector<bool> tall;
      // listed and tall are parallel: tall[i] tells the window maths whether listed[i] uses the
      // taller entry height because it has tags.
      for (const auto& client : practice.clients)
        if (prepared.passes(client.search)) {
          listed.push_back(&client);
          tall.push_back(client.hasTags);
        }
      // total and counts cover every client that passes the filter, not just the rows sent in this
      // window.
      Json out = {{"total", listed.size()},
                  {"counts", workspace::statusCounts(practice)},
                  {"tagVocabulary", vocabulary->get(practice, locale)}};
      workspace::ListWindow window;
      if (viewport) window = workspace::listWindow(tall, *viewport);
      Json entries = Json::array();
      // Only the rows inside the computed window are sent. Without a viewport the default
      // ListWindow is used.
      for (std::size_t i = window.first; i < window.first + window.count; ++i) entries.push_back(listed[i]->row);
      out["firstIndex"] = window.first;
      out["firstTop"] = window.firstTop;
      out["totalHeight"] = window.totalHeight;
      out["entries"] = std::move(entries);
      return out;
    });
  });

  table.add("clientRecord", [state](const Json& args) {
    const std::string id = clientId(args);
    state->syncPractice();
    return state->practice->read([&](const workspace::PracticeData& practice) {
      const workspace::ClientEntry* client = practice.client(id);
      if (!client) throw ApiError("not_found", "Client not found");
      return Json{{"client", client->row}};
    });
  });

  table.add("addClient", writeCommand(state, [state, geocoding, refreshLater](const Json& args) {
              try {
                // The database is opened before the write, so a first client can be added to a
                // practice that has no database yet.
                state->openedDatabase();
                const store::Client client = state->practice->addClient(clientForm(args), *geocoding);
                refreshLater(store::rowIdText(client.id));
                return Json{{"client", client.toJson()}};
              } catch (const workspace::MissingMandatoryFields&) {
                throw missingFields(args);
              }
            }));

  table.add("updateClient", writeCommand(state, [state, geocoding, refreshLater](const Json& args) {
              const std::string id = clientId(args);
              // The client must exist before the form is parsed, so an unknown id answers with
              // requireClient's error even when the form is also bad.
              requireClient(*state, id);
              try {
                const store::Client client =
                    state->practice->updateClient(*store::rowIdOf(id), clientForm(args), *geocoding);
                refreshLater(id);
                return Json{{"client", client.toJson()}};
              } catch (const workspace::MissingMandatoryFields&) {
                throw missingFields(args);
              }
            }));

  table.add("toggleClientStatus", writeCommand(state, [state, refreshLater](const Json& args) {
              const std::string id = clientId(args);
              requireClient(*state, id);
              // The answer returns the new status, so the page does not have to work out the
              // toggle itself.
              const std::string status = state->practice->toggleClientStatus(*store::rowIdOf(id));
              refreshLater(id);
              return Json{{"status", status}};
            }));

  table.add("deleteClient", writeCommand(state, [state, refreshLater](const Json& args) {
              const std::string id = clientId(args);
              requireClient(*state, id);
              state->practice->deleteClient(*store::rowIdOf(id));
              // The refresh is still queued after deletion, with the deleted client's id.
              refreshLater(id);
              return Json::object();
            }));

  // The type-ahead: network only, no database work.
  table.add("searchPlaces", [geocoding](const Json& args) {
    // The language sets both the request language and the locale tag derived from it.
    const std::string language = optionalText(args, "language", "en");
    Json results = Json::array();
    for (const auto& r :
         workspace::searchPlaces(*geocoding, requireString(args, "text"), language, i18n::localeTag(language))) {
      Json row = pickJson(r.pick);
      row["flag"] = r.flag;
      row["detail"] = r.detail;
      results.push_back(std::move(row));
    }
    return Json{{"results", results}};
  });

  table.add("ensureClientCoordinates", [state, geocoding](const Json& args) {
    const std::string id = clientId(args);
    state->syncPractice();
    // This is a plain command, not a writeCommand; whatever it stores goes through
    // ensureClientCoordinates.
    const std::optional<store::Client> client = state->practice->findClient(id);
    if (!client) throw ApiError("not_found", "Client not found");
    return Json{{"client", workspace::ensureClientCoordinates(*state->practice, *geocoding, client->toJson())}};
  });

  table.add("resolveClientLocations", writeCommand(state, [state, geocoding](const Json&) {
              state->syncPractice();
              // The answer gives only the count that resolveClientLocations returns.
              return Json{{"count", workspace::resolveClientLocations(*state->practice, *geocoding)}};
            }));

  table.add("birthPlaceReview", [state](const Json& args) {
    // updatedIds is optional and turned into a set, so repeated ids count once.
    const auto updated = textList(args, "updatedIds");
    state->syncPractice();
    return state->practice->read([&](const workspace::PracticeData& practice) {
      return workspace::birthPlaceReview(practice, std::set<std::string>(updated.begin(), updated.end()));
    });
  });

  table.add("saveReviewedBirthPlace", writeCommand(state, [state, refreshLater](const Json& args) {
              const std::string id = clientId(args);
              requireClient(*state, id);
              const std::optional<PlacePick> pick = placePick(args);
              // Here the pick is required, unlike in the client forms.
              if (!pick) throw ApiError("bad_request", "missing argument 'pick'");
              const auto updated = textList(args, "updatedIds");
              // The answer is whatever saveReviewedBirthPlace returns, passed on unchanged.
              Json saved = workspace::saveReviewedBirthPlace(*state->practice, id, *pick,
                                                             std::set<std::string>(updated.begin(), updated.end()));
              refreshLater(id);
              return saved;
            }));
}

}  // namespace orbisk::api
