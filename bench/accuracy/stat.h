// The largest and RMS size of a set of differences, and where the largest was seen.
#pragma once

#include <cmath>
#include <string>

#include "chart/zodiac.h"

namespace orbisk::accuracy {

struct Stat {
  double max = 0, sumSq = 0;
  long n = 0;
  std::string worstAt;
  void add(double v, const std::string& where = "") {
    v = std::fabs(v);
    if (v > max || n == 0) {
      max = v;
      worstAt = where;
    }
    sumSq += v * v;
    ++n;
  }
  double rms() const { return n ? std::sqrt(sumSq / n) : 0; }
};

// Signed difference of two longitudes in arcseconds.
inline double arcsec(double a, double b) { return chart::wrap180(a - b) * 3600; }

}  // namespace orbisk::accuracy
