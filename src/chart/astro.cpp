/*
 * Gives the chart engine positions from the Swiss Ephemeris, keyed by the Body enum. calc is the
 * one path to swe_calc_ut. It sets this thread's file path first, asks for the file ephemeris,
 * turns a failure into ChartError, and warns once if the files were not used. Planets map to
 * library ids. Star1..Star8 are per-thread slots filled by DefineStar and placed by starVector,
 * which computes its own aberration and precession and takes only obliquity and nutation from the
 * library. Public calls differ in origin (geocentric, heliocentric) and in the flags they pass.
 */
#include "chart/astro.h"

#include <swephexp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "chart/chart_error.h"
#include "chart/zodiac.h"

#ifndef ORBISK_SWE_EPHE_DIR
#define ORBISK_SWE_EPHE_DIR ""
#endif

namespace orbisk::chart::astro {

namespace {

constexpr double kRadPerDeg = M_PI / 180.0;
constexpr double kRadPerArcsec = kRadPerDeg / 3600.0;
// Astronomical units in one light-year; it turns DefineStar's distance into AU.
constexpr double AU_PER_LIGHT_YEAR = 63'241.077084266;
// The speed of light in AU per day; dividing a velocity by it gives a fraction of light speed.
constexpr double LIGHT_AU_PER_DAY = 173.144632674240;

// Indexed by Body's underlying value, so the order must stay that of the enum.
constexpr std::array<std::string_view, 19> NAMES = {"Sun",    "Moon",   "Mercury", "Venus", "Earth", "Mars",  "Jupiter",
                                                    "Saturn", "Uranus", "Neptune", "Pluto", "Star1", "Star2", "Star3",
                                                    "Star4",  "Star5",  "Star6",   "Star7", "Star8"};

struct StarSlot {
  bool defined = false;
  std::array<double, 3> direction{};  // unit vector, J2000 mean equator and equinox
  double distanceAu = 0;
};
// Each thread has its own eight slots, so a star defined on one thread is undefined on any other.
thread_local std::array<StarSlot, 8> starSlots;

// The Swiss Ephemeris keeps its state per thread, so every thread sets the file path once.
void ensureOpen() {
  thread_local bool open = false;
  if (!open) {
    swe_set_ephe_path(std::string(ephemerisPath()).c_str());
    open = true;
  }
}

// Relies on Star1..Star8 being consecutive at the end of the enum.
bool isStar(Body b) { return b >= Body::Star1 && b <= Body::Star8; }

int sweBody(Body b) {
  switch (b) {
    case Body::Sun: return SE_SUN;
    case Body::Moon: return SE_MOON;
    case Body::Mercury: return SE_MERCURY;
    case Body::Venus: return SE_VENUS;
    case Body::Earth: return SE_EARTH;
    case Body::Mars: return SE_MARS;
    case Body::Jupiter: return SE_JUPITER;
    case Body::Saturn: return SE_SATURN;
    case Body::Uranus: return SE_URANUS;
    case Body::Neptune: return SE_NEPTUNE;
    case Body::Pluto: return SE_PLUTO;
    // Stars get -1; every caller handles stars before it reaches sweBody.
    default: return -1;
  }
}

std::array<double, 6> calc(Instant t, int body, int flags) {
  ensureOpen();
  std::array<double, 6> x{};
  char error[AS_MAXCH] = "";
  // The return value is the set of flags the library actually used, negative on failure, and is
  // checked below.
  const int used = swe_calc_ut(julianDayUt(t), body, flags | SEFLG_SWIEPH, x.data(), error);
  if (used < 0) {
    // The library's text names its files and folders: it goes to the log, the user gets
    // what it means for them.
    std::fprintf(stderr, "Ephemeris error: %s\n", error);
    throw ChartError("Ephemeris error: the positions of the planets could not be computed for this date.");
  }
  // Without its files the library falls back to an analytical theory (arcseconds off);
  // say so once, since it means a broken installation. Outside the files' years
  // (1800-2399) the fallback is expected and stays silent.
  const double jd = julianDayUt(t);
  if ((used & SEFLG_SWIEPH) == 0 && body != SE_ECL_NUT && jd > 2378496.5 && jd < 2597641.5) {
    // The flag is static, not thread_local, so the warning appears once per process.
    static std::once_flag warned;
    std::call_once(warned, [&] {
      std::fprintf(stderr, "Ephemeris warning: the Swiss Ephemeris files were not found in \"%s\"; %s\n",
                   std::string(ephemerisPath()).c_str(), error);
    });
  }
  return x;
}

const StarSlot& starSlot(Body b) {
  // Stars are stored from index 0, so the offset from Star1 picks the slot; b must be a star.
  const StarSlot& slot = starSlots[static_cast<int>(b) - static_cast<int>(Body::Star1)];
  if (!slot.defined) throw ChartError("Ephemeris error: star slot " + std::string(bodyName(b)) + " is not defined");
  return slot;
}

// A defined star seen from an observer (barycentric position `origin`, velocity `velocity`
// in AU/day, both J2000 equatorial), optionally aberrated, precessed to the mean equator of
// date (IAU 1976 angles) and turned into the true ecliptic of date with the library's
// obliquity and nutation in longitude.
Vector starVector(const StarSlot& star, Instant t, const double* origin, const double* velocity) {
  std::array<double, 3> p{};
  // The star's barycentric position minus the observer's gives the direction from the observer,
  // later made a unit vector.
  for (int k = 0; k < 3; ++k) p[k] = star.direction[k] * star.distanceAu - origin[k];
  // Kept to scale the final vector, so the result carries the observer-to-star distance.
  const double dist = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  for (double& c : p) c /= dist;
  if (velocity != nullptr) {
    // Relativistic annual aberration (gravitational deflection left out: < 0.01" beyond
    // a few degrees from the Sun).
    std::array<double, 3> v{};
    double v2 = 0;
    for (int k = 0; k < 3; ++k) {
      v[k] = velocity[k] / LIGHT_AU_PER_DAY;
      v2 += v[k] * v[k];
    }
    // bm1 is sqrt(1 - v²), the inverse Lorentz factor. The new direction bm1·p + (1 + p·v/(1 +
    // bm1))·v is normalised again below.
    const double bm1 = std::sqrt(1 - v2);
    const double pdv = p[0] * v[0] + p[1] * v[1] + p[2] * v[2];
    const double w1 = 1 + pdv / (1 + bm1);
    double norm = 0;
    for (int k = 0; k < 3; ++k) {
      p[k] = bm1 * p[k] + w1 * v[k];
      norm += p[k] * p[k];
    }
    norm = std::sqrt(norm);
    for (double& c : p) c /= norm;
  }
  // Julian centuries of TT since JD 2451545.0. Delta T is added in days to move from UT to TT.
  const double tc = (julianDayUt(t) + deltaTSeconds(t) / 86'400.0 - 2'451'545.0) / 36'525.0;
  const double zeta = (2306.2181 * tc + 0.30188 * tc * tc + 0.017998 * tc * tc * tc) * kRadPerArcsec;
  const double z = (2306.2181 * tc + 1.09468 * tc * tc + 0.018203 * tc * tc * tc) * kRadPerArcsec;
  const double theta = (2004.3109 * tc - 0.42665 * tc * tc - 0.041833 * tc * tc * tc) * kRadPerArcsec;
  const double ra0 = std::atan2(p[1], p[0]);
  const double dec0 = std::asin(std::clamp(p[2], -1.0, 1.0));
  // The J2000 right ascension and declination are rotated by zeta, theta and z to the mean equator
  // of date.
  const double a = std::cos(dec0) * std::sin(ra0 + zeta);
  const double b = std::cos(theta) * std::cos(dec0) * std::cos(ra0 + zeta) - std::sin(theta) * std::sin(dec0);
  const double c = std::sin(theta) * std::cos(dec0) * std::cos(ra0 + zeta) + std::cos(theta) * std::sin(dec0);
  const double ra = std::atan2(a, b) + z;
  const double dec = std::asin(std::clamp(c, -1.0, 1.0));
  const auto nut = calc(t, SE_ECL_NUT, 0);  // true obliquity, mean obliquity, dpsi, deps
  // Uses the mean obliquity (nut[1]). Nutation enters only as dpsi (nut[2]) added to longitude.
  const double eps = nut[1] * kRadPerDeg;
  const double lon =
      std::atan2(std::sin(ra) * std::cos(eps) + std::tan(dec) * std::sin(eps), std::cos(ra)) + nut[2] * kRadPerDeg;
  const double lat = std::asin(std::sin(dec) * std::cos(eps) - std::cos(dec) * std::sin(eps) * std::sin(ra));
  return {dist * std::cos(lat) * std::cos(lon), dist * std::cos(lat) * std::sin(lon), dist * std::sin(lat), t};
}

}  // namespace

// There is no range check, so body must be one of the enumerators.
std::string_view bodyName(Body body) { return NAMES[static_cast<std::size_t>(body)]; }

// Case-sensitive exact match, with a linear search over all nineteen names.
std::optional<Body> bodyFromName(std::string_view name) {
  for (std::size_t k = 0; k < NAMES.size(); ++k) {
    if (NAMES[k] == name) return static_cast<Body>(k);
  }
  return std::nullopt;
}

std::string_view ephemerisPath() {
  // Read once per process under static initialisation. An empty variable counts as unset and falls
  // back to the build-time folder.
  static const std::string path = [] {
    const char* env = std::getenv("ORBISK_EPHE_PATH");
    return std::string(env != nullptr && *env != '\0' ? env : ORBISK_SWE_EPHE_DIR);
  }();
  return path;
}

EclipticCoordinates Ecliptic(const Vector& v) {
  EclipticCoordinates e;
  e.vec = v;
  e.elon = normalize360(std::atan2(v.y, v.x) / kRadPerDeg);
  // atan2 over the hypot keeps a zero vector defined: Earth's GeoVector (0, 0, 0) gives elon 0 and
  // elat 0.
  e.elat = std::atan2(v.z, std::hypot(v.x, v.y)) / kRadPerDeg;
  return e;
}

EclipticCoordinates SunPosition(Instant t) {
  const auto x = calc(t, SE_SUN, 0);
  EclipticCoordinates e;
  e.elon = x[0];
  e.elat = x[1];
  // The library returns longitude, latitude and distance; the Cartesian vector is built from them.
  e.vec = {x[2] * std::cos(x[1] * kRadPerDeg) * std::cos(x[0] * kRadPerDeg),
           x[2] * std::cos(x[1] * kRadPerDeg) * std::sin(x[0] * kRadPerDeg), x[2] * std::sin(x[1] * kRadPerDeg), t};
  return e;
}

Spherical EclipticGeoMoon(Instant t) {
  const auto x = calc(t, SE_MOON, 0);
  // Spherical is ordered lat, lon, dist, so the library's first two values are swapped.
  return {x[1], x[0], x[2]};
}

Vector GeoVector(Body body, Instant t, bool aberration) {
  if (body == Body::Earth) return {0, 0, 0, t};
  if (isStar(body)) {
    const StarSlot& star = starSlot(body);
    // Gives Earth's barycentric J2000 equatorial position and, with SEFLG_SPEED, its velocity in
    // x[3..5]. This matches the frame of the star directions.
    const auto earth =
        calc(t, SE_EARTH,
             SEFLG_BARYCTR | SEFLG_J2000 | SEFLG_EQUATORIAL | SEFLG_XYZ | SEFLG_SPEED | SEFLG_TRUEPOS | SEFLG_NONUT);
    return starVector(star, t, earth.data(), aberration ? earth.data() + 3 : nullptr);
  }
  // Planets come in the library's default ecliptic-of-date frame. Only annual aberration is
  // switched off on request.
  const auto x = calc(t, sweBody(body), SEFLG_XYZ | (aberration ? 0 : SEFLG_NOABERR));
  return {x[0], x[1], x[2], t};
}

Vector HelioVector(Body body, Instant t) {
  if (body == Body::Sun) return {0, 0, 0, t};
  if (isStar(body)) {
    // The Sun's barycentric position is the origin of a heliocentric star vector; no velocity
    // means no aberration.
    const auto sun =
        calc(t, SE_SUN, SEFLG_BARYCTR | SEFLG_J2000 | SEFLG_EQUATORIAL | SEFLG_XYZ | SEFLG_TRUEPOS | SEFLG_NONUT);
    return starVector(starSlot(body), t, sun.data(), nullptr);
  }
  const auto x = calc(t, sweBody(body), SEFLG_HELCTR | SEFLG_TRUEPOS | SEFLG_XYZ);
  return {x[0], x[1], x[2], t};
}

double SiderealTime(Instant t) {
  ensureOpen();
  // swe_sidtime returns hours.
  return swe_sidtime(julianDayUt(t));
}

Obliquity EclipticObliquity(Instant t) {
  const auto nut = calc(t, SE_ECL_NUT, 0);  // true obliquity, mean obliquity, dpsi, deps
  // nut[1] is the mean obliquity and nut[3] the nutation in obliquity.
  return {nut[1], nut[3]};
}

void DefineStar(Body slot, double raHours, double decDegrees, double distanceLightYears) {
  if (!isStar(slot)) throw ChartError("Ephemeris error: DefineStar needs a star slot");
  // Written as !(d >= 1) so that a NaN distance is rejected as well as one below a light-year.
  if (!std::isfinite(raHours) || !std::isfinite(decDegrees) || !(distanceLightYears >= 1)) {
    throw ChartError("Ephemeris error: invalid star definition");
  }
  StarSlot& s = starSlots[static_cast<int>(slot) - static_cast<int>(Body::Star1)];
  // Hours times 15 gives degrees, then radians.
  const double ra = raHours * 15 * kRadPerDeg;
  const double dec = decDegrees * kRadPerDeg;
  s.direction = {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
  s.distanceAu = distanceLightYears * AU_PER_LIGHT_YEAR;
  s.defined = true;
}

Spherical apparentEcliptic(Body body, Instant t) {
  // Stars and Earth have no library id, so they go through the vector path. The distance is the
  // vector's length, 0 for Earth.
  if (isStar(body) || body == Body::Earth) {
    const auto e = Ecliptic(GeoVector(body, t, true));
    const auto& v = e.vec;
    return {e.elat, e.elon, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z)};
  }
  // Flags 0 gives the library's apparent ecliptic of date: x[0] longitude, x[1] latitude, x[2]
  // distance.
  const auto x = calc(t, sweBody(body), 0);
  return {x[1], x[0], x[2]};
}

double deltaTSeconds(Instant t) {
  ensureOpen();
  // swe_deltat gives days; times 86,400 gives seconds.
  return swe_deltat(julianDayUt(t)) * 86'400.0;
}

}  // namespace orbisk::chart::astro
