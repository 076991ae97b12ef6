/*
 * Builds the model requests for prompts that draw on a client's history or on the whole practice
 * rather than on one session. Each builder fills a PromptLines with labelled lines, which are
 * dropped when their value is empty. It then returns an instruction naming the answer language,
 * the user text (with a task appended for most kinds), and a three-number generation setting.
 * Session lists may arrive in any order, so newestFirst sorts them before the latest entry or the
 * recent topics are read. No state is kept between calls.
 */
#include "ai/practice_prompts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ai/prompt_text.h"

namespace orbisk::ai {

namespace {

// The brief and the talking points both carry at most eight recent non-empty topics.
constexpr std::size_t BRIEF_TOPICS = 8;
// The limit counts code points, not bytes, so notes with multi-byte characters are never split
// mid-character.
constexpr std::size_t BRIEF_NOTES_CHARACTERS = 1200;
constexpr std::size_t COACHING_NAMES = 12;

// Compares sessionDate as plain strings, descending; this matches date order only while every date
// uses the same fixed-width year-month-day form. stable_sort keeps sessions with equal dates in
// their given order, and the by-value parameter leaves the caller's vector unsorted.
std::vector<SessionEntry> newestFirst(std::vector<SessionEntry> sessions) {
  std::stable_sort(sessions.begin(), sessions.end(),
                   [](const SessionEntry& a, const SessionEntry& b) { return a.sessionDate > b.sessionDate; });
  return sessions;
}

// Walks an already newest-first list and keeps up to `limit` non-empty topics, skipping blanks.
// For example, topics "A", "", "B", "C" with limit 2 give "A", "B". The limit is checked before
// each push, so a limit of 0 yields an empty list.
std::vector<std::string> topicsOf(const std::vector<SessionEntry>& newest, std::size_t limit) {
  std::vector<std::string> topics;
  for (const auto& s : newest) {
    if (topics.size() == limit) break;
    if (!s.topic.empty()) topics.push_back(s.topic);
  }
  return topics;
}

}  // namespace

// A finite whole value below 1e15 in magnitude is printed through long long, so 250.0 gives "250"
// and -3.0 gives "-3". Any other value is tried with 1 to 17 fixed decimals until strtod reads it
// back exactly. 1e20 round-trips at one decimal as "100000000000000000000.0", and the trimming
// then gives "100000000000000000000".
std::string plainNumber(double value) {
  if (std::isfinite(value) && std::fabs(value) < 1e15 && value == std::floor(value))
    return std::to_string(static_cast<long long>(value));
  char buf[64];
  // When no precision round-trips, buf is left holding the 17-decimal form, which the trimming
  // below then shortens.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*f", precision, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  std::string text = buf;
  while (text.back() == '0') text.pop_back();
  // The point is removed only after the zeros, so "12.50" becomes "12.5" and a string ending in
  // ".0" loses both the zero and the point.
  if (text.back() == '.') text.pop_back();
  return text;
}

// Each step advances one lead byte and then skips continuation bytes (10xxxxxx), so `at` always
// stops on a character boundary. For example, "aéb" with count 2 ends at byte 3 and gives "aé". A
// count of 0 gives "", and a count past the end gives the whole text.
std::string firstCharacters(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t n = 0; at < text.size() && n < count; ++n) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;  // continuation bytes
  }
  return std::string(text.substr(0, at));
}

