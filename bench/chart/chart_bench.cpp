// Speed of the chart engine, and of the Swiss Ephemeris computing the same chart natively.
//
// The native chart is what an astrologer's program does for one chart: the ten bodies with
// speeds through swe_calc_ut and Placidus cusps through swe_houses. Both run over the same
// instants and places, in random order and in time order. After the Google Benchmark cases
// a side-by-side round (best of five alternating passes) prints charts per second of each
// and their ratio.
#include <benchmark/benchmark.h>
#include <swephexp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "chart/astro.h"
#include "chart/chart.h"
#include "chart/ephemeris.h"
#include "chart/positions.h"

using namespace orbisk::chart;

namespace {

struct Place {
  Instant t;
  double lat, lon;
};

// 2048 charts between 1900 and 2100 at latitudes within +-60 degrees.
std::vector<Place> makePlaces(bool timeOrder) {
  // The seed is fixed, so both calls draw the same 2048 charts; the sorted list differs only in
  // order, and the two orders time identical work.
  std::mt19937_64 rng(20260101);
  // The distribution includes its upper bound, so the -1 keeps every instant strictly before that
  // end value.
  std::uniform_int_distribution<Instant> when(EPHEMERIS_EPOCH_MS, 4'102'444'800'000 - 1);
  std::uniform_real_distribution<double> lat(-60, 60), lon(-180, 180);
  std::vector<Place> places(2048);
  for (auto& p : places) p = {when(rng), lat(rng), lon(rng)};
  if (timeOrder) std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.t < b.t; });
  return places;
}

const std::vector<Place>& places(bool timeOrder) {
  // Both lists are built once, on the first call, and shared by every case and by sideBySide.
  static const std::vector<Place> random = makePlaces(false), sorted = makePlaces(true);
  return timeOrder ? sorted : random;
}

void nativeChart(const Place& p, double* out) {
  double x[6];
  char err[AS_MAXCH];
  const double jd = julianDayUt(p.t);
  // SE_SUN to SE_PLUTO fill out[0] to out[9]. Speeds are requested, as in the native chart the
  // header describes.
  for (int body = SE_SUN; body <= SE_PLUTO; ++body) {
    swe_calc_ut(jd, body, SEFLG_SWIEPH | SEFLG_SPEED, x, err);
    out[body] = x[0];
  }
  double cusps[13], ascmc[10];
  // swe_houses fills its cusps from index 1, so cusps[1] is the first cusp, stored in out[10].
  swe_houses(jd, p.lat, p.lon, 'P', cusps, ascmc);
  out[10] = cusps[1];
}

void ensureNativeOpen() {
  // The static's initializer sets the library path on the first call only; later calls do nothing.
  static bool open = [] {
    swe_set_ephe_path(std::string(astro::ephemerisPath()).c_str());
    return true;
  }();
  (void)open;
}

