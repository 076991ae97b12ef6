#include "chart/bodies.h"

#include <cmath>

#include "chart/zodiac.h"

namespace orbisk::chart {

BodyPosition makeBodyPosition(std::string key, std::string glyph, double longitude, bool retro) {
  BodyPosition p;
  p.key = std::move(key);
  p.glyph = std::move(glyph);
  p.longitude = normalize360(longitude);
  p.sign = signOf(p.longitude);
  p.degInSign = std::fmod(p.longitude, 30.0);
  p.retro = retro;
  return p;
}

}  // namespace orbisk::chart
