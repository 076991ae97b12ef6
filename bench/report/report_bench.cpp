// Speed of the chart report: the page drawing alone, and the whole PDF (drawing, fonts,
// the PDF file) for a natal chart with its transit ring, in Latin and in Japanese script.
#include <benchmark/benchmark.h>

#include "chart/chart.h"
#include "chart/positions.h"
#include "reports/chart_report.h"

using namespace orbisk;

namespace {

constexpr chart::Instant BIRTH = 642'943'800'000;  // 1990-05-17T11:30:00Z
constexpr chart::Instant NOW = 1'797'379'200'000;  // 2026-12-16T00:00:00Z

reports::ChartReportInput input(const std::string& title, const std::string& positions) {
  reports::ChartReportInput in;
  in.chart = chart::computeChart(BIRTH, 41.01, 28.97);
  const auto sky = chart::computePlanets(NOW);
  in.transits.emplace(sky.begin(), sky.end());
  in.title = title;
  in.subtitle = "17 May 1990 · 14:30:00 · Istanbul";
  in.houseSystemValue = "Placidus (default)";
  in.astrologerName = "Ada Lovelace";
  in.labels.positions = positions;
  return in;
}

void BM_ReportDrawing(benchmark::State& state) {
  const auto in = input("Zeynep Kaya · Transit Chart (2026-12-16)", "Planet Positions");
  for (auto _ : state) benchmark::DoNotOptimize(reports::renderChartReportPages(in, "2026-12-16"));
}
BENCHMARK(BM_ReportDrawing)->Unit(benchmark::kMillisecond);

void BM_ReportPdf(benchmark::State& state) {
  const auto in = input("Zeynep Kaya · Transit Chart (2026-12-16)", "Planet Positions");
  for (auto _ : state) benchmark::DoNotOptimize(reports::renderChartReport(in, "2026-12-16"));
}
BENCHMARK(BM_ReportPdf)->Unit(benchmark::kMillisecond);

void BM_ReportPdfJapanese(benchmark::State& state) {
  const auto in = input("山田 花子 · ネイタル", "天体の位置");
  for (auto _ : state) benchmark::DoNotOptimize(reports::renderChartReport(in, "2026-12-16"));
}
BENCHMARK(BM_ReportPdfJapanese)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
