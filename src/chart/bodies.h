// The ten chart bodies and the record of one body's position.
#pragma once

#include <array>
#include <string>

#include "chart/astro.h"

namespace orbisk::chart {

struct BodyInfo {
  const char* key;
  const char* glyph;
  astro::Body body;
};

// Fixed order; every geocentric planet list of the engine has exactly these entries.
inline constexpr std::array<BodyInfo, 10> BODIES = {{
    {"Sun", "☉", astro::Body::Sun},
    {"Moon", "☽", astro::Body::Moon},
    {"Mercury", "☿", astro::Body::Mercury},
    {"Venus", "♀", astro::Body::Venus},
    {"Mars", "♂", astro::Body::Mars},
    {"Jupiter", "♃", astro::Body::Jupiter},
    {"Saturn", "♄", astro::Body::Saturn},
    {"Uranus", "♅", astro::Body::Uranus},
    {"Neptune", "♆", astro::Body::Neptune},
    {"Pluto", "♇", astro::Body::Pluto},
}};

struct BodyPosition {
  std::string key;
  std::string glyph;
  double longitude = 0;  // [0, 360)
  int sign = 0;          // 0 = Aries ... 11 = Pisces
  double degInSign = 0;  // [0, 30)
  bool retro = false;
};

// A position record for any longitude (reduced into [0, 360) first).
BodyPosition makeBodyPosition(std::string key, std::string glyph, double longitude, bool retro = false);

}  // namespace orbisk::chart
