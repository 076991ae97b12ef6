// Layout of the packed ephemeris tables. The build generates the two JSON documents, packs
// them into this form and links the bytes into the library, so start-up reads no JSON:
// the engine indexes the packed samples in place.
//
//   PackHeader | PackSeries[seriesCount] | int32 samples ...
//
// Samples are degrees times 10,000 (the documents carry at most four decimals, so the
// packing is exact). All integers are little-endian, offsets count from the header.
#pragma once

#include <cstdint>

namespace orbisk::chart::pack {

inline constexpr char MAGIC[8] = {'O', 'R', 'B', 'E', 'P', 'H', '0', '1'};
inline constexpr double SCALE = 10'000.0;

enum FileIndex : std::uint32_t { PLANET_FILE = 0, MINOR_BODY_FILE = 1 };

struct PackHeader {
  char magic[8];
  std::uint32_t seriesCount;
  std::uint32_t reserved;
};

struct PackSeries {
  char key[16];        // body key, NUL-padded
  std::uint32_t file;  // FileIndex
  std::uint32_t n;
  double stepDays;
  std::uint64_t lonOffset;
  std::uint64_t latOffset;
};

static_assert(sizeof(PackHeader) == 16 && sizeof(PackSeries) == 48, "packed layout");

}  // namespace orbisk::chart::pack
