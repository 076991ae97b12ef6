// The prompts written from a session: the three analyses stored with the session
// (summary, roadmap, insights) and the next-session focus suggested while a session is
// being logged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/model_request.h"

namespace orbisk::ai {

enum class SessionAnalysisKind { Summary, Suggestions, Comments };
std::optional<SessionAnalysisKind> sessionAnalysisKindNamed(std::string_view name);  // "summary", …

struct SessionText {
  std::string sessionDate;  // year-month-day
  std::string topic;
  std::string notes;
  std::string nextSessionFocus;
};

struct SessionAnalysisInput {
  std::string clientName, birthDate, birthTime, birthPlace;
  SessionText session;
  std::vector<SessionText> otherSessions;  // the client's other sessions, any order
  std::vector<std::string> transitLines;   // the client's current alerts, soonest first
};

// At most this many prior topics are sent, newest first.
inline constexpr std::size_t PRIOR_TOPICS_LIMIT = 12;

ModelRequest sessionAnalysisPrompt(const SessionAnalysisInput& input, SessionAnalysisKind kind,
                                   std::string_view languageCode);

struct NextFocusInput {
  std::string clientName, topic, notes;  // as typed in the form
  std::vector<std::string> transitLines;
};

// Only the first six transits are sent.
ModelRequest nextFocusPrompt(const NextFocusInput& input, std::string_view languageCode);

// The model's focus line for the form: trimmed, one leading and one trailing straight
// quote removed, trimmed again.
std::string cleanFocusLine(std::string_view answer);

// The non-empty topics of `sessions`, newest session date first (ties keep their order),
// at most `limit`.
std::vector<std::string> recentTopics(std::vector<SessionText> sessions, std::size_t limit);

}  // namespace orbisk::ai
