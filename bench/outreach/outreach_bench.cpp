// Speed of the outreach pipeline for a large practice: 10,000 clients (four in five
// active), 100,000 sessions over three years (one in four with a planned focus, one in
// ten drawn from a package), 5,000 packages, and four alert rows per active client (the
// order of what the scan lists: returns and transits over the coming months and the
// past 30 days). buildOpportunities and groupOpportunities together, as the panel asks.
#include <benchmark/benchmark.h>

#include "outreach/calendar_days.h"
#include "outreach/opportunities.h"

using namespace orbisk::outreach;

namespace {

constexpr Instant NOW = 1'797'422'400'000;  // 2026-12-16T12:00:00Z
const char* const TITLES[] = {"Saturn Return",
                              "Solar Return",
                              "Transit Jupiter □ Natal Moon",
                              "Transit Pluto ☌ Natal Sun",
                              "Mars Return",
                              "Transit Uranus ☍ Natal Venus",
                              "Nodal Return",
                              "Jupiter Return"};

// A distinct id per kind and number (the pipeline only compares them).
std::string uuidOf(const char* kind, int i) { return std::string(kind) + "-" + std::to_string(i) + "-4000-8000"; }

const PipelineInput& largePractice(int clients, int sessions) {
  static PipelineInput in = [&] {
    PipelineInput p;
    for (int i = 0; i < clients; ++i)
      p.clients.push_back({uuidOf("c", i), "Client " + std::to_string(i), i % 5 == 0 ? "passive" : "active",
                           i % 3 == 0 ? "" : "c" + std::to_string(i) + "@example.com", "+1 555 " + std::to_string(i)});
    // Newest first: day offsets grow along the list.
    for (int i = 0; i < sessions; ++i) {
      const int daysAgo = i * 1100 / sessions;
      p.sessions.push_back({uuidOf("s", i), uuidOf("c", (i * 7919) % clients), utcDate(NOW - daysAgo * DAY_MS),
                            static_cast<double>(80 + i % 120), i % 10 == 0, i % 4 == 0 ? "€" : "$",
                            i % 4 == 1 ? "Follow the Saturn square and revisit the career question" : ""});
    }
    for (int i = 0; i < clients / 2; ++i) p.packages.push_back({uuidOf("c", (i * 31) % clients), 450, "$"});
    int alert = 0;
    for (int i = 0; i < clients; ++i) {
      if (i % 5 == 0) continue;
      for (int k = 0; k < 4; ++k, ++alert)
        p.alerts.push_back({uuidOf("a", alert), uuidOf("c", i), TITLES[(i + k) % 8],
                            utcDate(NOW + ((alert * 37) % 210 - 30) * DAY_MS), k == 3 ? "contacted" : "pending", ""});
    }
    p.dismissed = {{"dormant-" + uuidOf("c", 1), "2026-11-01"}};
    return p;
  }();
  return in;
}

void BM_BuildAndGroup(benchmark::State& state) {
  const PipelineInput& in = largePractice(10'000, 100'000);
  std::size_t rows = 0, groups = 0;
  for (auto _ : state) {
    auto ops = buildOpportunities(in, NOW);
    rows = ops.size();
    const auto grouped = groupOpportunities(std::move(ops));
    groups = grouped.size();
    benchmark::DoNotOptimize(grouped.data());
  }
  state.counters["alerts"] = static_cast<double>(in.alerts.size());
  state.counters["opportunities"] = static_cast<double>(rows);
  state.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(BM_BuildAndGroup)->Unit(benchmark::kMillisecond);

// The two steps apart, to see where the time goes.
void BM_BuildOnly(benchmark::State& state) {
  const PipelineInput& in = largePractice(10'000, 100'000);
  for (auto _ : state) benchmark::DoNotOptimize(buildOpportunities(in, NOW).size());
}
BENCHMARK(BM_BuildOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
