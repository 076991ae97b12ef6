// Upcoming appointments and birthdays, the calendar's day counts, the revenue series,
// the chart scale and the practice health, from a practice built by hand with a fixed now.
#include <gtest/gtest.h>

#include "chart/instant.h"
#include "practice_fixture.h"
#include "workspace/appointments.h"
#include "workspace/birthdays.h"
#include "workspace/practice_figures.h"
#include "workspace/revenue.h"

namespace orbisk::workspace {

namespace testing {
// Reads "YYYY-MM-DD" with an optional " HH:MM" at fixed offsets, as UTC milliseconds; a date alone
// means midnight. For "2026-01-31 23:59", (23*60+59)*60000 = 86,340,000 ms is added to the day's
// start, and the LL literal keeps the product 64-bit.
std::int64_t utcMs(const std::string& when) {
  const auto y = std::stoll(when.substr(0, 4));
  const int m = std::stoi(when.substr(5, 2)), d = std::stoi(when.substr(8, 2));
  const int hh = when.size() > 11 ? std::stoi(when.substr(11, 2)) : 0,
            mm = when.size() > 14 ? std::stoi(when.substr(14, 2)) : 0;
  return chart::daysFromCivil(y, m, d) * DAY_MS + (hh * 60 + mm) * 60'000LL;
}
}  // namespace testing

namespace {

using testing::PracticeBuilder;
using testing::utcMs;

// Each case builds its own practice. A minute before midnight the same date is still today, and at
// midnight it has passed. Thirty days ahead is the last day listed and 31 drops out, also across a
// year end.
TEST(UpcomingAppointments, WindowAndWhenAcrossMidnightAndMonthEnds) {
  struct Case {
    const char* now;
    const char* date;
    const char* status;
    const char* when;  // nullptr: not listed
  };
  const Case cases[] = {
      {"2026-01-31 23:59", "2026-01-31", "scheduled", "today"},
      {"2026-01-31 23:59", "2026-02-01", "confirmed", "tomorrow"},
      {"2026-02-01 00:00", "2026-01-31", "scheduled", nullptr},  // yesterday
      {"2026-12-31 12:00", "2027-01-01", "scheduled", "tomorrow"},
      {"2026-12-31 12:00", "2027-01-30", "scheduled", "soon"},   // exactly 30 days
      {"2026-12-31 12:00", "2027-01-31", "scheduled", nullptr},  // 31 days
      {"2026-03-10 08:00", "2026-03-12", "no_show", nullptr},
  };
  for (const auto& c : cases) {
    PracticeBuilder b;
    const std::string ann = b.client("Ann");
    // A status and a time make this an appointment. Only scheduled and confirmed ones are listed
    // in these cases, so no_show gives an empty list.
    b.session(ann, c.date, 120, "$", std::string(c.status), "09:30");
    b.session(ann, c.date, 90);  // a logged session never counts
    const auto list = upcomingAppointments(b.data, utcMs(c.now));
    if (!c.when) {
      EXPECT_TRUE(list.empty()) << c.now << " " << c.date;
      continue;
    }
    ASSERT_EQ(list.size(), 1u) << c.now << " " << c.date;
    EXPECT_EQ(list[0].when, c.when) << c.now << " " << c.date;
    EXPECT_EQ(list[0].clientName, "Ann");
    EXPECT_EQ(list[0].time, "09:30");
    EXPECT_EQ(list[0].dateStr, c.date);
  }
}

// The two on 2 May sort by clock time, 08:00 before 15:00, whatever their status. The later date
// comes last even though its 10:00 is earlier than 15:00.
TEST(UpcomingAppointments, SoonestFirstThenByTime) {
  PracticeBuilder b;
  const std::string a = b.client("A");
  b.session(a, "2026-05-03", 1, "$", "scheduled", "10:00");
  b.session(a, "2026-05-02", 1, "$", "scheduled", "15:00");
  b.session(a, "2026-05-02", 1, "$", "confirmed", "08:00");
  const auto list = upcomingAppointments(b.data, utcMs("2026-05-01 10:00"));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].time, "08:00");
  EXPECT_EQ(list[1].time, "15:00");
  EXPECT_EQ(list[2].dateStr, "2026-05-03");
}

