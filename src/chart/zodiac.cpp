#include "chart/zodiac.h"

#include <cmath>

namespace orbisk::chart {

double normalize360(double x) {
  // ((x mod 360) + 360) mod 360, without the rounding of adding 360 to a value already in
  // range (a stored table sample must come back bit for bit).
  double r = std::fmod(x, 360.0);
  if (r < 0) r += 360.0;
  return r >= 360.0 ? 0.0 : r;
}

double wrap180(double x) {
  const double r = std::fmod(std::fmod(x + 180.0, 360.0) + 360.0, 360.0) - 180.0;
  return r == -180.0 ? 180.0 : r;
}

int signOf(double lon) {
  if (!std::isfinite(lon)) return 0;
  const int s = static_cast<int>(std::floor(normalize360(lon) / 30.0));
  return s > 11 ? 11 : s;
}

}  // namespace orbisk::chart
