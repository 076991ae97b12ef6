// Logged sessions: the form of a new one, the three stored model texts and the history
// timeline. Logging (with the draw-down of a prepaid package), deleting and storing a
// text are Practice writes (practice.h); the caller answers the page what changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "store/records.h"
#include "workspace/practice.h"

namespace orbisk::workspace {

using Json = nlohmann::json;

// The new-session form as submitted; texts as typed.
struct SessionForm {
  std::string sessionDate;  // year-month-day
  std::string topic;
  std::string notes;
  std::string nextSessionFocus;
  std::string fee;  // base-10 integer text: "12.9" → 12, not a number → 0
  std::string currency = "$";
};

// Date, topic or fee left empty: the form's required fields; nothing written.
struct MissingSessionFields : std::runtime_error {
  MissingSessionFields() : std::runtime_error("mandatory field missing") {}
};

// The three model texts a session may hold. Each kind names the column it is stored in;
// the column is taken from this fixed list, never from a caller's text.
using AiTextKind = store::SessionText;
std::optional<AiTextKind> aiTextKindNamed(std::string_view name);
const char* aiTextColumn(AiTextKind kind);

// The client's sessions for the history timeline, newest date first, each with
// `showModelTexts` (only sessions with notes show the model actions and texts) and
// `modelTexts`: for each kind with a non-empty text, {kind, blocks} in kind order, the
// blocks being the parsed light markup.
Json sessionHistory(const PracticeData& practice, const RowId& clientId);

}  // namespace orbisk::workspace
