#include <gtest/gtest.h>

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
