// The birth-date range the forms accept: every date inside it charts in any time zone,
// and a date the forms refuse really cannot be charted.
#include <gtest/gtest.h>

#include "chart/birth_dates.h"
#include "chart/chart.h"
#include "chart/chart_error.h"
#include "chart/timezone.h"
#include "chart/transit_scan.h"

namespace orbisk::chart {
namespace {

TEST(BirthDates, BothEndsChartInTheFarthestZones) {
  EXPECT_EQ(firstBirthDate(), "0001-01-01");
  EXPECT_EQ(lastBirthDate(), "2999-12-31");
  // UTC+14 moves the first date a day earlier, UTC-12 the last one a day later.
  for (const auto& [date, time, zone] : {std::tuple{firstBirthDate(), "00:00", "Pacific/Kiritimati"},
                                         std::tuple{lastBirthDate(), "23:59", "Etc/GMT+12"}}) {
    const auto birth = localToUtc(date, time, zone);
    ASSERT_TRUE(birth) << date;
    EXPECT_NO_THROW(natalLongitudes(*birth)) << date;
    EXPECT_NO_THROW(computeChart(*birth, 51.5, -0.1)) << date;
  }
  // The date that once stopped the outreach scan for every client.
  EXPECT_THROW(natalLongitudes(*localToUtc("9999-12-31", "12:00", "")), ChartError);
}

TEST(BirthDates, OnlyYearMonthDayInsideTheRange) {
  for (const char* date : {"0001-01-01", "1990-05-17", "2999-12-31", "2000-02-29"})
    EXPECT_TRUE(isChartableBirthDate(date)) << date;
  // A day its month does not have is refused here, before any statement could carry it.
  for (const char* date :
       {"0000-12-31", "3000-01-01", "9999-12-31",  "1990-13-01",    "1990-00-10",     "1990-01-32",      "1990-01-00",
        "1990-5-17",  "19900517",   " 1990-05-17", "1990-05-17 BC", "infinity",       "epoch",           "+1990-05-17",
        "1990/05/17", "",           "1990-02-31",  "1900-02-29",    "1990-05-17 +14", "1990-05-17T00:00"})
    EXPECT_FALSE(isChartableBirthDate(date)) << date;
}

}  // namespace
}  // namespace orbisk::chart
