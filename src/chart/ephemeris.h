// The two embedded daily ephemeris tables (planets; minor bodies) and their interpolation.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/instant.h"

namespace orbisk::chart {

// 1900-01-01T00:00:00Z, the time of sample 0 of every series.
inline constexpr Instant EPHEMERIS_EPOCH_MS = -2'208'988'800'000;

// One body's samples. Values are held as degrees times 10,000 (exact for the tables'
// four decimals), so the embedded tables are used in place without a load step.
struct EphemerisSeries {
  double stepDays = 1;
  std::int64_t n = 0;
  std::span<const std::int32_t> lon;
  std::span<const std::int32_t> lat;

  double lonAt(std::int64_t i) const { return lon[static_cast<std::size_t>(i)] / 10'000.0; }
  double latAt(std::int64_t i) const { return lat[static_cast<std::size_t>(i)] / 10'000.0; }
};

struct EphemerisFile {
  std::vector<std::pair<std::string, EphemerisSeries>> bodies;
  const EphemerisSeries* find(std::string_view key) const;
};

struct EphemerisTables {
  EphemerisFile planets;
  EphemerisFile minorBodies;
};

struct LonLat {
  double lon;
  double lat;
};

// Uniform Catmull-Rom cubic between p1 (f = 0) and p2 (f = 1).
double catmullRom(double p0, double p1, double p2, double p3, double f);
// a shifted by whole turns into [ref - 180, ref + 180].
double unwrapNear(double a, double ref);
// Position at an instant, or none outside the series' first and last sample.
std::optional<LonLat> interpolateEphemeris(const EphemerisSeries& series, Instant t);
// True between the first two or the last two samples, off the samples themselves: there
// the cubic's outer neighbour lies beyond the series and the end sample stands in for it,
// which bends the curve by up to several arcminutes.
bool betweenEndSamples(const EphemerisSeries& series, Instant t);

// The embedded tables, indexed once on first use and then shared read-only.
const EphemerisTables& ephemerisTables();
const EphemerisFile& planetEphemeris();
const EphemerisFile& minorBodyEphemeris();

// Indexes a packed table image; throws std::runtime_error when the image is malformed.
EphemerisTables indexEphemerisPack(const unsigned char* data, std::size_t size);
// The embedded packed image (for measurements).
std::span<const unsigned char> embeddedEphemerisPack();

}  // namespace orbisk::chart