void BM_ComputeChartPlacidus(benchmark::State& state) {
  const auto& list = places(state.range(0) != 0);
  std::size_t k = 0;
  for (auto _ : state) {
    // k cycles through the 2048 places. range(0) selects random order (0) or time order (1).
    const Place& p = list[k++ % list.size()];
    benchmark::DoNotOptimize(computeChart(p.t, p.lat, p.lon, "placidus"));
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(state.range(0) ? "time order" : "random order");
}
BENCHMARK(BM_ComputeChartPlacidus)->Arg(0)->Arg(1);

// The same chart with every retrograde flag from two library evaluations.
void BM_ComputePlanetsAlwaysLibraryRetro(benchmark::State& state) {
  const auto& list = places(state.range(0) != 0);
  std::size_t k = 0;
  for (auto _ : state) {
    const Place& p = list[k++ % list.size()];
    benchmark::DoNotOptimize(computePlanets(p.t, RetroProbe::AlwaysLibrary));
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(state.range(0) ? "time order" : "random order");
}
BENCHMARK(BM_ComputePlanetsAlwaysLibraryRetro)->Arg(0)->Arg(1);

void BM_NativeSwissEphemerisChart(benchmark::State& state) {
  ensureNativeOpen();
  const auto& list = places(state.range(0) != 0);
  std::size_t k = 0;
  double out[11];
  for (auto _ : state) {
    nativeChart(list[k++ % list.size()], out);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(state.range(0) ? "time order" : "random order");
}
BENCHMARK(BM_NativeSwissEphemerisChart)->Arg(0)->Arg(1);

void BM_LibraryEvaluation(benchmark::State& state) {
  const auto& list = places(false);
  std::size_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(tropicalLongitude(astro::Body::Mars, list[k++ % list.size()].t));
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("tropicalLongitude(Mars), random order");
}
BENCHMARK(BM_LibraryEvaluation);

void BM_InterpolateEphemeris(benchmark::State& state) {
  const auto& list = places(false);
  const EphemerisSeries& mercury = *planetEphemeris().find("Mercury");
  std::size_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(interpolateEphemeris(mercury, list[k++ % list.size()].t));
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("Mercury, random order");
}
BENCHMARK(BM_InterpolateEphemeris);

void BM_LoadEphemerisPacked(benchmark::State& state) {
  // The image is fetched once, outside the loop, so only the indexing is timed.
  const auto image = embeddedEphemerisPack();
  for (auto _ : state) benchmark::DoNotOptimize(indexEphemerisPack(image.data(), image.size()));
  state.SetLabel("embedded packed tables, both files");
}
BENCHMARK(BM_LoadEphemerisPacked);

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What reading the two JSON documents at start-up would cost: parse and copy every series.
void BM_LoadEphemerisJson(benchmark::State& state) {
  const std::string dir = ORBISK_EPHEMERIS_JSON_DIR;
  const std::string planets = slurp(dir + "/planets.json"), minor = slurp(dir + "/minor-bodies.json");
  // slurp yields an empty string when a file cannot be read, which turns this case into a reported
  // skip rather than a timing of nothing.
  if (planets.empty() || minor.empty()) {
    state.SkipWithError("the generated JSON documents are missing");
    return;
  }
  for (auto _ : state) {
    std::size_t values = 0;
    for (const std::string* text : {&planets, &minor}) {
      const auto doc = nlohmann::json::parse(*text);
      for (const auto& [key, s] : doc["bodies"].items()) {
        const auto lon = s["lon"].get<std::vector<double>>();
        const auto lat = s["lat"].get<std::vector<double>>();
        values += lon.size() + lat.size();
      }
    }
    benchmark::DoNotOptimize(values);
  }
  // Shifting right by 20 converts bytes to whole MiB, rounding down.
  state.SetLabel("nlohmann::json, both files (" + std::to_string((planets.size() + minor.size()) >> 20) + " MiB)");
}
BENCHMARK(BM_LoadEphemerisJson)->Unit(benchmark::kMillisecond)->Iterations(3);

// computeChart's work for Placidus with RetroProbe::AlwaysLibrary.
double strictChart(const Place& p) {
  const Angles angles = computeAngles(p.t, p.lat, p.lon);
  const auto planets = computePlanets(p.t, RetroProbe::AlwaysLibrary);
  const auto cusps = placidusCusps(angles, p.lat);
  // Adding one planet's longitude to the first cusp keeps both results in use. An empty Placidus
  // result adds 0.
  return planets[4].longitude + (cusps ? (*cusps)[1] : 0);
}

// Best of five alternating passes over all places, charts per second.
void sideBySide() {
  ensureNativeOpen();
  std::printf("\nSide by side, same instants and places, best of 5 alternating passes:\n");
  for (bool timeOrder : {false, true}) {
    const auto& list = places(timeOrder);
    double bestOurs = 1e30, bestNative = 1e30, bestStrict = 1e30;
    double sink = 0;
    // Each round times the native chart, computeChart and strictChart back to back, so a slow
    // phase of the machine affects all three. The fastest of the five rounds is kept for each.
    for (int round = 0; round < 5; ++round) {
      auto t0 = std::chrono::steady_clock::now();
      double out[11];
      for (const auto& p : list) {
        nativeChart(p, out);
        sink += out[10];
      }
      auto t1 = std::chrono::steady_clock::now();
      for (const auto& p : list) sink += computeChart(p.t, p.lat, p.lon, "placidus").cusps[1];
      auto t2 = std::chrono::steady_clock::now();
      for (const auto& p : list) sink += strictChart(p);
      auto t3 = std::chrono::steady_clock::now();
      bestNative = std::min(bestNative, std::chrono::duration<double>(t1 - t0).count());
      bestOurs = std::min(bestOurs, std::chrono::duration<double>(t2 - t1).count());
      bestStrict = std::min(bestStrict, std::chrono::duration<double>(t3 - t2).count());
    }
    // A ratio above 1 means the engine's pass took less time than the native chart's.
    const double n = static_cast<double>(list.size());
    std::printf(
        "  %-12s computeChart %7.0f charts/s | native Swiss Ephemeris %7.0f charts/s | ratio %.2f"
        " | with every retrograde flag from the library %7.0f charts/s, ratio %.2f\n",
        timeOrder ? "time order" : "random order", n / bestOurs, n / bestNative, bestNative / bestOurs, n / bestStrict,
        bestNative / bestStrict);
    benchmark::DoNotOptimize(sink);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Runs after the Google Benchmark cases and regardless of any benchmark filter on the command
  // line.
  sideBySide();
  return 0;
}
