#include <gtest/gtest.h>

#include "chart/birth_time.h"
#include "chart/timezone.h"

namespace orbisk::chart {
namespace {

Instant utc(const char* date, const char* time) { return *localToUtc(date, time, ""); }

TEST(TimeZones, OffsetsWhereAstrologersGetBurned) {
  struct Case {
    const char* zone;
    const char* date;
    const char* time;
    double minutes;
  } cases[] = {
      {"Europe/Istanbul", "1990-05-17", "11:30", 180},
      // Occupied Norway began summer time on 11 August 1940, Germany on 1 April.
      {"Europe/Oslo", "1940-06-01", "12:00", 60},
      {"Europe/Berlin", "1940-06-01", "12:00", 120},
      // Berlin's double summer time of 1945 was not Oslo's.
      {"Europe/Oslo", "1945-06-01", "12:00", 120},
      {"Europe/Berlin", "1945-06-01", "12:00", 180},
      // Daylight time keeps going after 2037.
      {"America/New_York", "2040-07-01", "12:00", -240},
      {"America/New_York", "2040-01-15", "12:00", -300},
      {"Australia/Sydney", "2045-01-15", "12:00", 660},
      {"Asia/Kolkata", "1990-01-01", "00:00", 330},
      {"America/New_York", "1880-01-01", "12:00", -(4 * 60 + 56 + 2 / 60.0)},  // local mean time
      {"UTC", "2000-01-01", "00:00", 0},
      // Unknown or unsafe names count as UTC.
      {"Mars/Olympus_Mons", "2000-01-01", "00:00", 0},
      {"", "2000-07-01", "00:00", 0},
      {"../../../etc/localtime", "2000-07-01", "00:00", 0},
      {"/usr/share/zoneinfo/Europe/Paris", "2000-07-01", "00:00", 0},
      {"Europe/../Europe/Paris", "2000-07-01", "00:00", 0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(tzOffsetMinutes(utc(c.date, c.time), c.zone), c.minutes, 1e-9) << c.zone << " " << c.date;
  }
  // Wall-clock fields are whole seconds, so the instant's milliseconds show in the offset.
  EXPECT_NEAR(tzOffsetMinutes(utc("2000-07-01", "00:00") + 500, "Europe/Paris"), 120 - 500 / 60'000.0, 1e-12);
}

TEST(TimeZones, LocalToUtc) {
  struct Case {
    const char *date, *time, *zone, *expected;
  } cases[] = {
      {"1990-05-17", "14:30:00", "Europe/Istanbul", "1990-05-17T11:30:00.000Z"},
      {"1990-05-17", "14:30", "", "1990-05-17T14:30:00.000Z"},
      {"1990-05-17", "", "Europe/Istanbul", "1990-05-17T09:00:00.000Z"},  // no time: 12:00 local
      {"1990-05-17T00:00:00.000Z", "14:30", "", "1990-05-17T14:30:00.000Z"},
      {"1990-05-17", "14:30:59", "", "1990-05-17T14:30:00.000Z"},  // seconds ignored
      {"1990-00-00", "xx:yy", "", "1990-01-01T00:00:00.000Z"},     // zero or not a number
      {"1990-02-29", "10:00", "", "1990-03-01T10:00:00.000Z"},     // rolls over
      {"1990-05", "10:00", "", "1990-05-01T10:00:00.000Z"},
      {"1990-05-17", "14:30", "No/Such_Zone", "1990-05-17T14:30:00.000Z"},
      {"1940-06-01", "12:00", "Europe/Oslo", "1940-06-01T11:00:00.000Z"},
      {"2040-07-01", "12:00", "America/New_York", "2040-07-01T16:00:00.000Z"},
      // Spring-forward gap: 02:30 does not exist; the two passes land on 01:30 EST.
      {"2021-03-14", "02:30", "America/New_York", "2021-03-14T06:30:00.000Z"},
      // Repeated autumn hour: the two passes reach the first (daylight) 01:30.
      {"2021-11-07", "01:30", "America/New_York", "2021-11-07T05:30:00.000Z"},
      {"2021-10-31", "02:30", "Europe/Berlin", "2021-10-31T01:30:00.000Z"},  // here the second (standard) one
  };
  for (const auto& c : cases) {
    const auto t = localToUtc(c.date, c.time, c.zone);
    ASSERT_TRUE(t) << c.date;
    EXPECT_EQ(isoUtc(*t), c.expected) << c.date << " " << c.time << " " << c.zone;
  }
}

TEST(TimeZones, UnreadableDatesGiveNoInstant) {
  for (const char* date : {"", "garbage", "abc-05-17", "T12:00"}) {
    EXPECT_FALSE(localToUtc(date, "12:00", "Europe/Istanbul")) << date;
  }
}

// A local birth time read in its zone: the kind, every instant it may mean with its offset,
// and the instant the default rule picks. Each candidate, once picked, is the instant used.
TEST(TimeZones, ClockChangesReadAloud) {
  struct Case {
    const char *date, *time, *zone;
    LocalTimeKind kind;
    std::vector<std::pair<const char*, const char*>> candidates;  // instant, offset; earlier first
    const char* chosen;
  } cases[] = {
      // The clocks jumped from 02:00 to 03:00: 02:30 never showed.
      {"2021-03-28",
       "02:30",
       "Europe/Berlin",
       LocalTimeKind::skipped,
       {{"2021-03-28T00:30:00.000Z", "+02:00"}, {"2021-03-28T01:30:00.000Z", "+01:00"}},
       "2021-03-28T01:30:00.000Z"},
      // The clocks went back from 03:00 to 02:00: 02:30 showed twice.
      {"2021-10-31",
       "02:30",
       "Europe/Berlin",
       LocalTimeKind::repeated,
       {{"2021-10-31T00:30:00.000Z", "+02:00"}, {"2021-10-31T01:30:00.000Z", "+01:00"}},
       "2021-10-31T01:30:00.000Z"},
      // The southern autumn and spring: Sydney leaves summer time in April, starts it in October.
      {"2021-04-04",
       "02:30",
       "Australia/Sydney",
       LocalTimeKind::repeated,
       {{"2021-04-03T15:30:00.000Z", "+11:00"}, {"2021-04-03T16:30:00.000Z", "+10:00"}},
       "2021-04-03T16:30:00.000Z"},
      {"2021-10-03",
       "02:30",
       "Australia/Sydney",
       LocalTimeKind::skipped,
       {{"2021-10-02T15:30:00.000Z", "+11:00"}, {"2021-10-02T16:30:00.000Z", "+10:00"}},
       "2021-10-02T16:30:00.000Z"},
      // An ordinary time, and local mean time before Istanbul took a standard zone in 1910.
      {"1990-05-17",
       "14:30",
       "Europe/Istanbul",
       LocalTimeKind::regular,
       {{"1990-05-17T11:30:00.000Z", "+03:00"}},
       "1990-05-17T11:30:00.000Z"},
      {"1905-05-17",
       "12:00",
       "Europe/Istanbul",
       LocalTimeKind::regular,
       {{"1905-05-17T10:03:04.000Z", "+01:56:56"}},
       "1905-05-17T10:03:04.000Z"},
      // No zone: the time is UTC.
      {"2021-03-28",
       "02:30",
       "",
       LocalTimeKind::regular,
       {{"2021-03-28T02:30:00.000Z", "+00:00"}},
       "2021-03-28T02:30:00.000Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.date + " " + c.time);
    const auto r = readLocalTime(c.date, c.time, c.zone);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, c.kind);
    ASSERT_EQ(r->candidates.size(), c.candidates.size());
    for (std::size_t k = 0; k < c.candidates.size(); ++k) {
      EXPECT_EQ(isoUtc(r->candidates[k].utc), c.candidates[k].first);
      EXPECT_EQ(offsetText(r->candidates[k].offsetSeconds), c.candidates[k].second);
      const BirthTime picked{c.date, c.time, c.zone, r->candidates[k].offsetSeconds};
      EXPECT_EQ(isoUtc(*birthUtc(picked)), c.candidates[k].first);
      // A pick is kept only where there was something to pick.
      EXPECT_EQ(keptOffset(c.date, c.time, c.zone, picked.offsetSeconds).has_value(), c.candidates.size() == 2);
    }
    EXPECT_EQ(isoUtc(r->chosen.utc), c.chosen);
    // Nobody picked: the default rule, as before.
    EXPECT_EQ(isoUtc(*birthUtc({c.date, c.time, c.zone, std::nullopt})), c.chosen);
    EXPECT_EQ(*birthUtc({c.date, c.time, c.zone, std::nullopt}), *localToUtc(c.date, c.time, c.zone));
  }
  // An offset that is neither reading of the time is not kept.
  EXPECT_FALSE(keptOffset("2021-10-31", "02:30", "Europe/Berlin", 3 * 3600));
}

TEST(TimeZones, OffsetTexts) {
  for (const auto& [text, seconds] : std::vector<std::pair<const char*, int>>{
           {"+00:00", 0}, {"+05:30", 19800}, {"-03:00", -10800}, {"+01:56:56", 7016}, {"-09:30", -34200}}) {
    EXPECT_EQ(offsetText(seconds), text);
    EXPECT_EQ(parseOffset(text), seconds) << text;
  }
  for (const char* bad : {"", "+1:00", "01:00", "+01:60", "+19:00", "+01-00", "+0a:00", "+01:00:", "+01:00:60"})
    EXPECT_FALSE(parseOffset(bad)) << bad;
}

TEST(TimeZones, KnownZones) {
  EXPECT_TRUE(isKnownTimeZone("Europe/Oslo"));
  EXPECT_TRUE(isKnownTimeZone("America/Argentina/Buenos_Aires"));
  EXPECT_FALSE(isKnownTimeZone("Europe/Osl"));
  EXPECT_FALSE(isKnownTimeZone("../zoneinfo/UTC"));
  EXPECT_FALSE(isKnownTimeZone("localtime"));
  EXPECT_FALSE(isKnownTimeZone(""));
}

TEST(TimeZones, TextsOfStoredValues) {
  const Instant t = utc("1990-05-17", "14:30");
  EXPECT_EQ(dateText(t), "1990-05-17");
  EXPECT_EQ(timeText(t), "14:30");
}

}  // namespace
}  // namespace orbisk::chart
