/*
 * Computes the Ascendant, MC, RAMC and true obliquity for an instant and place, and derives the
 * cusps of six house systems from them. computeAngles has to run first, since every cusp function
 * reads its Angles. Placidus, Koch and Regiomontanus return none where their formulas have no
 * solution at the latitude. Koch and Regiomontanus hand their results, known only modulo 180, to
 * assembleQuadrantCusps, which uses fix to move each cusp into the half-circle after its angle.
 * cuspsInOrder and houseOf then work on any Cusps array.
 */
#include "chart/houses.h"

#include <cmath>

#include "chart/astro.h"
#include "chart/zodiac.h"

namespace orbisk::chart {

namespace {

constexpr double RAD = M_PI / 180.0;
double sind(double d) { return std::sin(d * RAD); }
double cosd(double d) { return std::cos(d * RAD); }
double tand(double d) { return std::tan(d * RAD); }
double atand(double x) { return std::atan(x) / RAD; }
double asind(double x) { return std::asin(x) / RAD; }
double acosd(double x) { return std::acos(x) / RAD; }
double atan2d(double y, double x) { return std::atan2(y, x) / RAD; }

// True when x lies in the half-circle just before ref. With ref = 10, x = 350 is behind it and x =
// 100 is not.
bool liesBehind(double ref, double x) {
  if (x == ref) return false;
  return (x < ref && ref - x < 180) || (x > ref && x - ref >= 180);
}
// A cusp that landed behind its reference angle is replaced by its opposite point.
double fix(double ref, double x) { return liesBehind(ref, x) ? normalize360(x + 180) : x; }

// Right ascension of a Placidus cusp: the point whose diurnal semi-arc is trisected.
// Iterated to a fixed point: a fixed number of passes stops short near the polar circles,
// where each pass gains little (about 60 passes at 66 degrees, 140 just beyond it).
std::optional<double> placidusCuspRa(double base, double k, double latitude, double obliquity) {
  // The first guess is base + 90k. Each pass takes the declination of RA r, the semi-arc from
  // acos(-tan(latitude) tan(dec)), and the new RA base + k times that semi-arc.
  double r = base + 90 * k;
  for (int pass = 0; pass < PLACIDUS_MAX_PASSES; ++pass) {
    const double dec = atand(sind(r) * tand(obliquity));
    const double x = -tand(latitude) * tand(dec);
    // Outside [-1, 1] the point never rises or never sets, so it has no semi-arc. The test also
    // catches NaN.
    if (!(x >= -1 && x <= 1)) return std::nullopt;
    const double next = base + k * acosd(x);
    const bool settled = std::fabs(next - r) < PLACIDUS_TOLERANCE_DEG;
    r = next;
    if (settled) break;
  }
  return r;
}

bool allFinite(const Cusps& c) {
  for (double v : c) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

}  // namespace

bool isHouseSystem(std::string_view id) {
  for (const auto& s : HOUSE_SYSTEMS) {
    if (id == s.id) return true;
  }
  return false;
}

double julianCenturies(Instant t) {
  // 2440587.5 is the Julian day of the Unix epoch, 2451545.0 that of J2000.0, and 36525 the days
  // in a Julian century. 2000-01-01T12:00Z therefore gives 0.
  return (static_cast<double>(t) / 86'400'000.0 + 2'440'587.5 - 2'451'545.0) / 36'525.0;
}

double meanObliquity(Instant t) {
  const double T = julianCenturies(t);
  return 23.439291111 - 0.0130041667 * T - 0.00000016388 * T * T + 0.0000005036 * T * T * T;
}

double trueObliquity(Instant t) {
  const astro::Obliquity o = astro::EclipticObliquity(t);
  return o.mean + o.nutation;
}

// This inverts tan(ra) = tan(lon) cos(obliquity). atan2 keeps the quadrant, so ra = 90 maps to 90.
double raToLongitude(double ra, double obliquity) { return normalize360(atan2d(sind(ra), cosd(ra) * cosd(obliquity))); }

Angles computeAngles(Instant t, double latitude, double longitude) {
  Angles a;
  // Sidereal time in hours times 15 gives degrees. Adding the east longitude gives the local RAMC.
  a.ramc = normalize360(15 * astro::SiderealTime(t) + longitude);
  a.obliquity = trueObliquity(t);
  const double eps = a.obliquity;
  a.mc = normalize360(atan2d(sind(a.ramc), cosd(a.ramc) * cosd(eps)));
  // Example: with MC = 100, a raw result of 10 gives normalize360(10 - 100) = 270, so the
  // Ascendant is moved to 190.
  double asc = normalize360(atan2d(cosd(a.ramc), -(sind(a.ramc) * cosd(eps) + tand(latitude) * sind(eps))));
  // The Ascendant lies in the half-circle that follows the MC in the order of the signs.
  if (normalize360(asc - a.mc) > 180) asc = normalize360(asc + 180);
  a.ascendant = asc;
  return a;
}

std::optional<Cusps> placidusCusps(const Angles& a, double latitude) {
  const double eps = a.obliquity;
  // Houses 11 and 12 take thirds of the semi-arc from the RAMC. Houses 2 and 3 start from the RAMC
  // plus 60 and plus 120.
  const auto r11 = placidusCuspRa(a.ramc, 1.0 / 3, latitude, eps);
  const auto r12 = placidusCuspRa(a.ramc, 2.0 / 3, latitude, eps);
  const auto r2 = placidusCuspRa(a.ramc + 60, 2.0 / 3, latitude, eps);
  const auto r3 = placidusCuspRa(a.ramc + 120, 1.0 / 3, latitude, eps);
  if (!r11 || !r12 || !r2 || !r3) return std::nullopt;
  const double c11 = raToLongitude(*r11, eps);
  const double c12 = raToLongitude(*r12, eps);
  const double c2 = raToLongitude(*r2, eps);
  const double c3 = raToLongitude(*r3, eps);
  const double asc = a.ascendant;
  const double mc = a.mc;
  // The six cusps opposite 11, 12, the Ascendant, 2, 3 and the MC are their points plus 180.
  Cusps c = {asc, c2, c3, mc + 180, c11 + 180, c12 + 180, asc + 180, c2 + 180, c3 + 180, mc, c11, c12};
  for (double& v : c) v = normalize360(v);
  if (!allFinite(c)) return std::nullopt;
  return c;
}

std::optional<Cusps> kochCusps(const Angles& a, double latitude) {
  const double eps = a.obliquity;
  // d is tan(declination of the MC) times tan(latitude). Its arcsine, the ascensional difference,
  // exists only for d in [-1, 1], which fails at high latitudes.
  const double d = tand(asind(sind(a.mc) * sind(eps))) * tand(latitude);
  if (!(d >= -1 && d <= 1)) return std::nullopt;
  const double s = a.ramc - asind(d);  // oblique ascension of the MC
  // A third of the arc from the MC's oblique ascension s to RAMC + 90. m = 1 and 2 give cusps 11
  // and 12; m = 4 and 5 give cusps 2 and 3.
  const double step = normalize360(a.ramc + 90 - s) / 3;
  const auto cusp = [&](int m) {
    const double A = s + m * step - 90;
    return 90 - atand(-(tand(latitude) * sind(eps) + sind(A) * cosd(eps)) / cosd(A));
  };
  return assembleQuadrantCusps(a.ascendant, a.mc, cusp(4), cusp(5), cusp(1), cusp(2));
}

std::optional<Cusps> regiomontanusCusps(const Angles& a, double latitude) {
  const double eps = a.obliquity;
  const auto cusp = [&](double h) {
    const double r = a.ramc + h;
    // p stays in radians, because both cosines below take it, the second with the obliquity
    // converted.
    const double p = std::atan(tand(latitude) * sind(h) / cosd(r));  // radians
    return atand(tand(r) * std::cos(p) / std::cos(p + eps * RAD));
  };
  // h = 30 and 60 give cusps 11 and 12, h = 120 and 150 give cusps 2 and 3. atand returns [-90,
  // 90], so each is known only modulo 180.
  return assembleQuadrantCusps(a.ascendant, a.mc, cusp(120), cusp(150), cusp(30), cusp(60));
}

std::optional<Cusps> assembleQuadrantCusps(double asc, double mc, double cusp2, double cusp3, double cusp11,
                                           double cusp12) {
  const double a2 = normalize360(cusp2);
  const double a3 = normalize360(cusp3);
  const double a11 = normalize360(cusp11);
  const double a12 = normalize360(cusp12);
  for (double v : {a2, a3, a11, a12}) {
    if (!std::isfinite(v)) return std::nullopt;
  }
  const double ic = normalize360(mc + 180);
  const double dsc = normalize360(asc + 180);
  // Cusps 2 and 3 are fixed against the Ascendant and 11 and 12 against the MC. Their opposites
  // are fixed against the Descendant and the IC.
  return Cusps{asc,
               fix(asc, a2),
               fix(asc, a3),
               ic,
               fix(ic, normalize360(a11 + 180)),
               fix(ic, normalize360(a12 + 180)),
               dsc,
               fix(dsc, normalize360(a2 + 180)),
               fix(dsc, normalize360(a3 + 180)),
               mc,
               fix(mc, a11),
               fix(mc, a12)};
}

Cusps porphyryCusps(const Angles& a) {
  const double asc = a.ascendant;
  const double mc = a.mc;
  const double ic = normalize360(mc + 180);
  const double dsc = normalize360(asc + 180);
  // from plus j thirds of the forward arc: asc = 10 and ic = 100 give 40 and 70.
  const auto third = [](double from, double to, int j) { return normalize360(from + normalize360(to - from) / 3 * j); };
  return {asc, third(asc, ic, 1), third(asc, ic, 2), ic, third(ic, dsc, 1), third(ic, dsc, 2),
          dsc, third(dsc, mc, 1), third(dsc, mc, 2), mc, third(mc, asc, 1), third(mc, asc, 2)};
}

Cusps equalCusps(const Angles& a) {
  Cusps c{};
  // Steps of 30 degrees from the Ascendant itself, so cusp 10 generally differs from the MC.
  for (int j = 0; j < 12; ++j) c[j] = normalize360(a.ascendant + 30 * j);
  return c;
}

Cusps wholeSignCusps(double ascendant) {
  const int s = signOf(ascendant);
  Cusps c{};
  // Cusp 1 sits at s times 30, the start of the Ascendant's sign as numbered by signOf.
  for (int j = 0; j < 12; ++j) c[j] = normalize360((s + j) * 30.0);
  return c;
}

bool cuspsInOrder(const Cusps& cusps) {
  double turn = 0;
  // Each forward gap lies in [0, 360). In order, they add up to 360; two swapped cusps push the
  // total to 720 or more.
  for (int j = 0; j < 12; ++j) turn += normalize360(cusps[(j + 1) % 12] - cusps[j]);
  return std::fabs(turn - 360) < 1e-6;
}

int houseOf(double lon, const Cusps& cusps) {
  for (int j = 0; j < 12; ++j) {
    const double span = normalize360(cusps[(j + 1) % 12] - cusps[j]);
    // The first house whose forward span holds lon wins. A longitude on a cusp has offset 0, which
    // is less than any non-zero span.
    if (normalize360(lon - cusps[j]) < span) return j + 1;
  }
  // Reached only when no span holds lon, for example when every cusp is equal and every span is
  // zero.
  return 1;
}

}  // namespace orbisk::chart
