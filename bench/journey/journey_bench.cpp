// Speed of the client journey for a long history: 500 sessions from 1947 on, 40 outreach
// transits and a birth in 1946, so 81 solar returns (1947 to next year) with their
// profections; buildJourney alone, and with the strip it draws.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "reports/journey.h"

using namespace orbisk::reports;

namespace {

constexpr orbisk::chart::Instant NOW = 1'797'379'200'000;  // 2026-12-16T00:00:00Z

std::string date(int year, int month, int day) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return buf;
}

const JourneyInput& longHistory() {
  static const JourneyInput input = [] {
    JourneyInput in;
    // Newest first, as the card holds them: spread over 1947..2026.
    for (int i = 499; i >= 0; --i)
      in.sessions.push_back({date(1947 + i * 80 / 500, 1 + i % 12, 1 + i % 28), "Session " + std::to_string(i),
                             std::to_string(100 + i % 50), "$"});
    for (int i = 0; i < 40; ++i) in.transits.push_back({date(2026 + i / 12, 1 + i % 12, 15), "Saturn square Sun"});
    in.birth = {"1946-07-04", "06:30", "America/New_York", 40.71, -74.01, std::nullopt};
    return in;
  }();
  return input;
}

void BM_BuildJourney(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(buildJourney(longHistory(), NOW, "en"));
  const JourneyData data = buildJourney(longHistory(), NOW, "en");
  state.counters["events"] = static_cast<double>(data.events.size());
  state.counters["returns"] = data.counts[2];
}
BENCHMARK(BM_BuildJourney)->Unit(benchmark::kMillisecond);

void BM_BuildJourneyAndDraw(benchmark::State& state) {
  for (auto _ : state) {
    const JourneyData data = buildJourney(longHistory(), NOW, "en");
    benchmark::DoNotOptimize(renderJourneyTimeline(data, "en"));
  }
}
BENCHMARK(BM_BuildJourneyAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
