// Accuracy of the chart engine against the Swiss Ephemeris reference set kept beside the
// project (../shared/reference, or the directory given as the first argument).
//
// Prints, per body, the largest and RMS difference in arcseconds: the table method inside
// 1900-2100 (and, to show where that error comes from, the same method recomputed here from
// the library's own daily values, rounded and unrounded), the library outside the tables,
// the Moon, the minor bodies, sidereal time, delta-T, retrograde flags, heliocentric
// longitudes, house cusps per system, and solar and lunar return instants against the
// true crossing of the natal longitude.
#include <swephexp.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "chart/astro.h"
#include "chart/chart.h"
#include "chart/ephemeris.h"
#include "chart/houses.h"
#include "chart/positions.h"
#include "chart/returns.h"
#include "chart/zodiac.h"

using namespace orbisk::chart;
using nlohmann::json;

namespace {

constexpr double RAD = M_PI / 180;
constexpr Instant TABLE_END = 4'102'444'800'000;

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

double arcsec(double a, double b) { return wrap180(a - b) * 3600; }

json readRecords(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "orbisk_accuracy: cannot read %s\n", path.c_str());
    std::exit(1);
  }
  return json::parse(in)["records"];
}

bool inTables(Instant t) { return t >= EPHEMERIS_EPOCH_MS && t <= TABLE_END; }

// The table method recomputed from the library's daily values at 00:00 UTC.
double methodFromLibrary(astro::Body body, Instant t, bool round4) {
  const double x = static_cast<double>(t - EPHEMERIS_EPOCH_MS) / DAY_MS;
  const auto i = static_cast<long long>(std::floor(x));
  double p[4];
  for (int k = 0; k < 4; ++k) {
    double v = tropicalLongitude(body, EPHEMERIS_EPOCH_MS + (i - 1 + k) * DAY_MS);
    if (round4) v = std::round(v * 10'000) / 10'000;
    p[k] = v;
  }
  for (int k : {0, 2, 3}) p[k] = unwrapNear(p[k], p[1]);
  return normalize360(catmullRom(p[0], p[1], p[2], p[3], x - static_cast<double>(i)));
}

void printRow(const char* name, const Stat& s, bool showWorst = true) {
  showWorst = showWorst && s.max >= 0.001;
  std::printf("  %-16s max %9.2g  rms %9.2g  (n=%ld)%s%s\n", name, s.max, s.rms(), s.n, showWorst ? "  worst " : "",
              showWorst ? s.worstAt.c_str() : "");
}

// Asteroid longitudes from the packaged asteroid file, to separate the file edition from
// the table method.
double debianAsteroid(int ipl, Instant t) {
  double x[6];
  char err[AS_MAXCH];
  swe_calc_ut(julianDayUt(t), ipl, SEFLG_SWIEPH, x, err);
  return x[0];
}

// Defined star slots (J2000 position at 1000 light-years, no proper motion) against the
// library's own fixed-star positions of two stars whose proper motion is tiny (about 2
// mas/year), 1800-2200.
void starCheck() {
  struct Star {
    const char* name;
    double raHours, decDegrees;
  } stars[] = {{"Deneb", 20 + 41 / 60.0 + 25.91514 / 3600, 45 + 16 / 60.0 + 49.2197 / 3600},
               {"Rigel", 5 + 14 / 60.0 + 32.27210 / 3600, -(8 + 12 / 60.0 + 5.8981 / 3600)}};
  std::printf("\nDefineStar slots vs the library's fixed-star positions (arcseconds, longitude / latitude)\n");
  for (const auto& star : stars) {
    astro::DefineStar(astro::Body::Star1, star.raHours, star.decDegrees, 1000);
    Stat lon, lat;
    for (int year = 1800; year <= 2200; year += 25) {
      const Instant t = *utcInstant(year, 1, 1, 0, 0);
      const auto e = astro::Ecliptic(astro::GeoVector(astro::Body::Star1, t, true));
      double x[6];
      char err[AS_MAXCH];
      char name[64];
      std::snprintf(name, sizeof name, "%s", star.name);
      if (swe_fixstar2_ut(name, julianDayUt(t), SEFLG_SWIEPH, x, err) < 0) {
        std::printf("  %s: %s\n", star.name, err);
        break;
      }
      lon.add(arcsec(e.elon, x[0]), std::to_string(year));
      lat.add((e.elat - x[1]) * 3600, std::to_string(year));
    }
    std::printf("  %-8s longitude max %.3f (at %s), latitude max %.3f\n", star.name, lon.max, lon.worstAt.c_str(), lat.max);
  }
}

// Over the whole table range, the largest distance between the interpolated tables and
// the library (three instants per day), which bounds how far the tables' net daily motion
// can be from the library's; and a direct comparison of the retrograde flags with and
// without the table shortcut at random instants.
void retroSweep() {
  std::printf("\nRetrograde shortcut: tables vs library over 1900-2100 (every 8 hours between samples;\n"
              "the first and last day, where the end samples are clamped, are not used by the shortcut)\n");
  const Instant end = 4'102'444'800'000;
  for (std::size_t k = 2; k < BODIES.size(); ++k) {
    const EphemerisSeries& series = *planetEphemeris().find(BODIES[k].key);
    Stat err, edge;
    for (Instant day = EPHEMERIS_EPOCH_MS; day < end; day += DAY_MS) {
      const bool firstOrLast = day == EPHEMERIS_EPOCH_MS || day + DAY_MS == end;
      for (Instant offset : {DAY_MS / 4, DAY_MS / 2, 3 * DAY_MS / 4}) {
        const Instant t = day + offset;
        (firstOrLast ? edge : err).add(arcsec(interpolateEphemeris(series, t)->lon, tropicalLongitude(BODIES[k].body, t)), isoUtc(t));
      }
    }
    std::printf("  %-8s largest |table - library| %6.3f\" (2x = %.5f deg vs margin %.2f deg: %s) at %s;"
                " first/last day %.0f\"\n",
                BODIES[k].key, err.max, 2 * err.max / 3600, RETRO_TABLE_MARGIN_DEG,
                2 * err.max / 3600 < RETRO_TABLE_MARGIN_DEG ? "safe" : "NOT SAFE", err.worstAt.c_str(), edge.max);
  }
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<Instant> when(EPHEMERIS_EPOCH_MS, end);
  long disagree = 0, libraryAsked = 0;
  const int samples = 20'000;
  for (int n = 0; n < samples; ++n) {
    const Instant t = when(rng);
    const auto fast = computePlanets(t, RetroProbe::SkipWhenTablesDecide);
    const auto strict = computePlanets(t, RetroProbe::AlwaysLibrary);
    for (std::size_t k = 2; k < BODIES.size(); ++k) {
      disagree += fast[k].retro != strict[k].retro;
      const EphemerisSeries& series = *planetEphemeris().find(BODIES[k].key);
      const auto a = interpolateEphemeris(series, t - 43'200'000), b = interpolateEphemeris(series, t + 43'200'000);
      libraryAsked += !(a && b && std::fabs(wrap180(b->lon - a->lon)) > RETRO_TABLE_MARGIN_DEG);
    }
  }
  std::printf("  %d random instants x 8 bodies: flags differing %ld; library consulted for %.2f%% of the flags\n",
              samples, disagree, 100.0 * libraryAsked / (samples * 8.0));
}

}  // namespace