// Every optional field (profection, package, appointment, offer) vanishes from the user text when
// empty, which is what the instruction's "if … is given" clauses rely on. The astrologer's name
// falls back to "the astrologer", so the signature line is always present.
ModelRequest emailDraftPrompt(const EmailDraftInput& in, std::string_view languageCode) {
  PromptLines lines;
  lines.line("CLIENT: ", in.clientName)
      .line("BIRTH DATA: ", in.birthSummary)
      .line("KEY TRANSIT (precisely computed — cite by name and exact date): ", in.transit)
      .line("ANNUAL PROFECTION (current year-lord — weave in if it strengthens the timing): ", in.profection)
      .line("SESSION PACKAGE (remaining prepaid sessions — gently encourage booking the next one): ", in.package)
      .line(
          "UPCOMING APPOINTMENT (already booked — this email is a warm confirmation/reminder, NOT a cold re-invite): ",
          in.appointment)
      .line("OFFER TO WEAVE IN NATURALLY: ", in.offer)
      .line("ASTROLOGER (sign the email with this name): ",
            in.astrologerName.empty() ? std::string("the astrologer") : in.astrologerName);
  // The email draft sends only the labelled lines: the instruction itself carries the task and
  // output format, and no separate task is appended.
  return {
      "You are a professional consulting astrologer writing a warm, personal re-engagement email to a PAST "
      "client, inviting them back for a session. Write the entire email in " +
          modelLanguage(languageCode) +
          ". OUTPUT FORMAT, exactly: a first line 'SUBJECT: <subject>', then one blank line, then the email body. "
          "The body should: greet the client by first name; reference their chart and the key transit by name "
          "and exact date; explain briefly why this timing matters for them; weave in the offer if one is given; "
          "warmly invite them to book a session; and sign off with the astrologer's name. If an UPCOMING "
          "APPOINTMENT is given, frame the email as a warm confirmation and reminder of that booked session "
          "rather than a fresh invitation. If a SESSION PACKAGE with remaining sessions is given, gently "
          "encourage using or renewing it. If an ANNUAL PROFECTION is given, you may reference the activated "
          "house and Lord of the Year to ground the timing. Be warm, personal and specific — never salesy, "
          "generic, or full of horoscope platitudes. Keep it to roughly 110–170 words. Reason ONLY from the data "
          "provided; never invent chart placements or transits.",
      lines.text(),
      {0.75, 0.95, 1024}};
}

// The latest session is the first entry after sorting. With no sessions, a default SessionEntry is
// used instead, and its empty fields drop the planned-focus line and the notes block.
ModelRequest preSessionBriefPrompt(const BriefInput& in, std::string_view languageCode) {
  const std::vector<SessionEntry> sessions = newestFirst(in.sessions);
  const SessionEntry latest = sessions.empty() ? SessionEntry{} : sessions.front();
  PromptLines lines;
  lines.line("CLIENT: ", in.clientName)
      .line("UPCOMING SESSION: ", in.upcoming)
      .line("PLANNED FOCUS (set at last session): ", latest.nextSessionFocus)
      .line("RECENT SESSION TOPICS: ", joined(topicsOf(sessions, BRIEF_TOPICS), "; "));
  // Guarded here because notesBlock, unlike line, writes its label and quotes even for empty
  // notes.
  if (!latest.notes.empty())
    lines.notesBlock("LAST SESSION NOTES:", firstCharacters(latest.notes, BRIEF_NOTES_CHARACTERS));
  // An empty transit list joins to "", so the transits line is then omitted.
  lines.line("ACTIVE / UPCOMING TRANSITS (precisely computed — treat as accurate): ", joined(in.transitLines, "; "))
      .line("CURRENT ANNUAL PROFECTION: ", in.profection);
  return {
      "You are an expert astrologer's assistant preparing a private briefing for the astrologer just before a "
      "client session. Write the entire brief in " +
          modelLanguage(languageCode) +
          ", in plain text with short labelled lines (no markdown headings). Be concrete and specific to this "
          "client; reason ONLY from the history and transits given — never invent placements, sessions, or "
          "transits that are not provided.",
      lines.withTask(
          "TASK: Write a concise pre-session brief for the astrologer to read right before this appointment. "
          "Cover, in this order and clearly separated by short labelled lines: WHERE WE LEFT OFF (the open "
          "threads and the planned focus); WHAT'S ACTIVE NOW (the current transits and profection year, cited by "
          "name and date); and TALKING POINTS (2–4 specific questions or themes to raise this session). Keep it "
          "scannable and brief — the astrologer is skimming it in the last minute before the client arrives."),
      {0.5, 0.95, 1536}};
}

// Each event becomes "date — title" with " (detail)" added only when a detail exists. Events are
// written in the order given, so the caller must supply past events oldest first and upcoming
// events soonest first, as the labels promise.
ModelRequest journeyStoryPrompt(const std::string& clientName, const std::vector<JourneyEvent>& past,
                                const std::vector<JourneyEvent>& upcoming, std::string_view languageCode) {
  const auto eventLines = [](const std::vector<JourneyEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events)
      out.push_back(e.dateStr + " — " + e.title + (e.detail.empty() ? "" : " (" + e.detail + ")"));
    return joined(out, "\n");
  };
  PromptLines lines;
  lines.line("CLIENT: ", clientName);
  // Uses raw, which always writes, so the emptiness checks are what keep empty sections out.
  if (!past.empty()) lines.raw("PAST (sessions + sky), oldest first:\n" + eventLines(past));
  if (!upcoming.empty()) lines.raw("UPCOMING (sky), soonest first:\n" + eventLines(upcoming));
  return {withPreamble("Always write your entire response in " + modelLanguage(languageCode) +
                       ", in clear plain text with short paragraphs (no markdown). Reason ONLY from the events given "
                       "— do not invent sessions or transits."),
          lines.withTask("TASK: Write the story of this client's journey in flowing paragraphs (no headings, no "
                         "lists): how the work you did together developed against what the sky was doing at the "
                         "time, the throughline across sessions, and what the upcoming returns and transits set up "
                         "next. Connect the sessions to the dated sky events where they align. Be specific to these "
                         "events — never generic."),
          {0.6, 0.95, 1536}};
}