// Counts hold one entry per day of the month, with day d at index d-1. February 2024 has 29
// entries, and index 28 holds both sessions of the 29th, logged and scheduled alike.
TEST(Calendar, DayCountsAndClockTimes) {
  PracticeBuilder b;
  const std::string a = b.client("A");
  b.session(a, "2024-02-29", 1);
  b.session(a, "2024-02-29", 1, "$", "scheduled", "10:00");
  b.session(a, "2024-03-01", 1);
  const auto feb = sessionCountsByDay(b.data, 2024, 2);
  ASSERT_EQ(feb.size(), 29u);
  EXPECT_EQ(feb[28], 2);
  EXPECT_EQ(sessionCountsByDay(b.data, 2023, 2).size(), 28u);
  EXPECT_EQ(sessionCountsByDay(b.data, 2024, 3)[0], 1);
  // Clock times need two-digit hours below 24 and two-digit minutes below 60, joined by a colon.
  for (const char* ok : {"00:00", "09:30", "23:59"}) EXPECT_TRUE(isClockTime(ok)) << ok;
  for (const char* bad : {"24:00", "9:30", "12:60", "12-30", "", "12:3a"}) EXPECT_FALSE(isClockTime(bad)) << bad;
}

// The house is age % 12 + 1: 35 gives 12, 36 gives 1, 47 gives 12 and 26 gives 3. Days count
// calendar dates, so 20 Feb to 1 Mar 2027 is 9, and the 23:00 start on 20 Dec still gives 16 to 5
// Jan.
TEST(UpcomingBirthdays, LeapDaysYearEndsAgesAndPassiveClients) {
  struct Case {
    const char* now;
    const char* birth;
    const char* status;
    const char* next;  // nullptr: not listed
    int days, age, house;
  };
  const Case cases[] = {
      {"2027-02-20 10:00", "1992-02-29", "active", "2027-03-01", 9, 35, 12},   // common year: 1 March
      {"2028-02-20 10:00", "1992-02-29", "active", "2028-02-29", 9, 36, 1},    // leap year: 29 February
      {"2026-12-20 23:00", "1980-01-05", "active", "2027-01-05", 16, 47, 12},  // across the year end
      {"2026-06-01 00:00", "2000-06-01", "active", "2026-06-01", 0, 26, 3},    // today
      {"2026-06-01 00:00", "2000-07-02", "active", nullptr, 0, 0, 0},          // 31 days
      {"2026-06-01 00:00", "2000-06-02", "passive", nullptr, 0, 0, 0},
      {"2026-06-02 00:00", "2000-06-01", "active", nullptr, 0, 0, 0},  // yesterday: next year
  };
  for (const auto& c : cases) {
    PracticeBuilder b;
    b.client("Bea", c.birth, c.status);
    // The window is 30 days, so a birthday 31 days off is not listed. Neither is one just past,
    // since its next date is a year away.
    const auto list = upcomingBirthdays(b.data, utcMs(c.now), 30, false);
    if (!c.next) {
      EXPECT_TRUE(list.empty()) << c.now << " " << c.birth;
      continue;
    }
    ASSERT_EQ(list.size(), 1u) << c.now << " " << c.birth;
    EXPECT_EQ(list[0].dateStr, c.next) << c.birth;
    EXPECT_EQ(list[0].daysUntil, c.days) << c.birth;
    EXPECT_EQ(list[0].turningAge, c.age) << c.birth;
    EXPECT_EQ(list[0].profectionHouse, c.house) << c.birth;
  }
}

