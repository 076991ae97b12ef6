/*
 * Indexes the packed ephemeris image linked into the library and interpolates body positions from
 * it. indexEphemerisPack checks the header and each series entry against the image size, then
 * builds spans that point straight into the image bytes, so the series stay valid only as long as
 * the image does. ephemerisTables does this once for the embedded image. interpolateEphemeris
 * turns an instant into a fractional sample index and fits a Catmull-Rom cubic through the four
 * surrounding samples, unwrapping longitudes around the middle one so that a crossing of 0 degrees
 * does not swing the curve.
 */
#include "chart/ephemeris.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "chart/ephemeris_pack.h"
#include "chart/zodiac.h"

// Provided by the generated assembler file that includes the packed tables.
extern "C" const unsigned char orbisk_ephemeris_pack[];
// The image size is the distance between this symbol and the start symbol.
extern "C" const unsigned char orbisk_ephemeris_pack_end[];

namespace orbisk::chart {

// Linear scan by name. When keys repeat, the first entry wins; an absent key gives null.
const EphemerisSeries* EphemerisFile::find(std::string_view key) const {
  for (const auto& [name, series] : bodies) {
    if (name == key) return &series;
  }
  return nullptr;
}

double catmullRom(double p0, double p1, double p2, double p3, double f) {
  return 0.5 *
         (2 * p1 + (p2 - p0) * f + (2 * p0 - 5 * p1 + 4 * p2 - p3) * f * f + (3 * p1 - p0 - 3 * p2 + p3) * f * f * f);
}

// Example: a = 359, ref = 1 gives a - ref = 358, so one turn is taken off and the result is -1.
double unwrapNear(double a, double ref) {
  // Far-off inputs are first brought within a turn, so the loops below stay short.
  if (std::fabs(a - ref) > 720) a = ref + std::fmod(a - ref, 360.0);
  while (a - ref > 180) a -= 360;
  while (a - ref < -180) a += 360;
  return a;
}

std::optional<LonLat> interpolateEphemeris(const EphemerisSeries& s, Instant t) {
  if (s.n <= 0) return std::nullopt;
  // x is the position in samples. With stepDays 1, an instant one and a half days after the epoch
  // gives x = 1.5, so i = 1, f = 0.5, and samples 0 to 3 are used.
  const double x =
      (static_cast<double>(t) - static_cast<double>(EPHEMERIS_EPOCH_MS)) / (s.stepDays * static_cast<double>(DAY_MS));
  // The negated test also rejects NaN. x equal to n - 1 is allowed: it gives i = n - 1 and f = 0,
  // with the later neighbours clamped.
  if (!(x >= 0) || x > static_cast<double>(s.n - 1)) return std::nullopt;
  const auto i = static_cast<std::int64_t>(std::floor(x));
  const double f = x - static_cast<double>(i);
  // At either end the missing neighbour is replaced by the end sample, which is the case
  // betweenEndSamples reports.
  const auto at = [&](std::int64_t k) { return std::clamp<std::int64_t>(k, 0, s.n - 1); };
  const double p1 = s.lonAt(i);
  // Neighbours are unwrapped against p1: p1 = 0.5 with p0 = 359.5 becomes p0 = -0.5. normalize360
  // folds the cubic's result back into one turn.
  const double p0 = unwrapNear(s.lonAt(at(i - 1)), p1);
  const double p2 = unwrapNear(s.lonAt(at(i + 1)), p1);
  const double p3 = unwrapNear(s.lonAt(at(i + 2)), p1);
  LonLat r{};
  r.lon = normalize360(catmullRom(p0, p1, p2, p3, f));
  // Latitude never wraps, so its samples go into the cubic as they are.
  r.lat = catmullRom(s.latAt(at(i - 1)), s.latAt(i), s.latAt(at(i + 1)), s.latAt(at(i + 2)), f);
  return r;
}

bool betweenEndSamples(const EphemerisSeries& s, Instant t) {
  const double x =
      (static_cast<double>(t) - static_cast<double>(EPHEMERIS_EPOCH_MS)) / (s.stepDays * static_cast<double>(DAY_MS));
  const double last = static_cast<double>(s.n - 1);
  // Uses the same x as interpolateEphemeris. x exactly 0, 1, last - 1 or last falls on a sample
  // and is excluded.
  return (x > 0 && x < 1) || (x > last - 1 && x < last);
}

EphemerisTables indexEphemerisPack(const unsigned char* data, std::size_t size) {
  using namespace pack;
  const auto fail = [](const char* what) { throw std::runtime_error(std::string("ephemeris tables: ") + what); };
  if (size < sizeof(PackHeader)) fail("image too short");
  PackHeader header;
  std::memcpy(&header, data, sizeof header);
  if (std::memcmp(header.magic, MAGIC, sizeof MAGIC) != 0) fail("bad magic");
  // The product is taken in 64 bits, so a huge seriesCount cannot overflow and slip past the size
  // check.
  if (sizeof(PackHeader) + std::uint64_t{header.seriesCount} * sizeof(PackSeries) > size) fail("truncated index");
  EphemerisTables tables;
  for (std::uint32_t k = 0; k < header.seriesCount; ++k) {
    PackSeries entry;
    std::memcpy(&entry, data + sizeof(PackHeader) + k * sizeof(PackSeries), sizeof entry);
    const std::uint64_t bytes = std::uint64_t{entry.n} * sizeof(std::int32_t);
    // Offsets must be int32-aligned and both sample runs must end inside the image. stepDays must
    // be positive, and the negated test also rejects NaN, because interpolation divides by it.
    if (entry.lonOffset % alignof(std::int32_t) != 0 || entry.latOffset % alignof(std::int32_t) != 0 ||
        entry.lonOffset + bytes > size || entry.latOffset + bytes > size || !(entry.stepDays > 0)) {
      fail("series out of bounds");
    }
    EphemerisSeries series;
    series.stepDays = entry.stepDays;
    series.n = entry.n;
    series.lon = {reinterpret_cast<const std::int32_t*>(data + entry.lonOffset), entry.n};
    series.lat = {reinterpret_cast<const std::int32_t*>(data + entry.latOffset), entry.n};
    // strnlen stops at 16 bytes, so a key that fills the whole field without a NUL is still read
    // correctly.
    std::string key(entry.key, strnlen(entry.key, sizeof entry.key));
    // Any file value other than MINOR_BODY_FILE goes to the planet table.
    auto& file = entry.file == MINOR_BODY_FILE ? tables.minorBodies : tables.planets;
    file.bodies.emplace_back(std::move(key), series);
  }
  return tables;
}

std::span<const unsigned char> embeddedEphemerisPack() {
  return {orbisk_ephemeris_pack, static_cast<std::size_t>(orbisk_ephemeris_pack_end - orbisk_ephemeris_pack)};
}

const EphemerisTables& ephemerisTables() {
  // A function-local static is initialised once, even across threads. If indexing throws, the
  // exception propagates and the next call tries again.
  static const EphemerisTables tables = [] {
    const auto image = embeddedEphemerisPack();
    return indexEphemerisPack(image.data(), image.size());
  }();
  return tables;
}

const EphemerisFile& planetEphemeris() { return ephemerisTables().planets; }
const EphemerisFile& minorBodyEphemeris() { return ephemerisTables().minorBodies; }

}  // namespace orbisk::chart
