#include "workspace/sessions.h"

#include "store/database.h"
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

}  // namespace

Json logSession(store::Database& db, const std::string& clientId, const SessionForm& form) {
  if (form.sessionDate.empty() || form.topic.empty() || form.fee.empty()) throw MissingSessionFields();
  if (integerOutOfRange(form.fee)) throw Refusal("sessionFeeOutOfRange");
  const long long fee = parseBaseTenInteger(form.fee).value_or(0);
  Json rows;
  // Reading what is left and linking the session is one step: two sessions logged at
  // once would otherwise both take a package's last session.
  db.transaction([&] {
    lockClientPackages(db, clientId);
    const std::optional<std::string> package = packageToDrawFrom(loadClientPackages(db, clientId));
    rows = db.query(
        "INSERT INTO sessions (client_id, session_date, topic, notes, next_session_focus, fee, currency, package_id) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) RETURNING *",
        Json::array({clientId, form.sessionDate, form.topic, form.notes, form.nextSessionFocus, fee,
                     form.currency.empty() ? "$" : form.currency, package ? Json(*package) : Json(nullptr)}));
  });
  return rows.empty() ? Json(nullptr) : rows.front();
}

void deleteSession(store::Database& db, const std::string& sessionId) {
  db.query("DELETE FROM sessions WHERE id = $1", Json::array({sessionId}));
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

// One fixed statement per kind: the column name is part of the statement text.
void storeSessionAiText(store::Database& db, const std::string& sessionId, AiTextKind kind, const std::string& text) {
  static const char* const STATEMENTS[] = {
      "UPDATE sessions SET summary = $1 WHERE id = $2",
      "UPDATE sessions SET suggestions = $1 WHERE id = $2",
      "UPDATE sessions SET comments = $1 WHERE id = $2",
  };
  db.query(STATEMENTS[static_cast<int>(kind)], Json::array({text, sessionId}));
}

void clearSessionAiText(store::Database& db, const std::string& sessionId, AiTextKind kind) {
  static const char* const STATEMENTS[] = {
      "UPDATE sessions SET summary = NULL WHERE id = $1",
      "UPDATE sessions SET suggestions = NULL WHERE id = $1",
      "UPDATE sessions SET comments = NULL WHERE id = $1",
  };
  db.query(STATEMENTS[static_cast<int>(kind)], Json::array({sessionId}));
}

Json sessionHistory(store::Database& db, const std::string& clientId) {
  Json rows = db.query("SELECT * FROM sessions WHERE client_id = $1 ORDER BY session_date DESC",
                       Json::array({clientId}));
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
