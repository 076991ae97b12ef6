/*
 * Builds the per-session analysis requests and the next-focus suggestion, and cleans the model's
 * focus answer. Each analysis kind has one row in a fixed table holding its lookup name,
 * generation settings and task text. sessionAnalysisPrompt shares one set of client, birth,
 * transit, prior-topic and notes lines across all three kinds and swaps in the kind's task and
 * settings. nextFocusPrompt sends a shorter context with at most six transits, and cleanFocusLine
 * strips the answer for the form.
 */
#include "ai/session_prompts.h"

#include <algorithm>

#include "ai/prompt_text.h"

namespace orbisk::ai {

namespace {

// One row per analysis kind: the name used by sessionAnalysisKindNamed, the generation settings
// and the task appended to the prompt.
struct AnalysisKind {
  std::string_view name;
  GenerationSettings generation;
  const char* task;
};

// The table is indexed by the enum's integer value, so its rows must stay in the same order as
// Summary, Suggestions and Comments.
const AnalysisKind& analysisKind(SessionAnalysisKind kind) {
  static const AnalysisKind kinds[] = {
      {"summary",
       {0.2, 0.9, 1024},
       "TASK: Write a strictly objective, factual summary of the session notes above. Do NOT add any "
       "interpretation, advice, correction, or astrological additions of your own. Capture only what was "
       "actually discussed, in a tight, well-structured form. Output only the summary."},
      {"suggestions",
       {0.7, 0.95, 2048},
       "TASK: Produce a highly personalized roadmap with two clearly labelled sections, \"Next 1 Month\" and "
       "\"Next 3 Months\". For each horizon give concrete, specific actions for BOTH the astrologer (what to "
       "prepare, track, or raise next session) and the client (practical steps). Ground every item in this "
       "client's actual situation and the listed transits — cite the transit by name/date where relevant. "
       "After each item add a short \"Why:\" line. No generic advice."},
      {"comments",
       {0.6, 0.95, 2048},
       "TASK: Give a deep, critical commentary on the astrologer–client interaction. Note what was handled "
       "well and why it was accurate; then identify which of the client's questions or issues were left "
       "unaddressed, avoided, or fell flat, and the likely psychological or relational reasons (e.g. how a "
       "partner relationship may be a driving factor). Connect observations to the chart/transits where "
       "relevant. Offer niche, constructive, non-obvious insights."},
  };
  return kinds[static_cast<int>(kind)];
}

constexpr std::size_t NEXT_FOCUS_TRANSITS = 6;

}  // namespace

// Matches the exact name against each kind's row; any other name, including a difference in case,
// gives nullopt.
std::optional<SessionAnalysisKind> sessionAnalysisKindNamed(std::string_view name) {
  for (auto kind : {SessionAnalysisKind::Summary, SessionAnalysisKind::Suggestions, SessionAnalysisKind::Comments})
    if (analysisKind(kind).name == name) return kind;
  return std::nullopt;
}

// Sorts a copy by date string, newest first, keeping ties in their given order. It then keeps the
// first `limit` non-empty topics, and a limit of 0 returns none.
std::vector<std::string> recentTopics(std::vector<SessionText> sessions, std::size_t limit) {
  std::stable_sort(sessions.begin(), sessions.end(),
                   [](const SessionText& a, const SessionText& b) { return a.sessionDate > b.sessionDate; });
  std::vector<std::string> topics;
  for (const auto& s : sessions) {
    if (topics.size() == limit) break;
    if (!s.topic.empty()) topics.push_back(s.topic);
  }
  return topics;
}

ModelRequest sessionAnalysisPrompt(const SessionAnalysisInput& input, SessionAnalysisKind kind,
                                   std::string_view languageCode) {
  // Date, time and place are joined as "1988-03-04 14:30, Izmir", and time or place is left out
  // when empty.
  std::string birth = input.birthDate;
  if (!input.birthTime.empty()) birth += " " + input.birthTime;
  if (!input.birthPlace.empty()) birth += ", " + input.birthPlace;

  PromptLines lines;
  lines.line("CLIENT: ", input.clientName)
      .line("BIRTH DATA: ", birth)
      .line("SESSION DATE: ", input.session.sessionDate)
      .line("SESSION TOPIC: ", input.session.topic)
      .line("ACTIVE / UPCOMING TRANSITS (precisely computed — treat as accurate, do not invent others): ",
            joined(input.transitLines, "; "))
      .line("PRIOR SESSION TOPICS: ", joined(recentTopics(input.otherSessions, PRIOR_TOPICS_LIMIT), "; "))
      .line("ASTROLOGER'S PLANNED NEXT FOCUS: ", input.session.nextSessionFocus)
      .notesBlock("SESSION NOTES:", input.session.notes);

  // The kind decides both the appended task and the generation settings; the preamble and lines
  // are the same for all three.
  const AnalysisKind& k = analysisKind(kind);
  return {withPreamble("Always write your entire response in " + modelLanguage(languageCode) +
                       ", using clear plain text suitable for pasting into notes (no markdown headings)."),
          lines.withTask(k.task), k.generation};
}

// Only the first six transit lines in the given order are sent; shorter lists go whole.
ModelRequest nextFocusPrompt(const NextFocusInput& input, std::string_view languageCode) {
  const std::vector<std::string> transits(
      input.transitLines.begin(), input.transitLines.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                   input.transitLines.size(), NEXT_FOCUS_TRANSITS)));
  PromptLines lines;
  lines.line("CLIENT: ", input.clientName)
      .line("SESSION TOPIC: ", input.topic)
      .line("UPCOMING TRANSITS: ", joined(transits, "; "))
      .notesBlock("SESSION NOTES:", input.notes);
  return {withPreamble("Always answer in " + modelLanguage(languageCode) +
                       ". Output only the single focus line, nothing else."),
          lines.withTask("TASK: Propose ONE concise 'next session focus' — a single sentence or short phrase naming "
                         "the most useful thing to revisit or prepare for next time, grounded in the note and any "
                         "upcoming transit. Output ONLY that line, with no preamble, label, or quotation marks."),
          {0.4, 0.9, 256}};
}

// Trims, drops one leading and one trailing straight quote (each checked separately, either kind),
// then trims again. For example, `  "Revisit career"  ` becomes `Revisit career`, and an answer of
// only quotes becomes "".
std::string cleanFocusLine(std::string_view answer) {
  std::string line = trimmed(answer);
  const auto isQuote = [](char c) { return c == '"' || c == '\''; };
  if (!line.empty() && isQuote(line.front())) line.erase(0, 1);
  if (!line.empty() && isQuote(line.back())) line.pop_back();
  return trimmed(line);
}

}  // namespace orbisk::ai
