// The practice prompts (e-mail draft, pre-session brief, journey story, talking points,
// revenue coaching): the exact request body for one fixed fixture per kind, then the
// rules that decide which lines appear.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ai/model_request.h"
#include "ai/practice_prompts.h"
#include "expected_body.h"

namespace orbisk::ai {
namespace {

using Json = nlohmann::json;

using orbisk::testing::expectBody;
using orbisk::testing::PREAMBLE;

// The rows are out of date order on purpose, with the appointment row between them: the prompts
// list topics newest first ('Scheduled Session; Family; Work') and keep the appointment row among
// them.
const std::vector<SessionEntry> SESSIONS = {
    {"2026-06-01", "Work", "June notes", "Ask about the job"},
    {"2026-12-20", "Scheduled Session", "", ""},  // the booked appointment itself
    {"2026-09-01", "Family", "September notes", "Follow up on the move"},
};

TEST(PracticePrompts, ExactRequestBodyPerKind) {
  // The fields run name, birth data, transit, profection, package, appointment, offer, astrologer;
  // the empty appointment and offer leave their lines out, the empty astrologer name becomes 'the
  // astrologer', and fr makes the prompt ask for French.
  expectBody(emailDraftPrompt(
                 {"Ada Lovelace", "1990-04-05 07:30, London", "Saturn Return — 20 December 2026",
                  "House 10, Capricorn, Lord of the Year Saturn", "5-session package, 2 of 5 remaining", "", "", ""},
                 "fr"),
             {"You are a professional consulting astrologer writing a warm, personal re-engagement email to a PAST "
              "client, inviting them back for a session. Write the entire email in French. OUTPUT FORMAT, exactly: a "
              "first line 'SUBJECT: <subject>', then one blank line, then the email body. The body should: greet the "
              "client by first name; reference their chart and the key transit by name and exact date; explain "
              "briefly why this timing matters for them; weave in the offer if one is given; warmly invite them to "
              "book a session; and sign off with the astrologer's name. If an UPCOMING APPOINTMENT is given, frame the "
              "email as a warm confirmation and reminder of that booked session rather than a fresh invitation. If a "
              "SESSION PACKAGE with remaining sessions is given, gently encourage using or renewing it. If an ANNUAL "
              "PROFECTION is given, you may reference the activated house and Lord of the Year to ground the timing. "
              "Be warm, personal and specific — never salesy, generic, or full of horoscope platitudes. Keep it to "
              "roughly 110–170 words. Reason ONLY from the data provided; never invent chart placements or transits.",
              "CLIENT: Ada Lovelace\n"
              "BIRTH DATA: 1990-04-05 07:30, London\n"
              "KEY TRANSIT (precisely computed — cite by name and exact date): Saturn Return — 20 December 2026\n"
              "ANNUAL PROFECTION (current year-lord — weave in if it strengthens the timing): House 10, Capricorn, "
              "Lord of the Year Saturn\n"
              "SESSION PACKAGE (remaining prepaid sessions — gently encourage booking the next one): 5-session "
              "package, 2 of 5 remaining\n"
              "ASTROLOGER (sign the email with this name): the astrologer",
              0.75, 0.95, 1024},
             "e-mail draft");

  // The appointment row is the newest and its focus and notes are empty, so no PLANNED FOCUS or
  // LAST SESSION NOTES line appears, while the topic line still names all three rows.
  expectBody(preSessionBriefPrompt({"Ada",
                                    "Sunday, 20 December at 14:00",
                                    SESSIONS,
                                    {"Saturn Return — 2026-12-20"},
                                    "Age 36, house 1 in Aries, Lord of the Year Mars"},
                                   "en"),
             {"You are an expert astrologer's assistant preparing a private briefing for the astrologer just before a "
              "client session. Write the entire brief in English, in plain text with short labelled lines (no "
              "markdown headings). Be concrete and specific to this client; reason ONLY from the history and transits "
              "given — never invent placements, sessions, or transits that are not provided.",
              "CLIENT: Ada\n"
              "UPCOMING SESSION: Sunday, 20 December at 14:00\n"
              "RECENT SESSION TOPICS: Scheduled Session; Family; Work\n"
              "ACTIVE / UPCOMING TRANSITS (precisely computed — treat as accurate): Saturn Return — 2026-12-20\n"
              "CURRENT ANNUAL PROFECTION: Age 36, house 1 in Aries, Lord of the Year Mars\n\n"
              "TASK: Write a concise pre-session brief for the astrologer to read right before this appointment. "
              "Cover, in this order and clearly separated by short labelled lines: WHERE WE LEFT OFF (the open threads "
              "and the planned focus); WHAT'S ACTIVE NOW (the current transits and profection year, cited by name and "
              "date); and TALKING POINTS (2–4 specific questions or themes to raise this session). Keep it scannable "
              "and brief — the astrologer is skimming it in the last minute before the client arrives.",
              0.5, 0.95, 1536},
             "pre-session brief");

  // An event's third field is added in parentheses only when it is not empty ('exact'); past and
  // upcoming events get their own headed sections, and tr asks for Turkish.
  expectBody(
      journeyStoryPrompt("Ada", {{"2026-01-05", "Session: Work", ""}, {"2026-03-01", "Saturn square Sun", "exact"}},
                         {{"2027-04-05", "Solar Return", ""}}, "tr"),
      {PREAMBLE + "\nAlways write your entire response in Turkish, in clear plain text with short paragraphs (no "
                  "markdown). Reason ONLY from the events given — do not invent sessions or transits.",
       "CLIENT: Ada\n"
       "PAST (sessions + sky), oldest first:\n2026-01-05 — Session: Work\n2026-03-01 — Saturn square Sun (exact)\n"
       "UPCOMING (sky), soonest first:\n2027-04-05 — Solar Return\n\n"
       "TASK: Write the story of this client's journey in flowing paragraphs (no headings, no lists): how the "
       "work you did together developed against what the sky was doing at the time, the throughline across "
       "sessions, and what the upcoming returns and transits set up next. Connect the sessions to the dated sky "
       "events where they align. Be specific to these events — never generic.",
       0.6, 0.95, 1536},
      "journey story");

  // The profection facts are written as 'House 10 Capricorn, Lord of the Year Saturn', with no
  // comma after the sign, unlike the brief's ready-made profection string.
  expectBody(talkingPointsPrompt(
                 {"Ada", "Saturn Return", "2026-12-20", ProfectionFacts{10, "Capricorn", "Saturn"}, SESSIONS}, "en"),
             {PREAMBLE + "\nAlways write your entire response in English as a short numbered list (1., 2., …), no "
                         "other prose. Reason ONLY from the data given — do not invent placements or transits.",
              "CLIENT: Ada\n"
              "OPPORTUNITY (cite by name and date): Saturn Return — 2026-12-20\n"
              "CURRENT PROFECTION: House 10 Capricorn, Lord of the Year Saturn\n"
              "RECENT SESSION TOPICS: Scheduled Session; Family; Work\n\n"
              "TASK: Produce a short agenda of 3–5 concrete talking points or questions the astrologer can raise when "
              "reaching out about this opportunity or in the session it leads to. Anchor each point to the named "
              "transit/return and date and to what you know of this client. Output a tight numbered list, each item "
              "one or two sentences — nothing else.",
              0.6, 0.95, 1024},
             "talking points");

  // The amounts go through plainNumber, so 5000 loses its decimals and 1250.5 keeps one; the
  // currency sign sits right before each amount with no space.
  expectBody(revenueCoachingPrompt({"€", 5000, 1250.5, 3749.5, 13, 280, 1680, {"Bo", "Cem"}}, "de"),
             {PREAMBLE + "\nYou are coaching the astrologer about their own practice (a business view, not a chart). "
                         "Always write your entire response in German, plain text. Reason ONLY from the numbers and "
                         "names given — do not invent clients or figures.",
              "MONTHLY GOAL: €5000. So far this month: €1250.5. Remaining: €3749.5.\n"
              "Average pay-as-you-go session value: €280. Sessions still needed to hit goal: 13.\n"
              "DORMANT CLIENTS (no session in 120+ days), reactivation candidates: Bo, Cem.\n"
              "Estimated repeat revenue at risk from dormant clients: €1680.\n\n"
              "TASK: Coach the astrologer on hitting this month's revenue goal. Give a short, prioritised, practical "
              "plan: how many sessions/packages close the gap, and — naming the dormant clients listed — who to "
              "reactivate first with a one-line angle for each. Be concrete and encouraging, not generic. A few short "
              "sentences or a tight list.",
              0.5, 0.95, 1024},
             "revenue coaching");
}

// The brief takes its focus and notes only from the newest row, so this test drops the empty
// appointment row and the September row supplies them.
TEST(PracticePrompts, BriefUsesTheLatestRowForFocusAndNotes) {
  // Without the appointment row the latest session is September's: its focus and notes go.
  std::vector<SessionEntry> logged = {SESSIONS[0], SESSIONS[2]};
  // 1300 ASCII letters followed by a two-byte character: the notes are cut to their first 1200
  // characters, so neither the tail nor the é reaches the prompt.
  logged[1].notes = std::string(1300, 'a') + "é";
  // With no transits and an empty profection, the notes follow the topic line directly and end
  // with a blank line before TASK.
  const std::string user = preSessionBriefPrompt({"Ada", "Monday", logged, {}, ""}, "en").userText;
  EXPECT_NE(
      user.find("PLANNED FOCUS (set at last session): Follow up on the move\nRECENT SESSION TOPICS: Family; Work\n"
                "LAST SESSION NOTES:\n\"\"\"\n" +
                std::string(1200, 'a') + "\n\"\"\"\n\nTASK:"),
      std::string::npos);
  // firstCharacters counts UTF-8 characters, not bytes: three of the five Turkish letters come
  // back whole, six bytes in all.
  EXPECT_EQ(firstCharacters("çöğüş", 3), "çöğ");
}

// Fifteen sessions, T10 to T24, given oldest first; the talking points keep only the eight newest,
// T24 down to T17.
TEST(PracticePrompts, TopicListsStopAtEight) {
  std::vector<SessionEntry> many;
  for (int i = 10; i <= 24; ++i) many.push_back({"2026-01-" + std::to_string(i), "T" + std::to_string(i), "", ""});
  // An empty date drops the ' — date' part of the opportunity line, and a missing profection drops
  // its line entirely.
  const std::string user = talkingPointsPrompt({"Ada", "Opportunity", "", std::nullopt, many}, "en").userText;
  EXPECT_NE(user.find("OPPORTUNITY (cite by name and date): Opportunity\nRECENT SESSION TOPICS: "
                      "T24; T23; T22; T21; T20; T19; T18; T17\n\nTASK:"),
            std::string::npos);
}

// Empty birth data, transit, profection and package leave their lines out; the appointment, the
// offer and the given astrologer name each keep a line, in that order.
TEST(PracticePrompts, EmailDraftSignsWithTheNameAndWeavesTheOffer) {
  const std::string user =
      emailDraftPrompt({"Ada", "", "", "", "", "Friday, 1 January 2027, 10:00", "20% off", "Selin"}, "en").userText;
  EXPECT_EQ(user,
            "CLIENT: Ada\n"
            "UPCOMING APPOINTMENT (already booked — this email is a warm confirmation/reminder, NOT a cold re-invite): "
            "Friday, 1 January 2027, 10:00\n"
            "OFFER TO WEAVE IN NATURALLY: 20% off\n"
            "ASTROLOGER (sign the email with this name): Selin");
}

TEST(PracticePrompts, CoachingLeavesOutEmptyNamesAndZeroRiskAndSendsTwelveNames) {
  // Fields as used here: currency, goal, earned so far, remaining, sessions needed, average value,
  // revenue at risk, dormant names; zero risk and no names drop both dormant lines, so TASK
  // follows the average line.
  CoachingInput in{"$", 3000, 0, 3000, 25, 120, 0, {}};
  const std::string start =
      "MONTHLY GOAL: $3000. So far this month: $0. Remaining: $3000.\n"
      "Average pay-as-you-go session value: $120. Sessions still needed to hit goal: 25.\n\nTASK:";
  EXPECT_EQ(revenueCoachingPrompt(in, "en").userText.substr(0, start.size()), start);
  // Fourteen names are given, but only the first twelve are listed, in the order given.
  for (int i = 1; i <= 14; ++i) in.dormantNames.push_back("C" + std::to_string(i));
  EXPECT_NE(
      revenueCoachingPrompt(in, "en").userText.find("candidates: C1, C2, C3, C4, C5, C6, C7, C8, C9, C10, C11, C12.\n"),
      std::string::npos);
}

// plainNumber writes no trailing zeros and, for these values, no exponent: 1234567 stays whole,
// 0.1 and 12.25 keep only their needed digits, and -40 keeps its sign.
TEST(PracticePrompts, PlainNumbers) {
  const std::pair<double, const char*> cases[] = {{0, "0"},         {1250, "1250"}, {1250.5, "1250.5"},  {0.1, "0.1"},
                                                  {12.25, "12.25"}, {-40, "-40"},   {1234567, "1234567"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(plainNumber(value), text) << value;
}

}  // namespace
}  // namespace orbisk::ai
