#include "chart/declinations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/astro.h"
#include "chart/bodies.h"
#include "chart/houses.h"

namespace orbisk::chart {

namespace {
constexpr double RAD = M_PI / 180.0;
}

std::vector<Declination> bodyDeclinations(Instant t) {
  // The true obliquity: the longitudes are apparent, referred to the true equinox of date.
  const double eps = trueObliquity(t);
  std::vector<Declination> out;
  for (const BodyInfo& b : BODIES) {
    double lon = 0, lat = 0;
    if (b.body == astro::Body::Sun) {
      const auto s = astro::SunPosition(t);
      lon = s.elon;
      lat = s.elat;
    } else if (b.body == astro::Body::Moon) {
      const auto m = astro::EclipticGeoMoon(t);
      lon = m.lon;
      lat = m.lat;
    } else {
      const auto e = astro::Ecliptic(astro::GeoVector(b.body, t, true));
      lon = e.elon;
      lat = e.elat;
    }
    const double s =
        std::sin(lat * RAD) * std::cos(eps * RAD) + std::cos(lat * RAD) * std::sin(eps * RAD) * std::sin(lon * RAD);
    const double dec = std::asin(std::clamp(s, -1.0, 1.0)) / RAD;
    out.push_back({b.key, b.glyph, dec, std::fabs(dec) > eps});
  }
  return out;
}

std::vector<DeclinationAspect> declinationAspects(const std::vector<Declination>& decs, double orb) {
  std::vector<DeclinationAspect> out;
  for (std::size_t i = 0; i < decs.size(); ++i) {
    for (std::size_t j = i + 1; j < decs.size(); ++j) {
      const double same = std::fabs(decs[i].dec - decs[j].dec);
      const double mirrored = std::fabs(decs[i].dec + decs[j].dec);
      if (same <= orb)
        out.push_back({decs[i].key, decs[j].key, decs[i].glyph, decs[j].glyph, "parallel", same});
      else if (mirrored <= orb)
        out.push_back({decs[i].key, decs[j].key, decs[i].glyph, decs[j].glyph, "contraparallel", mirrored});
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.orb < b.orb; });
  return out;
}

std::string formatDeclination(double dec) {
  const double a = std::fabs(dec);
  long degrees = static_cast<long>(std::floor(a));
  long minutes = std::lround((a - static_cast<double>(degrees)) * 60);
  if (minutes == 60) {
    ++degrees;
    minutes = 0;
  }
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%ld°%02ld'", dec >= 0 ? "+" : "\u2212", degrees, minutes);
  return buf;
}

}  // namespace orbisk::chart
