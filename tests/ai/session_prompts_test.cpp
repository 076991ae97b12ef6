// The prompts written from a session, checked as the exact request body the service
// receives for one fixed client and session, per kind; then the rules that shape the
// lines (missing values, the topic limits, the language, the focus line's quotes).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ai/model_request.h"
#include "ai/session_prompts.h"
#include "expected_body.h"

namespace orbisk::ai {
namespace {

using Json = nlohmann::json;

using orbisk::testing::PREAMBLE;

// Lets the cases below pass the five parts separately to the shared expected-body helper.
Json expectedBody(const std::string& system, const std::string& user, double temperature, double topP, int tokens) {
  return orbisk::testing::expectedBody({system, user, temperature, topP, tokens});
}

// One client with every field filled, so the exact-body test sees every line; birth date, time and
// place are joined as 'date time, place'.
SessionAnalysisInput fixture() {
  SessionAnalysisInput in;
  in.clientName = "Ada Lovelace";
  in.birthDate = "1990-04-05";
  in.birthTime = "07:30";
  in.birthPlace = "London, UK";
  in.session = {"2026-11-02", "Career change", "Talked about leaving the job.\nPartner unsure.",
                "Revisit the Saturn return"};
  // Prior sessions out of date order, one without a topic: only rows with a topic are listed,
  // newest first, giving 'Relationships; First reading'.
  in.otherSessions = {
      {"2025-01-01", "First reading", "", ""}, {"2026-10-01", "", "", ""}, {"2026-09-01", "Relationships", "", ""}};
  in.transitLines = {"Saturn conjunct natal Sun — 2026-12-20", "Jupiter trine natal Moon — 2027-01-15"};
  return in;
}

// The user text shared by all three kinds, with only the TASK paragraph after it differing; the
// notes sit between triple quotes and end with a blank line.
const std::string FIXTURE_LINES =
    "CLIENT: Ada Lovelace\n"
    "BIRTH DATA: 1990-04-05 07:30, London, UK\n"
    "SESSION DATE: 2026-11-02\n"
    "SESSION TOPIC: Career change\n"
    "ACTIVE / UPCOMING TRANSITS (precisely computed — treat as accurate, do not invent others): "
    "Saturn conjunct natal Sun — 2026-12-20; Jupiter trine natal Moon — 2027-01-15\n"
    "PRIOR SESSION TOPICS: Relationships; First reading\n"
    "ASTROLOGER'S PLANNED NEXT FOCUS: Revisit the Saturn return\n"
    "SESSION NOTES:\n"
    "\"\"\"\n"
    "Talked about leaving the job.\nPartner unsure.\n"
    "\"\"\"\n\n";

// Bodies are compared as parsed JSON, so key order is not checked here; each kind has its own
// settings: 0.2/0.9/1024 for the summary, 0.7/0.95/2048 for suggestions and 0.6/0.95/2048 for
// comments.
TEST(SessionAnalysisPrompt, ExactRequestBodyPerKind) {
  struct Case {
    SessionAnalysisKind kind;
    std::string task;
    double temperature, topP;
    int tokens;
  };
  const Case cases[] = {
      {SessionAnalysisKind::Summary,
       "TASK: Write a strictly objective, factual summary of the session notes above. Do NOT add any "
       "interpretation, advice, correction, or astrological additions of your own. Capture only what was actually "
       "discussed, in a tight, well-structured form. Output only the summary.",
       0.2, 0.9, 1024},
      {SessionAnalysisKind::Suggestions,
       "TASK: Produce a highly personalized roadmap with two clearly labelled sections, \"Next 1 Month\" and \"Next "
       "3 Months\". For each horizon give concrete, specific actions for BOTH the astrologer (what to prepare, "
       "track, or raise next session) and the client (practical steps). Ground every item in this client's actual "
       "situation and the listed transits — cite the transit by name/date where relevant. After each item add a "
       "short \"Why:\" line. No generic advice.",
       0.7, 0.95, 2048},
      {SessionAnalysisKind::Comments,
       "TASK: Give a deep, critical commentary on the astrologer–client interaction. Note what was handled well "
       "and why it was accurate; then identify which of the client's questions or issues were left unaddressed, "
       "avoided, or fell flat, and the likely psychological or relational reasons (e.g. how a partner relationship "
       "may be a driving factor). Connect observations to the chart/transits where relevant. Offer niche, "
       "constructive, non-obvious insights.",
       0.6, 0.95, 2048},
  };
  // The shared preamble followed by the English language sentence, the same for all three kinds.
  const std::string system = PREAMBLE +
                             "\nAlways write your entire response in English, using clear plain text suitable for "
                             "pasting into notes (no markdown headings).";
  for (const auto& c : cases) {
    const Json body = Json::parse(requestBody(sessionAnalysisPrompt(fixture(), c.kind, "en")));
    EXPECT_EQ(body, expectedBody(system, FIXTURE_LINES + c.task, c.temperature, c.topP, c.tokens))
        << static_cast<int>(c.kind);
  }
}

// Only name, birth date, session date and notes are set: the empty topic, focus, transits and
// place leave their lines out, and a prior session without a topic adds no topic line.
TEST(SessionAnalysisPrompt, LinesWithoutAValueAreLeftOut) {
  SessionAnalysisInput in;
  in.clientName = "Bo";
  in.birthDate = "1985-12-01";
  in.session = {"2026-01-10", "", "Only notes", ""};
  in.otherSessions = {{"2025-05-05", "", "", ""}};
  const std::string start =
      "CLIENT: Bo\nBIRTH DATA: 1985-12-01\nSESSION DATE: 2026-01-10\nSESSION NOTES:\n\"\"\"\nOnly notes\n\"\"\"\n\n"
      "TASK: Write a strictly objective,";
  EXPECT_EQ(sessionAnalysisPrompt(in, SessionAnalysisKind::Summary, "en").userText.substr(0, start.size()), start);
  // A place with no time joins the date as 'date, place', with no extra space.
  in.birthPlace = "Izmir";  // a place without a time
  EXPECT_NE(
      sessionAnalysisPrompt(in, SessionAnalysisKind::Summary, "en").userText.find("BIRTH DATA: 1985-12-01, Izmir\n"),
      std::string::npos);
}

// Fifteen prior sessions, T1 to T15; this prompt keeps the twelve newest (T15 down to T4), while
// recentTopics itself takes whatever limit it is given, as the call with 8 shows.
TEST(SessionAnalysisPrompt, SendsTheTwelveNewestPriorTopics) {
  SessionAnalysisInput in = fixture();
  in.otherSessions.clear();
  for (int day = 1; day <= 15; ++day) {
    char date[16];
    std::snprintf(date, sizeof date, "2026-03-%02d", day);
    in.otherSessions.push_back({date, "T" + std::to_string(day), "", ""});
  }
  const std::string user = sessionAnalysisPrompt(in, SessionAnalysisKind::Comments, "en").userText;
  EXPECT_NE(user.find("PRIOR SESSION TOPICS: T15; T14; T13; T12; T11; T10; T9; T8; T7; T6; T5; T4\n"),
            std::string::npos);
  EXPECT_EQ(recentTopics(in.otherSessions, 8).size(), 8u);
}

// Unknown and empty codes fall back to English; pt and zh name a particular variety, Brazilian
// Portuguese and Simplified Chinese.
TEST(SessionAnalysisPrompt, TheLanguageSentenceFollowsTheUiLanguage) {
  const std::pair<const char*, const char*> cases[] = {{"ja", "Japanese"},
                                                       {"pt", "Brazilian Portuguese"},
                                                       {"zh", "Simplified Chinese"},
                                                       {"tr", "Turkish"},
                                                       {"xx", "English"},
                                                       {"", "English"}};
  for (const auto& [code, name] : cases) {
    const std::string system = sessionAnalysisPrompt(fixture(), SessionAnalysisKind::Summary, code).systemText;
    EXPECT_NE(system.find(std::string("\nAlways write your entire response in ") + name + ", using"), std::string::npos)
        << code;
  }
}

// Only the three exact lowercase names are accepted; a different case, another word, extra text or
// the empty string gives no kind.
TEST(SessionAnalysisPrompt, KindNamesAreTheThreeColumnsOnly) {
  EXPECT_EQ(sessionAnalysisKindNamed("summary"), SessionAnalysisKind::Summary);
  EXPECT_EQ(sessionAnalysisKindNamed("suggestions"), SessionAnalysisKind::Suggestions);
  EXPECT_EQ(sessionAnalysisKindNamed("comments"), SessionAnalysisKind::Comments);
  for (const char* other : {"Summary", "notes", "summary = 'x'", ""})
    EXPECT_FALSE(sessionAnalysisKindNamed(other)) << other;
}

// Eight transits are given but only the first six, in the given order, are listed; the notes go
// out with their surrounding spaces, and the settings are 0.4/0.9/256.
TEST(NextFocusPrompt, ExactRequestBodyWithTheFirstSixTransits) {
  NextFocusInput in{"Ada Lovelace", "Career change", "  Felt stuck at work.  ", {}};
  for (int i = 1; i <= 8; ++i)
    in.transitLines.push_back("Transit " + std::to_string(i) + " — 2027-01-0" + std::to_string(i));
  const Json body = Json::parse(requestBody(nextFocusPrompt(in, "de")));
  EXPECT_EQ(body, expectedBody(PREAMBLE + "\nAlways answer in German. Output only the single focus line, nothing else.",
                               "CLIENT: Ada Lovelace\n"
                               "SESSION TOPIC: Career change\n"
                               "UPCOMING TRANSITS: Transit 1 — 2027-01-01; Transit 2 — 2027-01-02; Transit 3 — "
                               "2027-01-03; Transit 4 — 2027-01-04; Transit 5 — 2027-01-05; Transit 6 — 2027-01-06\n"
                               "SESSION NOTES:\n\"\"\"\n  Felt stuck at work.  \n\"\"\"\n\n"
                               "TASK: Propose ONE concise 'next session focus' — a single sentence or short phrase "
                               "naming the most useful thing to revisit or prepare for next time, grounded in the note "
                               "and any upcoming transit. Output ONLY that line, with no preamble, label, or quotation "
                               "marks.",
                               0.4, 0.9, 256));
  // With an empty topic and no transits, both lines go and the notes follow the client line
  // directly.
  const std::string bare = nextFocusPrompt({"Bo", "", "n", {}}, "en").userText;
  const std::string start = "CLIENT: Bo\nSESSION NOTES:\n\"\"\"\nn\n\"\"\"\n\nTASK:";
  EXPECT_EQ(bare.substr(0, start.size()), start);
}

// Surrounding space is trimmed and one quote comes off each end, then the rest is trimmed again:
// '" padded "' becomes 'padded', '""Double""' keeps its inner pair, quotes inside the text stay,
// and a lone quote leaves nothing.
TEST(NextFocusPrompt, TheFocusLineLosesOneWrappingQuoteAtEachEnd) {
  const std::pair<const char*, const char*> cases[] = {
      {"\"Revisit the Saturn return\"", "Revisit the Saturn return"},
      {"  'Plan the move'  \n", "Plan the move"},
      {"Talk about \"home\" again", "Talk about \"home\" again"},
      {"\"\"Double\"\"", "\"Double\""},
      {"\" padded \"", "padded"},
      {"Plain", "Plain"},
      {"\"", ""},
  };
  for (const auto& [answer, line] : cases) EXPECT_EQ(cleanFocusLine(answer), line) << answer;
}

}  // namespace
}  // namespace orbisk::ai
