/*
 * Tests the client journey report against the fixed instant NOW, so past and future flags and
 * return years do not depend on the clock. calendarDateMs turns a YYYY-MM-DD string into the epoch
 * milliseconds of that UTC midnight. buildJourney merges session rows, outreach transit rows and
 * computed solar returns into one sorted list of dated events with a padded span, and pastEvents
 * and upcomingEvents split that list at now. renderJourneyTimeline draws the list as SVG. The
 * summary and returnDates helpers flatten events into strings, so a whole list can be compared in
 * one assertion.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "chart/houses.h"
#include "chart/timezone.h"
#include "chart/zodiac.h"
#include "presentation/svg_doc.h"
#include "reports/journey.h"

namespace orbisk::reports {
namespace {

using chart::DAY_MS;
using chart::Instant;
using orbisk::testing::SvgDoc;

// Every build below uses this instant as now. It is itself a UTC midnight, so calendarDateMs of
// its date equals it, as the first date case checks.
constexpr Instant NOW = 1'797'379'200'000;  // 2026-12-16T00:00:00Z
// These bytes follow each sign and ruler glyph in a return's detail. Expected strings are built
// with this constant instead of spelling them out.
const char* const FE0E = "\xEF\xB8\x8E";

// The result is dereferenced without a check, so this is only for dates the test knows will parse.
Instant day(const char* date) { return *calendarDateMs(date); }

// The birth record always gets the same coordinates. Coordinates are what let buildJourney compute
// solar returns: the cases that set both to nullopt get none.
JourneyBirth located(const char* date, const char* time, const char* zone) {
  return {date, time, zone, 51.5, -0.13, std::nullopt};
}

// "kind date title" for each event, in order.
std::vector<std::string> summary(const JourneyData& data) {
  std::vector<std::string> out;
  for (const auto& e : data.events)
    out.push_back(std::string(journeyKindName(e.kind)) + " " + e.dateStr + " " + e.title);
  return out;
}

// Keeps only the dates of Return events, in list order, to check which years get a solar return.
std::vector<std::string> returnDates(const JourneyData& data) {
  std::vector<std::string> out;
  for (const auto& e : data.events)
    if (e.kind == JourneyKind::Return) out.push_back(e.dateStr);
  return out;
}

// Only zero-padded month and day naming a real Gregorian day parse, with a year of at least four
// digits (0001 and 10000 both work). A time suffix, a short year, an impossible day such as
// 2023-02-29 or 2026-04-31, or an empty string gives nullopt. The 2024-02-29 case checks that the
// leap day lies exactly one day before 1 March.
TEST(JourneyDates, CalendarDatesAreRealDaysOnly) {
  const std::pair<const char*, std::optional<Instant>> cases[] = {
      {"2026-12-16", NOW},
      {"1970-01-01", 0},
      {"2024-02-29", day("2024-03-01") - DAY_MS},
      {"2023-02-29", std::nullopt},
      {"2026-13-01", std::nullopt},
      {"2026-04-31", std::nullopt},
      {"2026-1-01", std::nullopt},
      {"26-01-01", std::nullopt},
      {"2026-01-01T10:00", std::nullopt},
      {"", std::nullopt},
      {"someday", std::nullopt},
      {"0001-01-01", -62'135'596'800'000},
      {"10000-01-01", 253'402'300'800'000},
  };
  // Comparing optionals checks both presence and value. The streamed text names the input that
  // failed.
  for (const auto& [text, expected] : cases) EXPECT_EQ(calendarDateMs(text), expected) << text;
}

TEST(BuildJourney, OrdersEventsWithTiesBySourceThenKind) {
  JourneyInput in;
  // Newest first, as the card holds them; two on one day keep that order.
  in.sessions = {
      {"2026-04-28", "Saturn square", "160", "$"}, {"2026-02-10", "Second", "", ""}, {"2026-02-10", "", "130", "€"}};
  in.transits = {{"2026-02-10", "Jupiter trine Venus"}, {"2027-01-05", "Saturn conjunct Sun"}, {"2026-02-31", "Bad"}};
  in.birth = located("1988-02-10", "12:00", "UTC");  // returns on 10 February
  // The birth time is 12:00 UTC, so the return falls on the same calendar day as the birthday.
  const JourneyData data = buildJourney(in, NOW, "en");
  // Events are sorted by date. On 2026-02-10, sessions come first in their input order, then the
  // transit, then the return. The transit dated 2026-02-31 is absent because that date does not
  // parse, and the untitled session gets a placeholder title.
  EXPECT_EQ(summary(data), (std::vector<std::string>{
                               "session 2026-02-10 Second",
                               "session 2026-02-10 No Topic Specified",
                               "transit 2026-02-10 Jupiter trine Venus",
                               "return 2026-02-10 Solar Return",
                               "session 2026-04-28 Saturn square",
                               "transit 2027-01-05 Saturn conjunct Sun",
                               "return 2027-02-10 Solar Return",
                           }));
  // A session's detail is its currency symbol followed by its amount. An empty amount reads as 0
  // and an empty currency as $, which is how "Second" shows $0. Transits carry no detail.
  EXPECT_EQ(data.events[0].detail, "$0");
  EXPECT_EQ(data.events[1].detail, "€130");
  EXPECT_EQ(data.events[2].detail, std::nullopt);
  EXPECT_EQ(data.events[4].detail, "$160");
  // counts holds sessions, transits and returns: 3 sessions, the 2 transits whose dates parse, and
  // returns for 2026 and 2027.
  EXPECT_EQ(data.counts, (std::array<int, 3>{3, 2, 2}));
  for (const auto& e : data.events) {
    EXPECT_EQ(e.ms, day(e.dateStr.c_str()));
    // future means strictly after NOW, so an event at NOW itself is not future.
    EXPECT_EQ(e.future, e.ms > NOW) << e.dateStr;
  }
}

TEST(BuildJourney, SpanIsPaddedAroundEventsAndNow) {
  const Instant pad = 30 * DAY_MS;
  struct Case {
    const char* name;
    std::vector<JourneySessionRow> sessions;
    std::vector<JourneyTransitRow> transits;
    Instant start, end;
  };
  // The span starts 30 days before the earlier of the first event and now, and ends 30 days after
  // the later of the last event and now. With no events, both ends pad around now. The last case
  // lists 9999 before 0001 to show that the extremes decide the span, not list order.
  const Case cases[] = {
      {"nothing: now ± 30 days", {}, {}, NOW - pad, NOW + pad},
      {"only the past", {{"2025-01-01", "a", "1", "$"}}, {}, day("2025-01-01") - pad, NOW + pad},
      {"only the future", {}, {{"2027-06-01", "t"}}, NOW - pad, day("2027-06-01") + pad},
      {"both sides",
       {{"2020-05-05", "a", "1", "$"}},
       {{"2028-01-01", "t"}},
       day("2020-05-05") - pad,
       day("2028-01-01") + pad},
      {"far past and far future",
       {{"9999-12-31", "later", "1", "$"}, {"0001-01-01", "early", "1", "$"}},
       {},
       day("0001-01-01") - pad,
       day("9999-12-31") + pad},
  };
  for (const Case& c : cases) {
    JourneyInput in;
    in.sessions = c.sessions;
    in.transits = c.transits;
    const JourneyData data = buildJourney(in, NOW, "en");  // no coordinates: no returns
    EXPECT_EQ(data.startMs, c.start) << c.name;
    EXPECT_EQ(data.endMs, c.end) << c.name;
    EXPECT_EQ(data.nowMs, NOW) << c.name;
    // No birth is set, so there are no returns, and returns cannot widen the span here.
    EXPECT_EQ(data.counts[2], 0) << c.name;
  }
}

TEST(BuildJourney, ReturnsRunFromTheOldestSessionOrTwoYearsBackToNextYear) {
  struct Case {
    const char* name;
    std::vector<JourneySessionRow> sessions;
    JourneyBirth birth;
    std::vector<std::string> dates;
  };
  // Traced through these cases, with NOW in 2026. With no sessions, returns start two years back,
  // in 2024. With sessions, they start in the oldest session's year (2023), but a lone session in
  // 2027 still starts them in 2026. Each list ends in 2027, the year after NOW's, and none come
  // before the birth year. A 29 February birth falls on 1 March in common years.
  const Case cases[] = {
      {"no sessions",
       {},
       located("1990-05-17", "11:30", "UTC"),
       {"2024-05-17", "2025-05-17", "2026-05-17", "2027-05-17"}},
      {"oldest session in 2023 (listed last, newest first)",
       {{"2026-01-01", "a", "1", "$"}, {"2023-09-09", "b", "1", "$"}},
       located("1990-05-17", "11:30", "UTC"),
       {"2023-05-17", "2024-05-17", "2025-05-17", "2026-05-17", "2027-05-17"}},
      {"only a booked session next year",
       {{"2027-03-03", "a", "1", "$"}},
       located("1990-05-17", "11:30", "UTC"),
       {"2026-05-17", "2027-05-17"}},
      // The year turns on the birthday where the client was born, whatever the UTC date.
      {"late evening west of UTC: the local birthday",
       {},
       located("1990-05-17", "23:30", "America/Los_Angeles"),
       {"2024-05-17", "2025-05-17", "2026-05-17", "2027-05-17"}},
      {"early morning east of UTC: the local birthday",
       {},
       located("1990-05-17", "01:00", "Asia/Tokyo"),
       {"2024-05-17", "2025-05-17", "2026-05-17", "2027-05-17"}},
      {"an unknown time zone reads the time as UTC",
       {},
       located("1990-05-17", "23:30", "Mars/Olympus"),
       {"2024-05-17", "2025-05-17", "2026-05-17", "2027-05-17"}},
      {"29 February: 1 March in common years",
       {},
       located("2000-02-29", "12:00", "UTC"),
       {"2024-02-29", "2025-03-01", "2026-03-01", "2027-03-01"}},
      {"born last year: none before the birth year",
       {},
       located("2025-08-01", "12:00", "UTC"),
       {"2025-08-01", "2026-08-01", "2027-08-01"}},
      {"no coordinates: no returns", {}, {"1990-05-17", "11:30", "UTC", std::nullopt, std::nullopt, std::nullopt}, {}},
      {"a birth date that does not parse: no returns", {}, located("unknown", "", "UTC"), {}},
  };
  // Only the birth and the sessions vary; transits stay empty, so they cannot add return events.
  for (const Case& c : cases) {
    JourneyInput in;
    in.sessions = c.sessions;
    in.birth = c.birth;
    EXPECT_EQ(returnDates(buildJourney(in, NOW, "en")), c.dates) << c.name;
  }
}

TEST(BuildJourney, ABirthdayOnTheOutreachListShowsOnceAsTheSolarReturn) {
  JourneyInput in;
  // The outreach list dates the return on its exact day, a day after the UTC birthday here;
  // another outreach row on a birthday is a transit and stays.
  in.transits = {{"2026-05-18", "Solar Return"}, {"2027-05-17", "Jupiter trine Sun"}};
  in.birth = located("1990-05-17", "11:30", "UTC");
  const auto events = summary(buildJourney(in, NOW, "en"));
  // The outreach row titled Solar Return is dropped even though its date is a day after the
  // birthday. The row that falls on the birthday itself stays, so a matching date alone does not
  // remove a row.
  EXPECT_EQ(std::count(events.begin(), events.end(), "return 2026-05-17 Solar Return"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "transit 2026-05-18 Solar Return"), 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), "transit 2027-05-17 Jupiter trine Sun"), 1);

  // Without coordinates no return is computed: the outreach row is the only one, and stays.
  in.birth = {"1990-05-17", "11:30", "UTC", std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(summary(buildJourney(in, NOW, "en")),
            (std::vector<std::string>{"transit 2026-05-18 Solar Return", "transit 2027-05-17 Jupiter trine Sun"}));
}

TEST(BuildJourney, EachReturnOpensThatYearsProfection) {
  struct Case {
    const char* birthDate;
    const char* zone;
  };
  for (const Case c : {Case{"1990-05-17", "UTC"}, Case{"2000-02-29", "UTC"}}) {
    JourneyInput in;
    in.birth = located(c.birthDate, "12:00", c.zone);
    in.sessions = {{"2012-06-01", "first", "1", "$"}};
    const auto birth = *chart::localToUtc(c.birthDate, "12:00", c.zone);
    // The expected rising sign is recomputed here from the birth instant at located()'s
    // coordinates.
    const int ascSign = chart::signOf(chart::computeAngles(birth, 51.5, -0.13).ascendant);
    const int birthYear = std::stoi(std::string(c.birthDate).substr(0, 4));
    int returns = 0;
    for (const auto& e : buildJourney(in, NOW, "en").events) {
      if (e.kind != JourneyKind::Return) continue;
      ++returns;
      const int age = std::stoi(e.dateStr.substr(0, 4)) - birthYear;  // the birthday opens the new year
      // The profected sign moves one sign per year of age from the rising sign. For example,
      // rising sign 10 at age 5 gives (10 + 5) % 12 = 3, and the house is 5 % 12 + 1 = 6.
      const int sign = (ascSign + age) % 12;
      // The ruler glyph is copied from the detail's own last word. So this line checks the house,
      // sign and layout, but not which lord was chosen; that is checked at the end of the test.
      EXPECT_EQ(e.detail, "house " + std::to_string(age % 12 + 1) + " " + chart::SIGN_GLYPHS[sign] + FE0E +
                              " · Lord of the Year " + e.detail->substr(e.detail->rfind(' ') + 1))
          << e.dateStr;
      EXPECT_NE(e.detail->find(FE0E), e.detail->rfind(FE0E)) << "both glyphs in text form";
    }
    // There is one return per year from the 2012 session's year to the year after NOW: 2027 − 2012
    // + 1 = 16. For the 29 February birth, this also shows that common years still get a return.
    EXPECT_EQ(returns, 2027 - 2012 + 1) << c.birthDate;
  }
  // The lord is the profected sign's ruler: Aries rising at age 0 gives Mars.
  JourneyInput in;
  // Born in 2025 with no sessions or transits, the first event is the 2025 return at age 0: house
  // 1, in the rising sign itself.
  in.birth = located("2025-08-01", "12:00", "UTC");
  const JourneyData data = buildJourney(in, NOW, "tr");
  ASSERT_FALSE(data.events.empty());
  const int sign =
      chart::signOf(chart::computeAngles(*chart::localToUtc("2025-08-01", "12:00", "UTC"), 51.5, -0.13).ascendant);
  // Traditional rulers in sign order, starting with Mars for Aries as the comment above says.
  const char* rulerGlyphs[] = {"♂", "♀", "☿", "☽", "☉", "☿", "♀", "♂", "♃", "♄", "♄", "♃"};
  // The "tr" locale localises the title, the house word and the "Lord of the Year" label.
  EXPECT_EQ(data.events[0].title, "Güneş Dönüşü");
  EXPECT_EQ(data.events[0].detail,
            std::string("ev 1 ") + chart::SIGN_GLYPHS[sign] + FE0E + " · Yılın Yöneticisi " + rulerGlyphs[sign] + FE0E);
}

TEST(BuildJourney, ListsSplitAtNow) {
  JourneyInput in;
  in.sessions = {
      {"2027-02-01", "booked", "1", "$"}, {"2026-12-16", "today", "1", "$"}, {"2026-01-01", "old", "1", "$"}};
  in.transits = {{"2026-12-20", "soon"}, {"2026-06-01", "past transit"}};
  const JourneyData data = buildJourney(in, NOW, "en");
  const auto titles = [](const std::vector<const JourneyEvent*>& events) {
    std::vector<std::string> out;
    for (const auto* e : events) out.push_back(e->title);
    return out;
  };
  // An event exactly at now has happened.
  EXPECT_EQ(titles(pastEvents(data)), (std::vector<std::string>{"today", "past transit", "old"}));
  // pastEvents runs newest first and upcomingEvents soonest first, each as pointers into
  // data.events.
  EXPECT_EQ(titles(upcomingEvents(data)), (std::vector<std::string>{"soon", "booked"}));

  // An input with no rows and no birth gives no events, and both split lists are empty.
  const JourneyData empty = buildJourney({}, NOW, "en");
  EXPECT_TRUE(empty.events.empty());
  EXPECT_TRUE(pastEvents(empty).empty());
  EXPECT_TRUE(upcomingEvents(empty).empty());
}

TEST(JourneyTimeline, PlacesEventsTicksAndNow) {
  JourneyData data;
  data.startMs = day("2025-01-01");
  data.endMs = day("2027-01-01");
  data.nowMs = day("2026-01-01");
  // The angle brackets in the first title check escaping: the document only parses, and the
  // tooltip only reads back unchanged, if the renderer escapes them.
  data.events = {{data.startMs, "2025-01-01", JourneyKind::Session, "First <visit>", "$10", false},
                 {day("2026-01-01"), "2026-01-01", JourneyKind::Transit, "Saturn", std::nullopt, false},
                 {data.endMs, "2027-01-01", JourneyKind::Return, "Solar Return", "house 1", true}};
  const SvgDoc doc(renderJourneyTimeline(data, "en"));
  ASSERT_TRUE(doc.ok());
  // The canvas is a fixed 860 × 150. The axis runs from x 16 to x 844, which is 828 px.
  EXPECT_EQ(doc.one("/s:svg").attrs.at("viewBox"), "0 0 860 150");
  EXPECT_EQ(doc.one("/s:svg").attrs.at("aria-label"), "Client journey timeline");

  const auto dots = doc.all("//s:g[@class='journey-event']/s:circle");
  ASSERT_EQ(dots.size(), 3u);
  // start → 16, end → 844; sessions below the axis, sky events above.
  const double midX = 16 + 828.0 * 365 / 730;
  // Sessions sit at y 101, below the axis at y 75; transits and returns sit at y 49, above it.
  // Each kind has its own fill, and each dot's text is the kind label, the title and the localised
  // date.
  const std::tuple<double, double, const char*, const char*> expected[] = {
      {16, 101, "#1D2320", "Sessions · First <visit> · Jan 1, 2025"},
      {midX, 49, "#4A5C50", "Transits · Saturn · Jan 1, 2026"},
      {844, 49, "#C99A75", "Solar returns · Solar Return · Jan 1, 2027"},
  };
  for (std::size_t i = 0; i < dots.size(); ++i) {
    const auto& [x, y, colour, tooltip] = expected[i];
    EXPECT_NEAR(dots[i].num("cx"), x, 0.01) << i;
    EXPECT_EQ(dots[i].num("cy"), y) << i;
    EXPECT_EQ(dots[i].attrs.at("fill"), colour) << i;
    EXPECT_EQ(dots[i].attrs.at("r"), "4");
    EXPECT_EQ(dots[i].text, tooltip) << i;
  }
  const auto stems = doc.all("//s:g[@class='journey-event']/s:line");
  ASSERT_EQ(stems.size(), 3u);
  // Each stem runs from the axis to its dot.
  EXPECT_EQ(stems[0].num("y1"), 75);
  EXPECT_EQ(stems[0].num("y2"), 101);
  EXPECT_EQ(stems[1].num("y2"), 49);

  // Ticks at 1 January from the start year on, the one at the end included.
  std::vector<std::string> years;
  // Year labels are the texts at y 144.
  for (const auto& t : doc.all("//s:text[@y='144']")) years.push_back(t.text);
  EXPECT_EQ(years, (std::vector<std::string>{"2025", "2026", "2027"}));
  const auto now = doc.one("//s:line[@class='journey-now']");
  // The now marker uses the same scale as the dots.
  EXPECT_NEAR(now.num("x1"), midX, 0.01);
  EXPECT_EQ(now.attrs.at("stroke-dasharray"), "3 3");
  EXPECT_EQ(doc.one("//s:text[@y='12']").text, "Now");
}

TEST(JourneyTimeline, EmptyJourneyShowsOnlyNowAndLocalisedDates) {
  const JourneyData empty = buildJourney({}, NOW, "en");
  const SvgDoc doc(renderJourneyTimeline(empty, "tr"));
  ASSERT_TRUE(doc.ok());
  EXPECT_TRUE(doc.all("//s:g[@class='journey-event']").empty());
  EXPECT_NEAR(doc.one("//s:line[@class='journey-now']").num("x1"), 430, 0.01);  // the middle of ± 30 days
  EXPECT_EQ(doc.one("//s:text[@y='12']").text, "Şimdi");
  // 1 January 2027 lies inside now + 30 days.
  EXPECT_EQ(doc.one("//s:text[@y='144']").text, "2027");

  JourneyData one = empty;
  one.events = {{NOW, "2026-12-16", JourneyKind::Session, "Konu", "$1", false}};
  // The Turkish locale changes the kind label and the month abbreviation in the tooltip.
  EXPECT_EQ(SvgDoc(renderJourneyTimeline(one, "tr")).one("//s:circle").text, "Seanslar · Konu · 16 Ara 2026");
  // JourneyDayFormat is built for one locale and then called with an instant; German puts the day
  // first and abbreviates the month.
  EXPECT_EQ(JourneyDayFormat("de")(NOW), "16. Dez. 2026");
}

TEST(JourneyTimeline, CenturiesOfYearsAreLabelledSparsely) {
  JourneyInput in;
  in.sessions = {{"1900-01-01", "long ago", "1", "$"}};
  const SvgDoc doc(renderJourneyTimeline(buildJourney(in, NOW, "en"), "en"));
  const auto labels = doc.all("//s:text[@y='144']");
  ASSERT_GE(labels.size(), 2u);
  // 127 years over 828 px: one label every 5 years, never closer than 28 px.
  EXPECT_EQ(labels[0].text, "1900");
  EXPECT_EQ(labels[1].text, "1905");
  EXPECT_GE(labels[1].num("x") - labels[0].num("x"), 28);
  // Each labelled year has exactly one year gridline, so thinning applies to the lines as well as
  // the labels.
  EXPECT_EQ(doc.all("//s:line[@class='journey-year']").size(), labels.size());
}

}  // namespace
}  // namespace orbisk::reports