// Only Cleo has coordinates, a time zone and a birth time, so only her entry gets prof. She is
// listed first because 10 March comes before 12 March. Born 1990, she turns 36 in 2026, giving
// house 1.
TEST(UpcomingBirthdays, ProfectionFromTheNatalAscendant) {
  PracticeBuilder b;
  b.client("Cleo", "1990-03-10");
  auto& row = b.data.clients[0].row;
  row["latitude"] = 51.5;
  row["longitude"] = -0.12;
  row["timezone"] = "Europe/London";
  row["birth_time"] = "08:00";
  b.client("Dan", "1990-03-12");  // no place: no profection
  const auto list = upcomingBirthdays(b.data, utcMs("2026-03-01 12:00"));
  ASSERT_EQ(list.size(), 2u);
  ASSERT_TRUE(list[0].prof);
  EXPECT_EQ(list[0].prof->age, 36);
  EXPECT_EQ(list[0].prof->house, 36 % 12 + 1);
  EXPECT_FALSE(list[1].prof);
  EXPECT_FALSE(toJson(list[0])["prof"]["lordGlyph"].get<std::string>().empty());
}

// For 2026, $ is 120 + 80 (the no_show row) + the 400 package = 600, € is 260, and £ is 0 from the
// free package. The $150 package session adds nothing, so February holds only 400, and March's 340
// adds 80 and 260 unconverted.
TEST(Revenue, PerCurrencyNeverConverted) {
  PracticeBuilder b;
  const std::string a = b.client("A");
  b.session(a, "2026-01-10", 120, "$");
  b.session(a, "2026-02-10", 150, "$", std::nullopt, "", true);  // from a package: counted by the package
  b.session(a, "2026-03-05", 260, "€");
  b.session(a, "2025-12-31", 999, "£");                         // last year
  b.session(a, "2026-03-06", 80, "$", std::string("no_show"));  // every row counts
  b.package(a, "2026-02-01", 400, "$");
  b.package(a, "2026-04-01", 0, "£");  // a free package still adds its currency
  EXPECT_EQ(annualRevenueText(b.data, 2026, "$", "en-US"), "$600 + €260 + £0");

  const RevenueSeries s = monthlyRevenueSeries(b.data, 2026, "en");
  EXPECT_EQ(s.currencies, (std::vector<std::string>{"$", "€", "£"}));
  ASSERT_EQ(s.data.size(), 12u);
  EXPECT_EQ(s.data[0].label, "Jan");
  EXPECT_EQ(s.data[1].amounts, (std::vector<double>{400, 0, 0}));
  EXPECT_EQ(s.data[2].amounts, (std::vector<double>{80, 260, 0}));
  EXPECT_DOUBLE_EQ(s.data[2].total, 340);
  EXPECT_EQ(monthlyRevenueSeries(b.data, 2026, "de").data[2].label, "Mär");
  const std::string svg = revenueChartSvg(s, "en-US");
  EXPECT_NE(svg.find(">400<"), std::string::npos);  // grid top
  // A year without any rows gives an empty chart.
  EXPECT_EQ(revenueChartSvg(monthlyRevenueSeries(b.data, 2020, "en"), "en-US"), "");

  PracticeBuilder none;
  none.client("Z");
  // With no rows, the text is the given currency followed by 0.
  EXPECT_EQ(annualRevenueText(none.data, 2026, "€", "en-US"), "€0");
}

// The largest value is rounded up to a round top: 1234 and 1001 go to 2000 and 45 to 50, while
// exact values stay. 0 gives 1, so the top is never zero.
TEST(Revenue, ChartScale) {
  const std::pair<double, double> cases[] = {{1234, 2000}, {999, 1000},  {0, 1},  {1, 1},
                                             {1000, 1000}, {1001, 2000}, {45, 50}};
  for (const auto& [largest, top] : cases) EXPECT_DOUBLE_EQ(chartTop(largest), top) << largest;
}