// Sessions are sorted newest first here too, so the planned focus comes from the most recent date.
ModelRequest talkingPointsPrompt(const TalkingPointsInput& in, std::string_view languageCode) {
  const std::vector<SessionEntry> sessions = newestFirst(in.sessions);
  PromptLines lines;
  lines.line("CLIENT: ", in.clientName)
      .line("OPPORTUNITY (cite by name and date): ", in.title + (in.targetDate.empty() ? "" : " — " + in.targetDate));
  // Only when a profection is present. House 10, "Capricorn" and "Saturn" give "House 10
  // Capricorn, Lord of the Year Saturn".
  if (in.profection)
    lines.line("CURRENT PROFECTION: ", "House " + std::to_string(in.profection->house) + " " + in.profection->sign +
                                           ", Lord of the Year " + in.profection->lord);
  lines.line("RECENT SESSION TOPICS: ", joined(topicsOf(sessions, BRIEF_TOPICS), "; "))
      .line("PLANNED FOCUS (last session): ", sessions.empty() ? "" : sessions.front().nextSessionFocus);
  return {withPreamble("Always write your entire response in " + modelLanguage(languageCode) +
                       " as a short numbered list (1., 2., …), no other prose. Reason ONLY from the data given — do "
                       "not invent placements or transits."),
          lines.withTask("TASK: Produce a short agenda of 3–5 concrete talking points or questions the astrologer can "
                         "raise when reaching out about this opportunity or in the session it leads to. Anchor each "
                         "point to the named transit/return and date and to what you know of this client. Output a "
                         "tight numbered list, each item one or two sentences — nothing else."),
          {0.6, 0.95, 1024}};
}

// The currency string is prefixed with no space, so "$" and a target of 2000 give "$2000". Only
// the first twelve dormant names are sent, in the order given.
ModelRequest revenueCoachingPrompt(const CoachingInput& in, std::string_view languageCode) {
  const std::string& c = in.currency;
  std::vector<std::string> names(
      in.dormantNames.begin(),
      in.dormantNames.begin() + static_cast<std::ptrdiff_t>(std::min(in.dormantNames.size(), COACHING_NAMES)));
  PromptLines lines;
  lines
      .raw("MONTHLY GOAL: " + c + plainNumber(in.target) + ". So far this month: " + c + plainNumber(in.monthRevenue) +
           ". Remaining: " + c + plainNumber(in.remaining) + ".")
      .raw("Average pay-as-you-go session value: " + c + plainNumber(in.average) +
           ". Sessions still needed to hit goal: " + plainNumber(in.sessionsToGoal) + ".");
  if (!names.empty())
    lines.raw("DORMANT CLIENTS (no session in 120+ days), reactivation candidates: " + joined(names, ", ") + ".");
  // A zero revenue-at-risk figure skips this line; any other value, negative included, is written.
  if (in.revenueAtRisk != 0)
    lines.raw("Estimated repeat revenue at risk from dormant clients: " + c + plainNumber(in.revenueAtRisk) + ".");
  return {withPreamble("You are coaching the astrologer about their own practice (a business view, not a chart). "
                       "Always write your entire response in " +
                       modelLanguage(languageCode) +
                       ", plain text. Reason ONLY from the numbers and names given — do not invent clients or "
                       "figures."),
          lines.withTask("TASK: Coach the astrologer on hitting this month's revenue goal. Give a short, prioritised, "
                         "practical plan: how many sessions/packages close the gap, and — naming the dormant clients "
                         "listed — who to reactivate first with a one-line angle for each. Be concrete and "
                         "encouraging, not generic. A few short sentences or a tight list."),
          {0.5, 0.95, 1024}};
}

}  // namespace orbisk::ai
