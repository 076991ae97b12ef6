// The client journey: one client's sessions, the outreach list's transits and the yearly
// solar returns (with the profection each opens) on one timeline, and its drawing.
// Pure functions of plain records; "now" is an argument so the journey can be pinned.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/instant.h"
#include "presentation/palette.h"

namespace orbisk::reports {

enum class JourneyKind { Session = 0, Transit = 1, Return = 2 };

// By kind: session, transit, return.
inline constexpr std::array<const char*, 3> JOURNEY_COLOURS = {
    presentation::palette::INK_PRIMARY, presentation::palette::SAGE_PRIMARY, presentation::palette::CLAY_WARM};
// The legend's order differs from the kinds' order.
inline constexpr std::array<JourneyKind, 3> JOURNEY_LEGEND_ORDER = {JourneyKind::Session, JourneyKind::Return,
                                                                    JourneyKind::Transit};

// "session", "transit" or "return".
const char* journeyKindName(JourneyKind kind);
// The kind's label in the UI language: "Sessions", "Transits", "Solar returns".
std::string journeyKindLabel(JourneyKind kind, std::string_view language);

// One session row as the client card holds it (stored texts; empty when NULL).
struct JourneySessionRow {
  std::string sessionDate;  // year-month-day
  std::string topic;
  std::string fee;  // whole number as text
  std::string currency;
};

// One row of the client's current outreach list.
struct JourneyTransitRow {
  std::string targetDate;  // year-month-day
  std::string transitName;
};

struct JourneyBirth {
  std::string birthDate;  // year-month-day, local
  std::string birthTime;  // HH:MM[:SS], local; empty means 12:00
  std::string timezone;   // IANA name; empty or unknown: the time is read as UTC
  std::optional<double> latitude, longitude;
  std::optional<int> utcOffsetSeconds;  // picked for a skipped or repeated time
};

struct JourneyInput {
  std::vector<JourneySessionRow> sessions;  // newest first
  std::vector<JourneyTransitRow> transits;
  JourneyBirth birth;
};

struct JourneyEvent {
  chart::Instant ms = 0;
  std::string dateStr;  // UTC calendar date of ms, YYYY-MM-DD
  JourneyKind kind = JourneyKind::Session;
  std::string title;
  std::optional<std::string> detail;
  bool future = false;
};

struct JourneyData {
  std::vector<JourneyEvent> events;  // by ms; ties: sessions, transits, returns, each in source order
  chart::Instant startMs = 0, endMs = 0, nowMs = 0;
  std::array<int, 3> counts{};  // by kind
};

inline constexpr chart::Instant JOURNEY_PAD_MS = 30 * chart::DAY_MS;

// Titles and details come from the string tables of `language`.
JourneyData buildJourney(const JourneyInput& input, chart::Instant now, std::string_view language);

// The instant of a calendar date text "YYYY-MM-DD" (00:00 UTC); none when it is not a real
// day of the calendar.
std::optional<chart::Instant> calendarDateMs(std::string_view text);

// The events that have happened, newest first, and those to come, soonest first.
std::vector<const JourneyEvent*> pastEvents(const JourneyData& data);
std::vector<const JourneyEvent*> upcomingEvents(const JourneyData& data);

// The strip (860 x 150): year ticks, axis, "now" marker, a stem and dot per event with its
// tooltip. Dates and labels in the UI language.
std::string renderJourneyTimeline(const JourneyData& data, std::string_view language);

// The UTC calendar day of an instant as numeric day, short month and year in the UI
// language ("16 Dec 2026", "Dec 16, 2026"...).
class JourneyDayFormat {
 public:
  explicit JourneyDayFormat(std::string_view language);
  ~JourneyDayFormat();
  JourneyDayFormat(const JourneyDayFormat&) = delete;
  JourneyDayFormat& operator=(const JourneyDayFormat&) = delete;
  std::string operator()(chart::Instant t) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orbisk::reports
