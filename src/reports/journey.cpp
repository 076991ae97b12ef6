/*
 * Builds one client's timeline from session rows, outreach-list transits and computed yearly solar
 * returns, and gives past and upcoming views of it. buildJourney first gathers all three as Dated
 * rows that still hold their date as text. It then drops outreach "Solar Return" rows that lie
 * within two days of a computed return, and parses each date through calendarDateMs, discarding
 * any that fail. Finally it stable-sorts by instant and derives the padded span and the per-kind
 * counts. pastEvents and upcomingEvents return pointers into data.events, so they stay valid only
 * while that JourneyData lives unchanged.
 */
#include "reports/journey.h"

#include <algorithm>
#include <cstdlib>

#include "base/civil_date.h"
#include "chart/bodies.h"
#include "chart/houses.h"
#include "chart/birth_time.h"
#include "chart/profection.h"
#include "chart/timezone.h"
#include "chart/zodiac.h"
#include "i18n/strings.h"

namespace orbisk::reports {

using chart::Instant;

namespace {

// True for the empty string too, since find_first_not_of then returns npos, so empty and
// whitespace-only texts both count as blank.
bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// Linear search of chart::BODIES; an unknown key yields an empty glyph, so the detail text simply
// lacks it.
const char* bodyGlyph(const std::string& key) {
  for (const auto& b : chart::BODIES)
    if (key == b.key) return b.glyph;
  return "";
}

// "house 10 ♑︎ · Lord of the Year ♄︎", with the two words of the UI language.
std::string profectionDetail(const chart::Profection& p, const std::string& house, const std::string& lord) {
  // p.sign is used directly as an index into SIGN_GLYPHS, so it must lie within that table.
  return house + " " + std::to_string(p.house) + " " + chart::SIGN_GLYPHS[static_cast<std::size_t>(p.sign)] +
         chart::TEXT_PRESENTATION + " · " + lord + " " + bodyGlyph(p.timeLord) + chart::TEXT_PRESENTATION;
}

// Keeps the date as text so that rows of every source are parsed, and unparsable ones dropped, in
// one place in buildJourney.
struct Dated {
  std::string date;
  JourneyKind kind;
  std::string title;
  std::optional<std::string> detail;
};

// One per year from the first to next year, dated on the UTC birthday (29 February falls
// on 1 March in a common year, as the solar return does), never before the birth year.
// A failure leaves the returns computed so far.
void appendReturns(const JourneyInput& input, Instant now, std::string_view language, std::vector<Dated>& out) {
  const JourneyBirth& b = input.birth;
  // Without both coordinates there is no ascendant and hence no profection, so no returns are
  // added at all.
  if (!b.latitude || !b.longitude) return;
  try {
    const chart::BirthTime birthTime{b.birthDate, b.birthTime, b.timezone, b.utcOffsetSeconds};
    const auto birth = chart::birthUtc(birthTime);
    const auto born = chart::localBirthday(birthTime);
    // If either conversion of the birth data yields nothing, no returns are added.
    if (!birth || !born) return;
    const double ascendant = chart::computeAngles(*birth, *b.latitude, *b.longitude).ascendant;
    const std::int64_t thisYear = chart::civilFromInstant(now).year;
    std::optional<Instant> oldest;
    for (const auto& s : input.sessions)
      if (const auto ms = calendarDateMs(s.sessionDate); ms && (!oldest || *ms < *oldest)) oldest = ms;
    // With no parsable sessions the returns start two years back: now in 2025 gives 2023 to 2026.
    const std::int64_t firstYear = oldest ? chart::civilFromInstant(*oldest).year : thisYear - 2;
    const std::string title = i18n::text(language, "solarReturnBtn");
    const std::string house = i18n::text(language, "profectionHouse"), lord = i18n::text(language, "profectionLord");
    // Start is max(min(firstYear, thisYear), birth year): oldest session 2019, born 2021, now 2025
    // runs 2021 to 2026, and a session dated after this year still starts at thisYear.
    for (std::int64_t y = std::max<std::int64_t>({std::min(firstYear, thisYear), born->year}); y <= thisYear + 1; ++y) {
      int month = born->month, day = born->day;
      if (month == 2 && day == 29 && !base::isLeapYear(y)) month = 3, day = 1;
      const base::CivilDate birthday{static_cast<int>(y), month, day};
      // The birthday text is parsed again by calendarDateMs in buildJourney; each year's
      // profection uses the same natal ascendant.
      out.push_back({birthday.text(), JourneyKind::Return, title,
                     profectionDetail(chart::annualProfection(ascendant, *born, birthday), house, lord)});
    }
  } catch (const std::exception&) {
    // The returns so far stay; sessions and transits are shown regardless.
  }
}

// The outreach list names a birthday "Solar Return" (its stored name) on the return's exact
// day, which may be a day off the birthday; the computed return of that year already shows
// it, with its profection, so the outreach copy goes. Without coordinates it stays.
void dropOutreachReturnsShownAsReturns(std::vector<Dated>& dated) {
  // The match is inclusive on both sides: a return on 2025-03-14 removes an outreach row dated
  // 2025-03-12 through 2025-03-16.
  constexpr Instant NEAR = 2 * chart::DAY_MS;
  std::vector<Instant> returns;
  // Return rows are never erased below, so their instants can be collected once beforehand.
  for (const auto& d : dated)
    if (d.kind == JourneyKind::Return)
      if (const auto ms = calendarDateMs(d.date)) returns.push_back(*ms);
  std::erase_if(dated, [&](const Dated& d) {
    // Only transit rows titled exactly "Solar Return" are candidates; sessions and computed
    // returns always stay.
    if (d.kind != JourneyKind::Transit || d.title != "Solar Return") return false;
    const auto ms = calendarDateMs(d.date);
    // An outreach row whose date does not parse is kept here and then dropped in buildJourney
    // anyway.
    return ms && std::any_of(returns.begin(), returns.end(), [&](Instant r) { return std::abs(r - *ms) <= NEAR; });
  });
}

}  // namespace

// The return after the switch covers a value outside the three enumerators.
const char* journeyKindName(JourneyKind kind) {
  switch (kind) {
    case JourneyKind::Session: return "session";
    case JourneyKind::Transit: return "transit";
    case JourneyKind::Return: return "return";
  }
  return "session";
}

// Session and any out-of-range value share the sessions label.
std::string journeyKindLabel(JourneyKind kind, std::string_view language) {
  switch (kind) {
    case JourneyKind::Transit: return i18n::text(language, "journeyTransits");
    case JourneyKind::Return: return i18n::text(language, "journeyReturns");
    case JourneyKind::Session: break;
  }
  return i18n::text(language, "journeySessions");
}

std::optional<Instant> calendarDateMs(std::string_view text) {
  // [-]Y...Y-MM-DD with at least four year digits, as the database writes dates.
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view body = negative ? text.substr(1) : text;
  const auto dash = body.find('-');
  // The dash position is the year's digit count (4 to 6), followed by exactly "MM-DD": for
  // "-0044-03-15" the body is "0044-03-15", dash 4 and size 10, giving year -44.
  if (dash == std::string_view::npos || dash < 4 || dash > 6 || body.size() != dash + 6 || body[dash + 3] != '-')
    return std::nullopt;
  // Accepts only ASCII digits; at most six year digits cannot overflow the 64-bit value.
  const auto digits = [&](std::size_t from, std::size_t count, std::int64_t& value) {
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (body[i] < '0' || body[i] > '9') return false;
      value = value * 10 + (body[i] - '0');
    }
    return true;
  };
  std::int64_t year = 0, month = 0, day = 0;
  if (!digits(0, dash, year) || !digits(dash + 1, 2, month) || !digits(dash + 4, 2, day)) return std::nullopt;
  if (negative) year = -year;
  // daysInMonth applies the leap rule for the parsed year, so "2023-02-29" yields none while
  // "2024-02-29" passes.
  if (month < 1 || month > 12 || day < 1 || day > base::daysInMonth(year, static_cast<int>(month))) return std::nullopt;
  const Instant ms = chart::daysFromCivil(year, static_cast<int>(month), static_cast<int>(day)) * chart::DAY_MS;
  if (ms > chart::MAX_INSTANT_MS || ms < -chart::MAX_INSTANT_MS) return std::nullopt;
  return ms;
}

