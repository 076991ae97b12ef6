// Commands of the client card's sessions and packages, answered from the practice in
// memory and written through its methods: logging and deleting sessions,
// the stored model texts, the history timeline, and selling and deleting packages. Each
// write answers what changed, and the page asks again only for the views showing it.
#include <chrono>

#include "api/client_exists.h"
#include "base/clock.h"
#include "api/commands.h"
#include "store/revenue_text.h"
#include "workspace/next_window.h"
#include "workspace/packages.h"
#include "workspace/sessions.h"

namespace orbisk::api {

namespace {

// Absent or null gives the fallback; a non-object argument set or a value that is neither string
// nor integer is refused with bad_request, so 12.5 is refused, not converted.
std::string optionalText(const Json& args, const char* name, const std::string& fallback = "") {
  if (!args.is_object()) throw ApiError("bad_request", "arguments must be an object");
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) return fallback;
  // Number fields may arrive as numbers; the core reads them as the form's text.
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  if (!it->is_string()) throw ApiError("bad_request", std::string("argument '") + name + "' must be a string");
  return it->get<std::string>();
}

// Only the three fixed kinds; any other text is refused before any statement is built.
workspace::AiTextKind aiKind(const Json& args) {
  const auto kind = workspace::aiTextKindNamed(requireString(args, "kind"));
  if (!kind) throw ApiError("bad_request", "argument 'kind' must be summary, suggestions or comments");
  return *kind;
}

store::RowId idArgument(const Json& args, const char* name) { return *store::rowIdOf(requireId(args, name)); }

}  // namespace

// Each handler captures the same shared State by value, so every lambda shares ownership of it.
void registerSessionCommands(CommandTable& table, Services& services) {
  std::shared_ptr<Services::State> state = services.state;

  // The form is filled before the client is checked, so a field of the wrong type answers
  // bad_request even for a missing client; MissingSessionFields becomes the missing_fields code.
  table.add("logSession", writeCommand(state, [state](const Json& args) {
              workspace::SessionForm form;
              form.sessionDate = optionalText(args, "session_date");  // read whole by the practice
              form.topic = optionalText(args, "topic");
              form.notes = optionalText(args, "notes");
              form.nextSessionFocus = optionalText(args, "next_session_focus");
              form.fee = optionalText(args, "fee");
              form.currency = optionalText(args, "currency", "$");
              try {
                const std::string clientId = requireId(args, "clientId");
                requireClient(*state, clientId);
                // rowIdOf is dereferenced only after requireClient has accepted the id.
                return Json{{"session", state->practice->logSession(*store::rowIdOf(clientId), form).toJson()}};
              } catch (const workspace::MissingSessionFields& e) {
                throw ApiError("missing_fields", e.what());
              }
            }));

  table.add("deleteSession", writeCommand(state, [state](const Json& args) {
              // Only the id's form is checked here; no client lookup precedes the delete.
              state->openedDatabase();
              state->practice->deleteSession(idArgument(args, "id"));
              return Json::object();
            }));

  table.add("storeSessionAiText", writeCommand(state, [state](const Json& args) {
              // The id, kind and text are all checked before setSessionText is entered, so a bad
              // one throws before any write.
              state->syncPractice();
              state->practice->setSessionText(idArgument(args, "id"), aiKind(args), requireString(args, "text"));
              return Json::object();
            }));

  table.add("clearSessionAiText", writeCommand(state, [state](const Json& args) {
              state->syncPractice();
              // Same checks as storing, with nullopt in place of the text to clear that kind.
              state->practice->setSessionText(idArgument(args, "id"), aiKind(args), std::nullopt);
              return Json::object();
            }));

  // A read command, not wrapped in writeCommand: it answers inside practice->read after the client
  // check.
  table.add("sessionHistory", [state](const Json& args) {
    const std::string clientId = requireId(args, "clientId");
    requireClient(*state, clientId);
    return state->practice->read([&](const workspace::PracticeData& practice) {
      return Json{{"sessions", workspace::sessionHistory(practice, *store::rowIdOf(clientId))}};
    });
  });

  table.add("loadClientPackages", [state](const Json& args) {
    const std::string clientId = requireId(args, "clientId");
    requireClient(*state, clientId);
    // Computed from the client's alerts outside the practice read, against the wall clock in
    // milliseconds.
    const auto window = workspace::nextIdealWindow(state->alerts->clientAlerts(clientId), clientId, base::nowMs());
    Json cards = state->practice->read([&](const workspace::PracticeData& practice) {
      return workspace::packageCards(workspace::clientPackages(practice, *store::rowIdOf(clientId)));
    });
    // The price line: the system's digit grouping, as every money figure.
    const std::string locale = store::systemNumberLocale();
    // Only a positive numeric price gets priceText; a missing price defaults to 0, so 0, a
    // negative or a string price leaves the card without one.
    for (auto& card : cards) {
      const Json price = card.value("price", Json(0));
      if (price.is_number() && price.get<double>() > 0)
        card["priceText"] = store::formatGrouped(price.get<double>(), locale);
    }
    // nextIdealWindow is null when no window was found.
    return Json{{"packages", cards}, {"nextIdealWindow", window ? Json(*window) : Json(nullptr)}};
  });

  table.add("sellPackage", writeCommand(state, [state](const Json& args) {
              workspace::PackageForm form;
              form.name = optionalText(args, "name");
              form.sessions = optionalText(args, "sessions");
              form.price = optionalText(args, "price");
              form.currency = optionalText(args, "currency", "$");
              form.purchasedAt = optionalText(args, "purchased_at");
              // Checked before the client: an absent or null purchased_at gives empty text and so
              // missing_fields.
              if (form.purchasedAt.empty()) throw ApiError("missing_fields", "mandatory field missing");
              const std::string clientId = requireId(args, "clientId");
              requireClient(*state, clientId);
              return Json{{"package", state->practice->sellPackage(*store::rowIdOf(clientId), form).toJson()}};
            }));

  table.add("deletePackage", writeCommand(state, [state](const Json& args) {
              state->openedDatabase();
              state->practice->deletePackage(idArgument(args, "id"));
              return Json::object();
            }));
}

}  // namespace orbisk::api
