// Logged sessions: logging one (with the draw-down of a prepaid package), deleting, and
// the three stored model texts. Every statement goes through the store's `query`; the
// caller answers the page what changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "store/records.h"

namespace orbisk::store {
class Database;
}

namespace orbisk::workspace {

using Json = nlohmann::json;

// The new-session form as submitted; texts as typed.
struct SessionForm {
  std::string sessionDate;  // year-month-day
  std::string topic;
  std::string notes;
  std::string nextSessionFocus;
  std::string fee;          // base-10 integer text: "12.9" → 12, not a number → 0
  std::string currency = "$";
};

// Date, topic or fee left empty: the form's required fields; nothing written.
struct MissingSessionFields : std::runtime_error {
  MissingSessionFields() : std::runtime_error("mandatory field missing") {}
};

// Inserts the session for `clientId`, linked to the package it draws from (earliest
// purchase with sessions left) or to none, in one transaction that holds the client's
// package locks. The fee is stored even for a package session; revenue counts such a
// session as 0. Returns the new row. A fee outside the column's range is refused
// (Refusal, refusal.h).
Json logSession(store::Database& db, const std::string& clientId, const SessionForm& form);

void deleteSession(store::Database& db, const std::string& sessionId);

// The three model texts a session may hold. Each kind names the column it is stored in;
// the column is taken from this fixed list, never from a caller's text.
using AiTextKind = store::SessionText;
std::optional<AiTextKind> aiTextKindNamed(std::string_view name);
const char* aiTextColumn(AiTextKind kind);

void storeSessionAiText(store::Database& db, const std::string& sessionId, AiTextKind kind, const std::string& text);
void clearSessionAiText(store::Database& db, const std::string& sessionId, AiTextKind kind);

// The client's sessions for the history timeline, newest date first, each with
// `showModelTexts` (only sessions with notes show the model actions and texts) and
// `modelTexts`: for each kind with a non-empty text, {kind, blocks} in kind order, the
// blocks being the parsed light markup.
Json sessionHistory(store::Database& db, const std::string& clientId);

}  // namespace orbisk::workspace