// Solar returns in 2026 and the next lunar return after a moving "now", one of each per
// reference birth, in seconds from the true crossing.
void returnCheck(const json& eph) {
  Stat solar, lunar;
  Instant now = 1'767'225'600'000;  // 2026-01-01T00:00Z, moved on by a little over 6 days per birth
  for (const auto& r : eph) {
    const Instant birth = r["unixMs"].get<Instant>();
    if (!inTables(birth)) continue;
    const std::string iso = r["iso"].get<std::string>();
    const double sun = tropicalLongitude(astro::Body::Sun, birth);
    const Instant sr = solarReturnInstant(birth, sun, 2026);
    solar.add((sr - exactCrossing(astro::Body::Sun, sun, sr - 3 * 86'400'000LL, sr + 3 * 86'400'000LL)) / 1000.0, iso);
    const double moon = tropicalLongitude(astro::Body::Moon, birth);
    const Instant lr = lunarReturnInstant(moon, now);
    lunar.add((lr - exactCrossing(astro::Body::Moon, moon, lr - 43'200'000, lr + 43'200'000)) / 1000.0, iso);
    now += 6 * 86'400'000LL + 3'600'123;
  }
  std::printf("\nReturn instants vs the true crossing of the natal longitude, seconds (%ld births)\n", solar.n);
  std::printf("  %-12s max %8.3f  rms %8.3f   worst %s\n", "solar 2026", solar.max, solar.rms(), solar.worstAt.c_str());
  std::printf("  %-12s max %8.3f  rms %8.3f   worst %s\n", "lunar next", lunar.max, lunar.rms(), lunar.worstAt.c_str());
}

