// Speed of the money views for a large practice: 10,000 clients (every one with a birth
// place, so each birthday of the coming 30 days computes its profection) and 100,000
// sessions over three years in three currencies, 2,000 packages and 300 appointments in
// the coming month. Measured: the dashboard's figures and lists together (annual revenue
// text, upcoming appointments and birthdays), the revenue modal (series, chart, health),
// and one receipt PDF with two tax rates.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "chart/instant.h"
#include "workspace/appointments.h"
#include "workspace/birthdays.h"
#include "workspace/practice_figures.h"
#include "workspace/receipts.h"
#include "workspace/revenue.h"

using namespace orbisk::workspace;

namespace {

constexpr std::int64_t NOW = 1'797'379'200'000;  // 2026-12-16T00:00:00Z

std::string uuid(std::uint64_t n) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "00000000-0000-4000-8000-%012llu", static_cast<unsigned long long>(n));
  return buf;
}
std::string day(std::int64_t days) {
  // Civil date from days since 1970 (Howard Hinnant's algorithm).
  const std::int64_t z = days + 719468, era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(yoe + era * 400 + (m <= 2)), m, d);
  return buf;
}

const PracticeData& bigPractice() {
  static const PracticeData data = [] {
    PracticeData p;
    const char* currencies[] = {"$", "€", "£"};
    const std::int64_t today = NOW / DAY_MS;
    for (int i = 0; i < 10'000; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Client %05d", i);
      ClientEntry c = clientEntryOf({{"id", uuid(i + 1)},
                                     {"name", name},
                                     {"status", i % 7 == 0 ? "passive" : "active"},
                                     {"birth_date", day(-3650 - i * 3)},
                                     {"birth_time", "08:30"},
                                     {"latitude", 41.0 + (i % 20)},
                                     {"longitude", 29.0 - (i % 40)},
                                     {"timezone", "Europe/Istanbul"}});
      p.clientAt[c.id] = p.clients.size();
      p.clients.push_back(std::move(c));
    }
    for (int i = 0; i < 100'000; ++i) {
      SessionFacts s;
      s.clientId = *rowIdOf(uuid(i % 10'000 + 1));
      const bool appointment = i < 300;
      s.sessionDate = appointment ? day(today + i % 30) : day(today - 1 - (i * 7) % 1095);
      s.fee = 80 + i % 90;
      s.currency = currencies[i % 3];
      s.fromPackage = i % 11 == 0;
      if (appointment) {
        s.apptStatus = i % 2 ? "scheduled" : "confirmed";
        s.sessionTime = "10:00";
      }
      p.sessions[*rowIdOf(uuid(1'000'000 + i))] = s;
    }
    for (int i = 0; i < 2'000; ++i) {
      PackageFacts k;
      k.clientId = *rowIdOf(uuid(i * 5 % 10'000 + 1));
      k.purchasedAt = day(today - (i * 13) % 700);
      k.price = 300 + i % 200;
      k.currency = currencies[i % 3];
      p.packages[*rowIdOf(uuid(2'000'000 + i))] = k;
    }
    return p;
  }();
  return data;
}

void BM_DashboardMoneyAndUpcoming(benchmark::State& state) {
  const PracticeData& p = bigPractice();
  std::size_t appointments = 0, birthdays = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(annualRevenueText(p, 2026, "$", "en-US"));
    appointments = upcomingAppointments(p, NOW).size();
    birthdays = upcomingBirthdays(p, NOW).size();
  }
  state.counters["appointments"] = static_cast<double>(appointments);
  state.counters["birthdays"] = static_cast<double>(birthdays);
}
BENCHMARK(BM_DashboardMoneyAndUpcoming)->Unit(benchmark::kMillisecond);

// The same on a new day each time: every birthday's profection is computed, as on the
// first ask of a day (the lists are kept afterwards until the data or the day changes).
void BM_DashboardFirstAskOfADay(benchmark::State& state) {
  const PracticeData& p = bigPractice();
  std::int64_t now = NOW + 400 * DAY_MS;  // days no other benchmark has asked for
  for (auto _ : state) {
    benchmark::DoNotOptimize(annualRevenueText(p, 2027, "$", "en-US"));
    benchmark::DoNotOptimize(upcomingAppointments(p, now));
    benchmark::DoNotOptimize(upcomingBirthdays(p, now));
    now += DAY_MS;
  }
}
BENCHMARK(BM_DashboardFirstAskOfADay)->Unit(benchmark::kMillisecond);

// The three parts of the dashboard figure apart.
void BM_AnnualRevenueText(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(annualRevenueText(bigPractice(), 2026, "$", "en-US"));
}
BENCHMARK(BM_AnnualRevenueText)->Unit(benchmark::kMillisecond);
void BM_UpcomingAppointments(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(upcomingAppointments(bigPractice(), NOW));
}
BENCHMARK(BM_UpcomingAppointments)->Unit(benchmark::kMillisecond);
void BM_UpcomingBirthdays(benchmark::State& state) {
  const bool withProfection = state.range(0) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(upcomingBirthdays(bigPractice(), NOW, 30, withProfection));
}
BENCHMARK(BM_UpcomingBirthdays)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RevenueModal(benchmark::State& state) {
  const PracticeData& p = bigPractice();
  for (auto _ : state) {
    const RevenueSeries series = monthlyRevenueSeries(p, 2026, "en");
    benchmark::DoNotOptimize(revenueChartSvg(series, "en-US"));
    benchmark::DoNotOptimize(practiceHealth(p, 5000, "$", NOW));
  }
}
BENCHMARK(BM_RevenueModal)->Unit(benchmark::kMillisecond);

void BM_ReceiptPdf(benchmark::State& state) {
  ReceiptInput in;
  in.businessName = "Stella Astrology";
  in.businessAddress = "1 Main Street\nSpringfield";
  in.clientName = "Jane Smith";
  in.number = "R-20261216-3f2a";
  in.dateStr = "16 December 2026";
  in.lineItems = {{"Natal reading", 120}};
  in.taxConfig = {{"enabled", true},
                  {"mode", "exclusive"},
                  {"taxNumber", "TX-42"},
                  {"components", {{{"label", "GST"}, {"rate", 5}}, {{"label", "QST"}, {"rate", 9.975}}}}};
  std::size_t bytes = 0;
  for (auto _ : state) bytes = buildReceipt(in).pdf.size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ReceiptPdf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
