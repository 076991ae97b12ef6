/*
 * Tests CivilDate and its free functions: month lengths under the Gregorian leap rule, strict
 * parsing of exactly ten characters, parsing the date a longer text starts with, and conversion to
 * and from days since 1970-01-01. Out-of-range days roll into the next or previous month in
 * daysFromCivil. One test walks every day from 1900 through 2299 and checks that the day count,
 * the text and parse all agree. Ordering and zero-padded text are checked last.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/civil_date.h"

namespace orbisk::base {
namespace {

// Years -4 and -1 show the leap rule extends before year 1; months 0 and 13 give 0 days rather
// than failing.
TEST(CivilDate, LeapYearsAndMonthLengths) {
  struct Case {
    int year, month, days;
  } cases[] = {
      {2023, 2, 28},  {2024, 2, 29},  {1900, 2, 28}, {2000, 2, 29}, {2100, 2, 28}, {1600, 2, 29},
      {2023, 1, 31},  {2023, 4, 30},  {2023, 6, 30}, {2023, 7, 31}, {2023, 8, 31}, {2023, 9, 30},
      {2023, 11, 30}, {2023, 12, 31}, {-4, 2, 29},   {-1, 2, 28},   {2023, 0, 0},  {2023, 13, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(daysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

// Only digits in the YYYY-MM-DD layout with a real day are accepted; signs, spaces, full-width
// digits, other separators and any extra character are refused.
TEST(CivilDate, ReadsOnlyRealDatesOfExactlyTenCharacters) {
  struct Case {
    std::string text;
    std::optional<CivilDate> date;
  } cases[] = {
      {"2024-02-29", CivilDate{2024, 2, 29}},
      {"2000-02-29", CivilDate{2000, 2, 29}},
      {"0001-01-01", CivilDate{1, 1, 1}},
      {"9999-12-31", CivilDate{9999, 12, 31}},
      {"1970-01-01", CivilDate{1970, 1, 1}},
      {"2023-02-29", std::nullopt},  // a common year
      {"1900-02-29", std::nullopt},  // a century that is not a leap year
      {"2023-04-31", std::nullopt},
      {"2023-12-32", std::nullopt},
      {"2023-13-01", std::nullopt},
      {"2023-00-10", std::nullopt},
      {"2023-01-00", std::nullopt},
      {"0000-01-01", std::nullopt},  // the database knows no year 0
      {"", std::nullopt},
      {"2023-01-0", std::nullopt},
      {"2023-01-011", std::nullopt},
      {"2023-01-01T00:00", std::nullopt},
      {"2023-1-01x", std::nullopt},
      {"2023/01/01", std::nullopt},
      {"2023-01- 1", std::nullopt},
      {" 202-01-01", std::nullopt},
      {"+202-01-01", std::nullopt},
      {"-202-01-01", std::nullopt},
      {"2o23-01-01", std::nullopt},
      {"２０２３-01-01", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CivilDate::parse(c.text), c.date) << "'" << c.text << "'";
}

// parseStart ignores what follows the first ten characters, but it still checks the date itself
// and still needs all ten.
TEST(CivilDate, ReadsTheDateALongerTextStartsWith) {
  struct Case {
    std::string text;
    std::optional<CivilDate> date;
  } cases[] = {
      {"2024-02-29", CivilDate{2024, 2, 29}},
      {"2024-02-29T23:59:59.999Z", CivilDate{2024, 2, 29}},
      {"2024-02-29 10:00:00+00", CivilDate{2024, 2, 29}},
      {"2023-02-29T00:00:00Z", std::nullopt},
      {"2024-02-2", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CivilDate::parseStart(c.text), c.date) << "'" << c.text << "'";
}

// The views below end inside the text, so parse must stop at the view's length rather than read
// the trailing '1'.
TEST(CivilDate, NeverReadsBeyondTheGivenText) {
  // A valid date followed by more characters the view does not include.
  const std::string whole = "2024-02-291";
  EXPECT_EQ(CivilDate::parse(std::string_view(whole).substr(0, 10)), (CivilDate{2024, 2, 29}));
  EXPECT_EQ(CivilDate::parse(std::string_view(whole).substr(0, 9)), std::nullopt);
  EXPECT_EQ(CivilDate::parseStart(std::string_view(whole).substr(0, 9)), std::nullopt);
}

// Worked value: 1970 through 1999 is 30 times 365 plus 7 leap days, which is 10957 days to
// 2000-01-01; adding 31 for January and 28 more reaches 11016 for 2000-02-29.
TEST(CivilDate, DaysSinceTheEpoch) {
  struct Case {
    CivilDate date;
    std::int64_t days;
  } cases[] = {
      {{1970, 1, 1}, 0},      {{1969, 12, 31}, -1},     {{1970, 3, 1}, 59},   {{2000, 2, 29}, 11016},
      {{2000, 3, 1}, 11017},  {{2024, 12, 31}, 20088},  {{1, 1, 1}, -719162}, {{9999, 12, 31}, 2932896},
      {{1900, 3, 1}, -25508}, {{1600, 2, 29}, -135081},
  };
  // Each case is checked in both directions, so the two conversions are inverses on these dates.
  for (const auto& c : cases) {
    EXPECT_EQ(c.date.daysSinceEpoch(), c.days) << c.date.text();
    EXPECT_EQ(CivilDate::fromDaysSinceEpoch(c.days), c.date) << c.days;
  }
}

TEST(CivilDate, DaysOutsideTheMonthRollOver) {
  // Day 0 is the last day of the previous month, 29 in 2024 and 28 in 2023; day 32 of January is
  // February 1.
  EXPECT_EQ(daysFromCivil(2024, 3, 0), daysFromCivil(2024, 2, 29));
  EXPECT_EQ(daysFromCivil(2023, 3, 0), daysFromCivil(2023, 2, 28));
  EXPECT_EQ(daysFromCivil(2023, 1, 32), daysFromCivil(2023, 2, 1));
}

TEST(CivilDate, EveryDayOfFourCenturiesRoundTripsThroughDaysAndText) {
  // 1900-2299 holds each kind of year: common, leap, and centuries with and without a leap day.
  const std::int64_t first = CivilDate{1900, 1, 1}.daysSinceEpoch();
  // days is the expected count, raised once per step of the walk.
  std::int64_t days = first;
  for (CivilDate d{1900, 1, 1}; d.year < 2300; ++days) {
    ASSERT_EQ(d.daysSinceEpoch(), days) << d.text();
    ASSERT_EQ(CivilDate::fromDaysSinceEpoch(days), d) << days;
    ASSERT_EQ(CivilDate::parse(d.text()), d) << d.text();
    // The next day comes only from daysInMonth, so the walk does not lean on the conversion code
    // it checks.
    if (d.day < daysInMonth(d.year, d.month)) {
      ++d.day;
    } else if (d.month < 12) {
      d = {d.year, d.month + 1, 1};
    } else {
      d = {d.year + 1, 1, 1};
    }
  }
  // From 1900 through 2299 there are 100 years divisible by 4, and 1900, 2100 and 2200 are
  // centuries that are not leap years, which leaves 97 leap days.
  EXPECT_EQ(days - first, 400 * 365 + 97);
}

TEST(CivilDate, OrdersAsTheCalendarDoes) {
  EXPECT_LT((CivilDate{2023, 12, 31}), (CivilDate{2024, 1, 1}));
  EXPECT_LT((CivilDate{2024, 1, 31}), (CivilDate{2024, 2, 1}));
  // The year is zero-padded to four digits.
  EXPECT_EQ((CivilDate{812, 3, 4}).text(), "0812-03-04");
}

}  // namespace
}  // namespace orbisk::base