// For the $5000 target, this month brings 1000 + 250 = 1250, so pct is 25 and remaining 3750. The
// average of the 1000, 100 and 50 fees is 1150 / 3 = 383.33, and 3750 / 383.33 ≈ 9.8 gives 10
// sessions. Above target, pct reaches 125 and remaining stops at 0.
TEST(PracticeHealth, TargetProgressAndDormantClients) {
  struct Case {
    long long target;
    const char* currency;
    double month, pct, remaining, avg;
    long long toGoal;
  };
  // This month (UTC): $1000 from sessions + $250 package; earlier $100 and $50 sessions
  // (pay-as-you-go average 383.33; a fee of 0 is not averaged).
  const Case cases[] = {
      {0, "$", 1250, 0, 0, 383.33, 0},
      {5000, "$", 1250, 25, 3750, 383.33, 10},
      {1000, "$", 1250, 125, 0, 383.33, 0},
      {1000, "€", 0, 0, 1000, 0, 0},  // target in € with every session in $
  };
  for (const auto& c : cases) {
    PracticeBuilder b;
    const std::string a = b.client("Active now");
    const std::string old = b.client("Old friend");
    const std::string booked = b.client("Booked");
    b.client("Never seen");
    b.session(a, "2026-06-03", 1000, "$");
    b.package(a, "2026-06-01", 250, "$");
    b.session(old, "2026-02-10", 100, "$");  // 121 days before now: dormant
    b.session(booked, "2026-01-01", 50, "$");
    b.session(booked, "2026-06-20", 0, "$", std::string("scheduled"));  // appointment ahead: not dormant
    const PracticeHealth h = practiceHealth(b.data, c.target, c.currency, utcMs("2026-06-11 00:00"));
    EXPECT_DOUBLE_EQ(h.monthRevenue, c.month) << c.target << c.currency;
    EXPECT_DOUBLE_EQ(h.pct, c.pct) << c.target;
    EXPECT_DOUBLE_EQ(h.remaining, c.remaining) << c.target;
    EXPECT_DOUBLE_EQ(h.avgSessionValue, c.avg) << c.target << c.currency;
    EXPECT_EQ(h.sessionsToGoal, c.toGoal) << c.target;
    // Only Old friend is dormant. Booked has a session ahead, and Never seen, with no sessions at
    // all, is not counted.
    EXPECT_EQ(h.dormantCount, 1);
    EXPECT_EQ(h.dormantNames, std::vector<std::string>{"Old friend"});
    // Its own average in $; in € it has none, so the overall € average (0).
    EXPECT_DOUBLE_EQ(h.dormantAtRisk, std::string(c.currency) == "$" ? 100 : 0);
  }
  // Figures with the system's digit grouping; large targets and cents round as ordered.
  PracticeBuilder big;
  // One billion against three billion gives pct 33.33, kept to two decimals. de-DE groups digits
  // with dots and uses a decimal comma.
  big.session(big.client("Big"), "2026-06-02", 1'000'000'000, "€");
  const PracticeHealth bh = practiceHealth(big.data, 3'000'000'000, "€", utcMs("2026-06-11 00:00"));
  const Json text = toJson(bh, "de-DE")["text"];
  EXPECT_EQ(text["target"], "3.000.000.000");
  EXPECT_EQ(text["monthRevenue"], "1.000.000.000");
  EXPECT_EQ(text["pct"], "33,33");
  EXPECT_EQ(toJson(bh, "en-US")["text"]["remaining"], "2,000,000,000");

  // 120 days exactly is not yet dormant.
  PracticeBuilder b;
  // 10 Feb is 121 days before 11 June and dormant, while 11 Feb is 120 and not, so dormancy needs
  // more than 120 days.
  b.session(b.client("Edge"), "2026-02-11", 100);
  EXPECT_EQ(practiceHealth(b.data, 0, "$", utcMs("2026-06-11 00:00")).dormantCount, 0);
}

}  // namespace
}  // namespace orbisk::workspace
