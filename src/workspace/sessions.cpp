#include "workspace/sessions.h"

#include "store/database.h"
#include "store/session_repository.h"
#include "workspace/light_markup.h"
#include "workspace/packages.h"
#include "workspace/refusal.h"

namespace orbisk::workspace {

namespace {

constexpr AiTextKind ALL_KINDS[] = {AiTextKind::Summary, AiTextKind::Suggestions, AiTextKind::Comments};

std::string textOf(const Json& row, const char* column) {
  const auto it = row.find(column);
  return (it != row.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

// Ids reach here checked by the commands; one that is not an id names no row.
store::RowId idOf(const std::string& id) { return store::rowIdOf(id).value_or(store::RowId{}); }

}  // namespace

Json logSession(store::Database& db, const std::string& clientId, const SessionForm& form) {
  if (form.sessionDate.empty() || form.topic.empty() || form.fee.empty()) throw MissingSessionFields();
  if (integerOutOfRange(form.fee)) throw Refusal("sessionFeeOutOfRange");
  const long long fee = parseBaseTenInteger(form.fee).value_or(0);
  store::SessionValues values;
  values.clientId = idOf(clientId);
  values.sessionDate = form.sessionDate;
  values.topic = form.topic;
  values.notes = form.notes;
  values.nextSessionFocus = form.nextSessionFocus;
  values.fee = fee;
  values.currency = form.currency.empty() ? "$" : form.currency;
  std::optional<store::Session> written;
  // Reading what is left and linking the session is one step: two sessions logged at
  // once would otherwise both take a package's last session.
  db.transaction([&] {
    lockClientPackages(db, clientId);
    if (const std::optional<std::string> package = packageToDrawFrom(loadClientPackages(db, clientId)))
      values.packageId = store::rowIdOf(*package);
    written = store::SessionRepository(db).insert(values);
  });
  return written->toJson();
}

void deleteSession(store::Database& db, const std::string& sessionId) {
  store::SessionRepository(db).remove(idOf(sessionId));
}

std::optional<AiTextKind> aiTextKindNamed(std::string_view name) {
  for (AiTextKind kind : ALL_KINDS)
    if (name == aiTextColumn(kind)) return kind;
  return std::nullopt;
}

const char* aiTextColumn(AiTextKind kind) {
  switch (kind) {
    case AiTextKind::Summary: return "summary";
    case AiTextKind::Suggestions: return "suggestions";
    case AiTextKind::Comments: return "comments";
  }
  return "summary";
}

void storeSessionAiText(store::Database& db, const std::string& sessionId, AiTextKind kind, const std::string& text) {
  store::SessionRepository(db).setText(idOf(sessionId), kind, text);
}

void clearSessionAiText(store::Database& db, const std::string& sessionId, AiTextKind kind) {
  store::SessionRepository(db).setText(idOf(sessionId), kind, std::nullopt);
}

Json sessionHistory(store::Database& db, const std::string& clientId) {
  Json rows = Json::array();
  for (const store::Session& s : store::SessionRepository(db).forClient(idOf(clientId))) rows.push_back(s.toJson());
  for (auto& row : rows) {
    const bool hasNotes = !textOf(row, "notes").empty();
    row["showModelTexts"] = hasNotes;
    Json texts = Json::array();
    if (hasNotes) {
      for (AiTextKind kind : ALL_KINDS) {
        const std::string text = textOf(row, aiTextColumn(kind));
        if (!text.empty()) texts.push_back({{"kind", aiTextColumn(kind)}, {"blocks", parseLightMarkup(text)}});
      }
    }
    row["modelTexts"] = texts;
  }
  return rows;
}

}  // namespace orbisk::workspace
