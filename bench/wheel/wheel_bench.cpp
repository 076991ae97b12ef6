// Speed of the chart drawings beside the chart they draw: computeChart, renderChartWheel
// (single wheel, and a bi-wheel with extras), spreadGlyphs on a crowded ring, and the
// five-year time-map scan (262 samples of the six outer bodies) with and without its plot.
#include <benchmark/benchmark.h>

#include "chart/chart.h"
#include "chart/chart_extras.h"
#include "chart/positions.h"
#include "chart/time_map.h"
#include "presentation/time_map_svg.h"
#include "presentation/wheel.h"

using namespace orbisk::chart;
using namespace orbisk::presentation;

namespace {

constexpr Instant BIRTH = 642'943'800'000;  // 1990-05-17T11:30:00Z
constexpr Instant NOW = 1'797'379'200'000;  // 2026-12-16T00:00:00Z
constexpr Instant FIVE_YEARS = static_cast<Instant>(5 * 365.25 * DAY_MS);

const Chart& natal() {
  static const Chart chart = computeChart(BIRTH, 41.01, 28.97);
  return chart;
}

void BM_ComputeChart(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(computeChart(BIRTH, 41.01, 28.97));
}
BENCHMARK(BM_ComputeChart);

void BM_RenderChartWheel(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(renderChartWheel(natal()));
}
BENCHMARK(BM_RenderChartWheel);

void BM_RenderBiWheelWithExtras(benchmark::State& state) {
  WheelOptions o;
  const auto sky = computePlanets(NOW);
  o.transits.assign(sky.begin(), sky.end());
  o.extras = chartExtras(natal());
  for (auto _ : state) benchmark::DoNotOptimize(renderChartWheel(natal(), o));
}
BENCHMARK(BM_RenderBiWheelWithExtras);

void BM_SpreadTenInFiveDegrees(benchmark::State& state) {
  std::vector<double> packed;
  for (int k = 0; k < 10; ++k) packed.push_back(100 + 0.5 * k);
  for (auto _ : state) benchmark::DoNotOptimize(spreadGlyphs(packed, 5.81));
}
BENCHMARK(BM_SpreadTenInFiveDegrees);

void BM_ScanTimeMapFiveYears(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(scanTimeMap(natal(), NOW, NOW + FIVE_YEARS, 7));
}
BENCHMARK(BM_ScanTimeMapFiveYears)->Unit(benchmark::kMillisecond);

void BM_TimeMapFiveYearsWithPlot(benchmark::State& state) {
  for (auto _ : state) {
    const TimeMap map = scanTimeMap(natal(), NOW, NOW + FIVE_YEARS, 7);
    benchmark::DoNotOptimize(renderTimeMap(map, "en"));
  }
}
BENCHMARK(BM_TimeMapFiveYearsWithPlot)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
