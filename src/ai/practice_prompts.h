// The prompts written from the practice rather than one session: the e-mail draft, the
// pre-session brief, the journey story, an opportunity's talking points and the revenue
// coaching. Inputs are plain records; values the UI formats by locale arrive formatted.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/model_request.h"

namespace orbisk::ai {

struct EmailDraftInput {
  std::string clientName, birthSummary;
  std::string transit;      // name, " — ", the day in the UI locale
  std::string profection;   // "House 10, Capricorn, Lord of the Year Saturn", or empty
  std::string package;      // "5-session package, 2 of 5 remaining", or empty
  std::string appointment;  // the day in the UI locale and ", " + time, or empty
  std::string offer;
  std::string astrologerName;  // empty: "the astrologer"
};
ModelRequest emailDraftPrompt(const EmailDraftInput& input, std::string_view languageCode);

struct SessionEntry {
  std::string sessionDate, topic, notes, nextSessionFocus;
};

struct BriefInput {
  std::string clientName;
  std::string upcoming;                // the appointment's day in the UI locale, plus " at " + time when set
  std::vector<SessionEntry> sessions;  // the client's sessions (a booked appointment counts), any order
  std::vector<std::string> transitLines;
  std::string profection;  // "Age 36, house 1 in Aries, Lord of the Year Mars", or empty
};
ModelRequest preSessionBriefPrompt(const BriefInput& input, std::string_view languageCode);

struct JourneyEvent {
  std::string dateStr, title, detail;
};
ModelRequest journeyStoryPrompt(const std::string& clientName, const std::vector<JourneyEvent>& past,
                                const std::vector<JourneyEvent>& upcoming, std::string_view languageCode);

struct ProfectionFacts {
  int house = 0;
  std::string sign, lord;
};

struct TalkingPointsInput {
  std::string clientName, title, targetDate;  // targetDate year-month-day, or empty
  std::optional<ProfectionFacts> profection;
  std::vector<SessionEntry> sessions;  // the client's sessions, any order
};
ModelRequest talkingPointsPrompt(const TalkingPointsInput& input, std::string_view languageCode);

struct CoachingInput {
  std::string currency;
  double target = 0, monthRevenue = 0, remaining = 0, sessionsToGoal = 0, average = 0, revenueAtRisk = 0;
  std::vector<std::string> dormantNames;  // in client order; at most 12 are sent
};
ModelRequest revenueCoachingPrompt(const CoachingInput& input, std::string_view languageCode);

// A number in its shortest plain decimal form: no grouping, no trailing zeros.
std::string plainNumber(double value);

// The first `count` characters (code points) of UTF-8 text.
std::string firstCharacters(std::string_view text, std::size_t count);

}  // namespace orbisk::ai
