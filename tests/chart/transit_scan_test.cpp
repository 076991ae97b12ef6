// The transit scanner: names, crossings, the 12-day rule, and the shortcut root search
// against the plain halvings and against the true crossing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <regex>
#include <set>

#include "chart/positions.h"
#include "chart/returns.h"
#include "chart/timezone.h"
#include "chart/transit_scan.h"
#include "chart/zodiac.h"

namespace orbisk::chart {
namespace {

using astro::Body;

Instant at(const char* date, const char* time) { return *localToUtc(date, time, ""); }

std::int64_t dayNumber(const std::string& date) { return *localToUtc(date, "00:00", "") / DAY_MS; }

std::vector<FoundTransit> named(const std::vector<FoundTransit>& all, const std::string& name) {
  std::vector<FoundTransit> out;
  for (const auto& t : all)
    if (t.transit_name == name) out.push_back(t);
  return out;
}

TEST(TransitScan, ProducesExactlyTheFortyNineAlertNames) {
  const std::vector<std::string> names = allTransitAlertNames();
  EXPECT_EQ(names.size(), 49u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 49u);
  EXPECT_EQ(names[0], "Solar Return");
  EXPECT_EQ(names[1], "Mars Return");
  EXPECT_EQ(names[2], "Transit Mars ☌ Natal Sun");
  EXPECT_EQ(names[3], "Jupiter Return");
  const std::set<std::string> all(names.begin(), names.end());
  for (const char* expected :
       {"Saturn Return", "Transit Jupiter ⚹ Natal Moon", "Transit Saturn ☍ Natal Sun", "Transit Pluto □ Natal Sun",
        "Transit Neptune △ Natal Moon", "Transit Uranus ☌ Natal Sun"})
    EXPECT_TRUE(all.count(expected)) << expected;
  // Sextiles only for Jupiter and Saturn; no Moon, Mars, Jupiter or Saturn "Transit ... ☌"
  // to themselves (those are returns).
  for (const char* absent : {"Transit Uranus ⚹ Natal Sun", "Transit Jupiter ☌ Natal Jupiter", "Moon Return",
                             "Transit Mars ☌ Natal Moon", "Sun Return"})
    EXPECT_FALSE(all.count(absent)) << absent;
  const std::regex form(
      "Solar Return|(Mars|Jupiter|Saturn) Return|Transit (Mars|Jupiter|Saturn|Uranus|Neptune|Pluto) "
      "(☌|⚹|□|△|☍) Natal (Sun|Moon)");
  for (const auto& n : names) EXPECT_TRUE(std::regex_match(n, form)) << n;
}

TEST(TransitScan, LabelsReturnsAndTransits) {
  EXPECT_EQ(label(Body::Sun, Body::Sun, 0, "☌"), "Solar Return");
  EXPECT_EQ(label(Body::Saturn, Body::Saturn, 0, "☌"), "Saturn Return");
  EXPECT_EQ(label(Body::Mars, Body::Sun, 0, "☌"), "Transit Mars ☌ Natal Sun");
  EXPECT_EQ(label(Body::Jupiter, Body::Moon, 60, "⚹"), "Transit Jupiter ⚹ Natal Moon");
}

TEST(TransitScan, TableHoldsDailyLongitudesOfTheSevenTransitingBodies) {
  const Instant start = at("2026-01-01", "07:30");
  const TransitTable table = buildTransitTable(start, 3);
  ASSERT_EQ(table.lon.size(), 7u);
  for (Body b : TRANSIT_BODIES) {
    ASSERT_EQ(table.lon.at(b).size(), 4u);
    EXPECT_EQ(table.lon.at(b)[2], tropicalLongitude(b, start + 2 * DAY_MS));
  }
  EXPECT_FALSE(table.lon.count(Body::Moon));
}

// A birthday in the window gives one Solar Return, within a day of the birthday.
TEST(TransitScan, SolarReturnInsideTheWindowFoundOnceNearTheBirthday) {
  const Instant birth = at("1985-05-17", "14:20");
  const Instant now = at("2026-03-01", "10:00");
  const TransitTable table = buildTransitTable(now - 30 * DAY_MS, 210);
  const auto returns = named(findClientAspects(natalLongitudes(birth), table), "Solar Return");
  ASSERT_EQ(returns.size(), 1u);
  EXPECT_LE(std::llabs(dayNumber(returns[0].target_date) - dayNumber("2026-05-17")), 1);
  // A window that ends before the birthday has none.
  const TransitTable early = buildTransitTable(at("2025-06-01", "00:00"), 300);
  EXPECT_TRUE(named(findClientAspects(natalLongitudes(birth), early), "Solar Return").empty());
}

TEST(TransitScan, TransitExactAtTheFirstSampleIsFoundOnce) {
  const Instant start = at("2026-02-10", "09:15");
  const TransitTable table = buildTransitTable(start, 30);
  // Natal Sun exactly where the transiting Sun is at day 0: the first interval starts on 0.
  const auto atStart = named(findClientAspects({{Body::Sun, table.lon.at(Body::Sun)[0]}}, table), "Solar Return");
  ASSERT_EQ(atStart.size(), 1u);
  EXPECT_EQ(atStart[0].target_date, "2026-02-10");
  // Exactly on a later sample: both neighbouring intervals see it, the 12-day rule keeps one.
  const auto atFifth = named(findClientAspects({{Body::Sun, table.lon.at(Body::Sun)[5]}}, table), "Solar Return");
  ASSERT_EQ(atFifth.size(), 1u);
  EXPECT_EQ(atFifth[0].target_date, "2026-02-15");
}

// Index of the first day on which the body's daily motion changes direction.
int stationIndex(const std::vector<double>& lon) {
  for (std::size_t k = 1; k + 1 < lon.size(); ++k)
    if ((wrap180(lon[k] - lon[k - 1]) > 0) != (wrap180(lon[k + 1] - lon[k]) > 0)) return static_cast<int>(k);
  return -1;
}

TEST(TransitScan, StationNearANatalPointKeepsAlertsThirteenDaysApart) {
  // Saturn turns retrograde in July 2025 near 2 Aries and direct in late November near
  // 25 Pisces: a natal Sun at 0.5 Aries is crossed three times between May 2025 and March 2026.
  const TransitTable table = buildTransitTable(at("2025-04-01", "00:00"), 400);
  const auto hits = named(findClientAspects({{Body::Sun, 0.5}}, table), "Transit Saturn ☌ Natal Sun");
  ASSERT_EQ(hits.size(), 3u);
  for (std::size_t i = 1; i < hits.size(); ++i)
    EXPECT_GT(dayNumber(hits[i].target_date) - dayNumber(hits[i - 1].target_date), 12);

  // A point a hair short of Jupiter's station: crossed going in and coming back a few days
  // apart. The first crossing stays, the second is inside 12 days and dropped.
  const std::vector<double>& jupiter = table.lon.at(Body::Jupiter);
  const int k = stationIndex(jupiter);
  ASSERT_GT(k, 0);
  const double towards = wrap180(jupiter[k] - jupiter[k - 1]) > 0 ? 1 : -1;
  const double point = normalize360(jupiter[k] - towards * 0.01);
  const auto near = named(findClientAspects({{Body::Jupiter, point}}, table), "Jupiter Return");
  ASSERT_EQ(near.size(), 1u);
  EXPECT_LE(std::llabs(dayNumber(near[0].target_date) - dayNumber(dateText(table.start + k * DAY_MS))), 12);
}

// Nearest whole days (since 1970-01-01) of the library's crossings of a point by the body
// within the table, found without the scan.
std::vector<std::int64_t> crossingDays(Body body, double point, const TransitTable& table) {
  const std::vector<double>& lon = table.lon.at(body);
  std::vector<std::int64_t> days;
  for (int l = 0; l < table.days; ++l) {
    if ((wrap180(lon[l] - point) > 0) == (wrap180(lon[l + 1] - point) > 0)) continue;
    const Instant lo = table.start + l * DAY_MS;
    const Instant exact = exactCrossing(body, point, lo, lo + DAY_MS);
    days.push_back(static_cast<std::int64_t>(std::floor(static_cast<double>(exact) / DAY_MS + 0.5)));
  }
  return days;
}

// Jupiter turns retrograde near 115.15 degrees in November 2025 and crosses a point just
// short of that twice, the closer to the station the fewer days apart. The second alert
// comes only when the two nearest days are more than 12 apart.
TEST(TransitScan, TwelveDayRuleAtItsEdge) {
  const TransitTable table = buildTransitTable(at("2025-04-01", "00:00"), 400);
  struct Case {
    double point;
    std::int64_t gap;
    std::size_t alerts;
  } cases[] = {{115.1019, 11, 1}, {115.0924, 12, 1}, {115.0819, 13, 2}};
  for (const auto& c : cases) {
    const auto days = crossingDays(Body::Jupiter, c.point, table);
    ASSERT_EQ(days.size(), 2u) << c.point;
    ASSERT_EQ(days[1] - days[0], c.gap) << c.point;
    const auto hits = named(findClientAspects({{Body::Jupiter, c.point}}, table), "Jupiter Return");
    EXPECT_EQ(hits.size(), c.alerts) << "crossings " << c.gap << " days apart";
  }
}

// The scan as written out step by step, with the 24 halvings for every crossing: what
// findClientAspects must reproduce.
std::vector<FoundTransit> literalScan(const NatalLongitudes& natal, const TransitTable& table) {
  std::vector<FoundTransit> found;
  std::map<std::string, std::vector<std::int64_t>> days;
  for (const ScanConfigRow& row : scanConfig()) {
    const auto& lon = table.lon.at(row.transit);
    for (Body n : row.natal) {
      if (!natal.count(n)) continue;
      for (const ScanAspect& asp : SCAN_ASPECTS) {
        if (std::find(row.angles.begin(), row.angles.end(), asp.deg) == row.angles.end()) continue;
        std::vector<double> offsets = {static_cast<double>(asp.deg)};
        if (asp.deg != 0 && asp.deg != 180) offsets.push_back(360 - asp.deg);
        for (double theta : offsets) {
          for (int l = 0; l < table.days; ++l) {
            const double c = wrap180(lon[l] - natal.at(n) - theta);
            const double p = wrap180(lon[l + 1] - natal.at(n) - theta);
            if ((c > 0) - (c < 0) == (p > 0) - (p < 0) || std::fabs(c) >= 40 || std::fabs(p) >= 40) continue;
            const Instant t0 = table.start + l * DAY_MS;
            const double exact = bisect(row.transit, natal.at(n), theta, t0, t0 + DAY_MS);
            const std::string name = label(row.transit, n, asp.deg, asp.sym);
            const auto day = static_cast<std::int64_t>(std::floor(exact / DAY_MS + 0.5));
            auto& seen = days[name];
            if (std::any_of(seen.begin(), seen.end(), [&](std::int64_t d) { return std::llabs(d - day) <= 12; }))
              continue;
            seen.push_back(day);
            found.push_back({name, dateText(static_cast<Instant>(exact))});
          }
        }
      }
    }
  }
  return found;
}

// Over a year for 50 generated clients: the scan's results equal those of the literal
// scan; the shortcut root search equals the halvings to the bit; and every date is that of
// the true crossing (the first whole millisecond past it, by a search over milliseconds).
TEST(TransitScan, FastScanEqualsTheLiteralScanAndTheTrueCrossings) {
  std::mt19937_64 rng(5);
  std::uniform_int_distribution<Instant> births(at("1940-01-01", "00:00"), at("2010-12-31", "00:00"));
  const Instant start = at("2026-01-01", "06:45");
  const TransitTable table = buildTransitTable(start, 365);
  int crossings = 0, found = 0;
  for (int client = 0; client < 50; ++client) {
    const NatalLongitudes natal = natalLongitudes(births(rng));
    const auto fast = findClientAspects(natal, table);
    ASSERT_EQ(fast, literalScan(natal, table)) << "client " << client;
    found += static_cast<int>(fast.size());

    for (const ScanConfigRow& row : scanConfig()) {
      const auto& lon = table.lon.at(row.transit);
      for (Body n : row.natal) {
        for (int angle : row.angles) {
          std::vector<double> offsets = {static_cast<double>(angle)};
          if (angle != 0 && angle != 180) offsets.push_back(360 - angle);
          for (double theta : offsets) {
            for (int l = 0; l < table.days; ++l) {
              const double c = wrap180(lon[l] - natal.at(n) - theta);
              const double p = wrap180(lon[l + 1] - natal.at(n) - theta);
              if ((c > 0) == (p > 0) || std::fabs(c) >= 40 || std::fabs(p) >= 40) continue;
              const Instant lo = start + l * DAY_MS;
              const double shortcut = bisectFromSamples(row.transit, natal.at(n), theta, lo, lo + DAY_MS, c, p);
              const double halvings = bisect(row.transit, natal.at(n), theta, lo, lo + DAY_MS);
              ASSERT_EQ(shortcut, halvings) << astro::bodyName(row.transit) << " " << angle << " client " << client;
              const Instant b = exactCrossing(row.transit, natal.at(n) + theta, lo, lo + DAY_MS);
              EXPECT_EQ(dateText(static_cast<Instant>(halvings)), dateText(b));
              EXPECT_LT(std::fabs(halvings - static_cast<double>(b)), 6.0);
              ++crossings;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(crossings, 250);
  EXPECT_GT(found, 200);
}

}  // namespace
}  // namespace orbisk::chart