int main(int argc, char** argv) {
  std::string dir = std::string(ORBISK_ROOT) + "/../shared/reference";
  bool quick = false;
  for (int k = 1; k < argc; ++k) {
    if (std::string(argv[k]) == "--quick") {
      quick = true;
    } else {
      dir = argv[k];
    }
  }
  swe_set_ephe_path(std::string(astro::ephemerisPath()).c_str());
  const json eph = readRecords(dir + "/ephemeris-public.json");
  const json houses = readRecords(dir + "/houses-public.json");

  const char* minorKeys[] = {"Chiron", "Ceres", "Pallas", "Juno", "Vesta"};
  const int minorSwe[] = {SE_CHIRON, SE_CERES, SE_PALLAS, SE_JUNO, SE_VESTA};
  std::map<std::string, Stat> engine, library, method, methodUnrounded, engineVsMethod, outside, minorTable, minorFile;
  Stat moonIn, moonOut, gastIn, gastOut, deltaT, helio;
  std::map<std::string, std::array<long, 3>> retro;  // agree, disagree, skipped (near station)

  for (const auto& r : eph) {
    const Instant t = r["unixMs"].get<Instant>();
    const std::string iso = r["iso"].get<std::string>();
    const bool inside = inTables(t);
    const auto planets = computePlanets(t);
    for (std::size_t k = 0; k < BODIES.size(); ++k) {
      const std::string key = BODIES[k].key;
      const json& ref = r["geo"][key];
      const double refLon = ref["lon"].get<double>();
      const double d = arcsec(planets[k].longitude, refLon);
      if (key == "Moon") {
        (inside ? moonIn : moonOut).add(d, iso);
      } else if (inside) {
        char why[96];
        std::snprintf(why, sizeof why, " (%.1f deg from the Sun, %+.3f deg/day)",
                      std::fabs(wrap180(refLon - r["geo"]["Sun"]["lon"].get<double>())), ref["lonSpeed"].get<double>());
        engine[key].add(d, iso + why);
        library[key].add(arcsec(tropicalLongitude(BODIES[k].body, t), refLon), iso);
        const double m = methodFromLibrary(BODIES[k].body, t, true);
        method[key].add(arcsec(m, refLon), iso);
        methodUnrounded[key].add(arcsec(methodFromLibrary(BODIES[k].body, t, false), refLon), iso);
        engineVsMethod[key].add(arcsec(planets[k].longitude, m), iso);
      } else {
        outside[key].add(d, iso);
      }
      if (k >= 2) {
        const double speed = ref["lonSpeed"].get<double>();
        auto& counts = retro[key];
        if (std::fabs(speed) < 0.001) {
          ++counts[2];
        } else {
          ++counts[planets[k].retro == (speed < 0) ? 0 : 1];
        }
      }
    }
    for (int m = 0; m < 5; ++m) {
      const double refLon = r["geo"][minorKeys[m]]["lon"].get<double>();
      if (const auto s = interpolateEphemeris(*minorBodyEphemeris().find(minorKeys[m]), t)) {
        minorTable[minorKeys[m]].add(arcsec(s->lon, refLon), iso);
        minorFile[minorKeys[m]].add(arcsec(debianAsteroid(minorSwe[m], t), refLon), iso);
      }
    }
    const double gastDiffSeconds = wrap180((astro::SiderealTime(t) - r["gastHours"].get<double>()) * 15) / 15 * 3600;
    (inside ? gastIn : gastOut).add(gastDiffSeconds, iso);
    deltaT.add(astro::deltaTSeconds(t) - r["deltaT"].get<double>(), iso);
    for (const auto& [key, lon] : r["helioGeometric"].items()) {
      const auto body = *astro::bodyFromName(key);
      helio.add(arcsec(astro::Ecliptic(astro::HelioVector(body, t)).elon, lon.get<double>()), iso + " " + key);
    }
  }

  std::printf("Reference: %s (%zu instants, %zu house records)\n\n", dir.c_str(), eph.size(), houses.size());
  std::printf("computePlanets inside 1900-2100 (daily tables, Catmull-Rom), arcseconds vs reference\n");
  for (const auto& [key, s] : engine) printRow(key.c_str(), s);
  std::printf("\nThe same instants, direct library evaluation (tropicalLongitude), arcseconds vs reference\n");
  for (const auto& [key, s] : library) printRow(key.c_str(), s, false);
  std::printf("\nThe table method recomputed here from library daily values, arcseconds vs reference\n");
  std::printf("  body              rounded to 4 decimals (max / rms)   unrounded (max / rms)   engine - recomputed (max)\n");
  for (const auto& [key, s] : method) {
    std::printf("  %-16s  %9.4f / %7.4f              %9.4f / %7.4f      %.2e\n", key.c_str(), s.max, s.rms(),
                methodUnrounded[key].max, methodUnrounded[key].rms(), engineVsMethod[key].max);
  }
  std::printf("\nMoon (always the library), arcseconds vs reference\n");
  printRow("inside 1900-2100", moonIn);
  printRow("outside", moonOut);
  std::printf("\ncomputePlanets outside 1900-2100 (library), arcseconds vs reference\n");
  for (const auto& [key, s] : outside) printRow(key.c_str(), s);
  std::printf("\nMinor bodies from their table, arcseconds vs reference (2023 asteroid file)\n");
  std::printf("  body              table (max / rms)        packaged 2014 file directly (max / rms)\n");
  for (const char* key : minorKeys) {
    std::printf("  %-16s  %8.4f / %7.4f        %8.4f / %7.4f\n", key, minorTable[key].max, minorTable[key].rms(),
                minorFile[key].max, minorFile[key].rms());
  }
  std::printf("\nSidereal time (apparent, GAST), seconds of time vs reference\n");
  printRow("1900-2100", gastIn);
  printRow("outside", gastOut);
  std::printf("\nDelta-T, seconds vs the value the reference used\n");
  printRow("all instants", deltaT);
  std::printf("\nHeliocentric geometric longitude (HelioVector), arcseconds vs reference\n");
  printRow("all bodies", helio);
  std::printf("\nRetrograde flags vs the sign of the reference speed (skipped where |speed| < 0.001 deg/day)\n");
  for (const auto& [key, c] : retro) std::printf("  %-16s agree %ld  disagree %ld  skipped %ld\n", key.c_str(), c[0], c[1], c[2]);

  // Houses: the formulas use the mean obliquity and RAMC from apparent sidereal time; the
  // reference uses the true obliquity. Recomputing the cusps with the true obliquity
  // (second column) shows what remains once that single difference is removed.
  const std::pair<const char*, const char*> systems[] = {{"P", "placidus"},      {"K", "koch"},
                                                         {"R", "regiomontanus"}, {"O", "porphyry"},
                                                         {"E", "equal"},         {"W", "whole-sign"}};
  std::map<std::string, Stat> cuspStat, cuspTrue;
  Stat ascStat, mcStat, armcStat;
  for (const auto& r : houses) {
    const Instant t = r["unixMs"].get<Instant>();
    const double lat = r["lat"].get<double>();
    const double lon = r["lon"].get<double>();
    const std::string where = r["iso"].get<std::string>() + " lat " + std::to_string(lat);
    double x[6];
    char err[AS_MAXCH];
    swe_calc_ut(julianDayUt(t), SE_ECL_NUT, 0, x, err);
    for (const auto& [code, id] : systems) {
      const Chart chart = computeChart(t, lat, lon, id);
      if (std::string(code) == "P") {
        ascStat.add(arcsec(chart.angles.ascendant, r["asc"].get<double>()), where);
        mcStat.add(arcsec(chart.angles.mc, r["mc"].get<double>()), where);
        armcStat.add(arcsec(chart.angles.ramc, r["armc"].get<double>()), where);
      }
      Angles a = chart.angles;
      a.obliquity = x[0];
      const double e = a.obliquity * RAD, ramc = a.ramc * RAD;
      a.mc = normalize360(std::atan2(std::sin(ramc), std::cos(ramc) * std::cos(e)) / RAD);
      a.ascendant = normalize360(std::atan2(std::cos(ramc), -(std::sin(ramc) * std::cos(e) + std::tan(lat * RAD) * std::sin(e))) / RAD);
      if (normalize360(a.ascendant - a.mc) > 180) a.ascendant = normalize360(a.ascendant + 180);
      std::optional<Cusps> withTrue;
      const std::string sys = code;
      if (sys == "P") withTrue = placidusCusps(a, lat);
      if (sys == "K") withTrue = kochCusps(a, lat);
      if (sys == "R") withTrue = regiomontanusCusps(a, lat);
      if (sys == "O") withTrue = porphyryCusps(a);
      if (sys == "E") withTrue = equalCusps(a);
      if (sys == "W") withTrue = wholeSignCusps(a.ascendant);
      const auto& ref = r["systems"][code];
      for (int k = 0; k < 12; ++k) {
        const double refCusp = ref[k].get<double>();
        cuspStat[code].add(arcsec(chart.cusps[k], refCusp), where + " cusp " + std::to_string(k + 1));
        if (withTrue) cuspTrue[code].add(arcsec((*withTrue)[k], refCusp), where);
      }
    }
  }
  std::printf("\nHouses (%zu places): angles, arcseconds vs reference\n", houses.size());
  printRow("ascendant", ascStat);
  printRow("mc", mcStat);
  printRow("ramc", armcStat);
  std::printf("\nHouse cusps per system, arcseconds vs reference\n");
  std::printf("  system   as specified (mean obliquity): max / rms      with true obliquity: max / rms   worst\n");
  for (const auto& [code, id] : systems) {
    const Stat& s = cuspStat[code];
    const Stat& tr = cuspTrue[code];
    std::printf("  %-14s %10.3f / %8.3f               %10.4f / %8.4f   %s\n", id, s.max, s.rms(), tr.max, tr.rms(),
                s.worstAt.c_str());
  }
  starCheck();
  returnCheck(eph);
  if (quick) return 0;
  retroSweep();
  return 0;
}