JourneyData buildJourney(const JourneyInput& input, Instant now, std::string_view language) {
  std::vector<Dated> dated;
  // The extra 16 is only a capacity hint for the returns appended later.
  dated.reserve(input.sessions.size() + input.transits.size() + 16);
  const std::string noTopic = i18n::text(language, "topicNotEntered");
  for (const auto& s : input.sessions) {
    // A blank topic takes the localized "not entered" text; the detail is the currency plus the
    // fee, with "$" and "0" as defaults, so an empty currency and a blank fee give "$0".
    dated.push_back({s.sessionDate, JourneyKind::Session, blank(s.topic) ? noTopic : s.topic,
                     (s.currency.empty() ? std::string("$") : s.currency) + (blank(s.fee) ? std::string("0") : s.fee)});
  }
  for (const auto& t : input.transits)
    dated.push_back({t.targetDate, JourneyKind::Transit, t.transitName, std::nullopt});
  appendReturns(input, now, language, dated);
  // Must follow appendReturns, since it compares outreach rows with the computed returns.
  dropOutreachReturnsShownAsReturns(dated);

  JourneyData data;
  data.nowMs = now;
  data.events.reserve(dated.size());
  for (auto& d : dated) {
    const auto ms = calendarDateMs(d.date);
    // Rows whose date text does not parse are dropped silently, so they appear neither on the
    // strip nor in counts.
    if (!ms) continue;
    // The dated rows are moved from here and not used again; an event exactly at now counts as
    // past.
    data.events.push_back({*ms, chart::dateText(*ms), d.kind, std::move(d.title), std::move(d.detail), *ms > now});
  }
  // Being stable, the sort keeps the insertion order on equal instants: sessions, then transits,
  // then returns.
  std::stable_sort(data.events.begin(), data.events.end(),
                   [](const JourneyEvent& a, const JourneyEvent& b) { return a.ms < b.ms; });

  // Starting both bounds at now keeps the now marker inside the span, even with no events or all
  // on one side.
  Instant lo = now, hi = now;
  for (const auto& e : data.events) {
    lo = std::min(lo, e.ms);
    hi = std::max(hi, e.ms);
    ++data.counts[static_cast<std::size_t>(e.kind)];
  }
  data.startMs = lo - JOURNEY_PAD_MS;
  data.endMs = hi + JOURNEY_PAD_MS;
  if (data.endMs <= data.startMs) data.endMs = data.startMs + chart::DAY_MS;
  return data;
}

// Walks from the back so past events come newest first; the pointers borrow from data.
std::vector<const JourneyEvent*> pastEvents(const JourneyData& data) {
  std::vector<const JourneyEvent*> out;
  for (auto it = data.events.rbegin(); it != data.events.rend(); ++it)
    if (!it->future) out.push_back(&*it);
  return out;
}

// Walks forward, so upcoming events come soonest first.
std::vector<const JourneyEvent*> upcomingEvents(const JourneyData& data) {
  std::vector<const JourneyEvent*> out;
  for (const auto& e : data.events)
    if (e.future) out.push_back(&e);
  return out;
}

}  // namespace orbisk::reports
