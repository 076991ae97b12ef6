// Accuracy of the chart engine against the Swiss Ephemeris reference set kept beside the
// project (tests/chart/reference, or the directory given as the first argument).
//
// Prints, per body, the largest and RMS difference in arcseconds: the table method inside
// 1900-2100 (and, to show where that error comes from, the same method recomputed here from
// the library's own daily values, rounded and unrounded), the library outside the tables and
// in their first and last day, the Moon, the minor bodies, sidereal time, delta-T,
// retrograde flags, heliocentric longitudes, house cusps per system, and solar and lunar
// return instants against the true crossing of the natal longitude. Ends with the checks
// of limits.h and exits 1 when one is exceeded or the reference set is missing.
#include <swephexp.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "chart/astro.h"
#include "chart/chart.h"
#include "chart/declinations.h"
#include "chart/ephemeris.h"
#include "chart/houses.h"
#include "chart/positions.h"
#include "chart/returns.h"
#include "chart/zodiac.h"
#include "checks.h"
#include "limits.h"
#include "stat.h"

using namespace orbisk::chart;
using namespace orbisk::accuracy;
using nlohmann::json;

namespace {

// End of the tables' range in Unix milliseconds. inTables includes this value, and the tables'
// last day starts one DAY_MS before it, which main labels 2099-12-31.
constexpr Instant TABLE_END = 4'102'444'800'000;

// Returns the "records" array of one reference document. A missing folder or an unreadable file
// ends the program with status 1 before any measurement, which is how a missing reference set
// fails the run. Malformed JSON throws from nlohmann::json::parse.
json readRecords(const std::string& dir, const char* file) {
  if (!std::filesystem::is_directory(dir)) {
    std::fprintf(stderr,
                 "orbisk_accuracy: the reference set is missing: no folder %s\n"
                 "The public set is kept in tests/chart/reference (ephemeris-public.json,\n"
                 "houses-public.json); another folder can be given as the first argument.\n",
                 dir.c_str());
    std::exit(1);
  }
  const std::string path = dir + "/" + file;
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "orbisk_accuracy: cannot read %s\n", path.c_str());
    std::exit(1);
  }
  return json::parse(in)["records"];
}

// Both ends are included, so an instant exactly at TABLE_END counts as inside.
bool inTables(Instant t) { return t >= EPHEMERIS_EPOCH_MS && t <= TABLE_END; }

// The table method recomputed from the library's daily values at 00:00 UTC.
double methodFromLibrary(astro::Body body, Instant t, bool round4) {
  // x is the number of days since the table epoch, and i is the day whose sample opens the
  // interval. For example, epoch + 2.25 days gives x = 2.25 and i = 2, so the samples are days 1,
  // 2, 3 and 4 and the fraction is 0.25 between days 2 and 3.
  const double x = static_cast<double>(t - EPHEMERIS_EPOCH_MS) / DAY_MS;
  const auto i = static_cast<long long>(std::floor(x));
  double p[4];
  // With round4, each sample is rounded to four decimals of a degree, the rounding limits.h puts
  // at up to 0.18"; the unrounded run shows how much of the error that rounding accounts for.
  for (int k = 0; k < 4; ++k) {
    double v = tropicalLongitude(body, EPHEMERIS_EPOCH_MS + (i - 1 + k) * DAY_MS);
    if (round4) v = std::round(v * 10'000) / 10'000;
    p[k] = v;
  }
  // The neighbours are unwrapped against the day-i sample so that a longitude crossing 0/360
  // inside the window does not enter the cubic as a jump of nearly 360 degrees. normalize360 then
  // brings the result back into range.
  for (int k : {0, 2, 3}) p[k] = unwrapNear(p[k], p[1]);
  return normalize360(catmullRom(p[0], p[1], p[2], p[3], x - static_cast<double>(i)));
}

void printRow(const char* name, const Stat& s, bool showWorst = true) {
  // The worst instant is named only when the maximum reaches 0.001, so rows at the library's level
  // of agreement print without one.
  showWorst = showWorst && s.max >= 0.001;
  std::printf("  %-16s max %9.2g  rms %9.2g  (n=%ld)%s%s\n", name, s.max, s.rms(), s.n, showWorst ? "  worst " : "",
              showWorst ? s.worstAt.c_str() : "");
}

// Asteroid longitudes from the packaged asteroid file, to separate the file edition from
// the table method.
double debianAsteroid(int ipl, Instant t) {
  // Only x[0], the longitude, of the six values swe_calc_ut fills is returned; it is evaluated at
  // the instant's UT Julian day from the library's own files.
  double x[6];
  char err[AS_MAXCH];
  swe_calc_ut(julianDayUt(t), ipl, SEFLG_SWIEPH, x, err);
  return x[0];
}

// Defined star slots (J2000 position at 1000 light-years, no proper motion) against the
// library's own fixed-star positions of two stars whose proper motion is tiny (about 2
// mas/year), 1800-2200.
void starCheck() {
  // Right ascension and declination are sums of units, minutes and seconds. Rigel's minus sign
  // negates the whole sum, so its minutes and seconds share the sign.
  struct Star {
    const char* name;
    double raHours, decDegrees;
  } stars[] = {{"Deneb", 20 + 41 / 60.0 + 25.91514 / 3600, 45 + 16 / 60.0 + 49.2197 / 3600},
               {"Rigel", 5 + 14 / 60.0 + 32.27210 / 3600, -(8 + 12 / 60.0 + 5.8981 / 3600)}};
  std::printf("\nDefineStar slots vs the library's fixed-star positions (arcseconds, longitude / latitude)\n");
  for (const auto& star : stars) {
    // Star1 is redefined for each star, so one star's measurements finish before the next
    // definition replaces it.
    astro::DefineStar(astro::Body::Star1, star.raHours, star.decDegrees, 1000);
    Stat lon, lat;
    // There are 17 sample years from 1800 to 2200, each at 1 January 00:00 UTC. The worst
    // longitude is labelled with its year.
    for (int year = 1800; year <= 2200; year += 25) {
      const Instant t = *utcInstant(year, 1, 1, 0, 0);
      const auto e = astro::Ecliptic(astro::GeoVector(astro::Body::Star1, t, true));
      double x[6];
      char err[AS_MAXCH];
      char name[64];
      // The name is copied into a writable buffer because swe_fixstar2_ut takes the star name as a
      // non-const char array.
      std::snprintf(name, sizeof name, "%s", star.name);
      // A negative return ends this star's loop after printing the library's message. Its maxima
      // then cover only the years measured before the failure.
      if (swe_fixstar2_ut(name, julianDayUt(t), SEFLG_SWIEPH, x, err) < 0) {
        std::printf("  %s: %s\n", star.name, err);
        break;
      }
      lon.add(arcsec(e.elon, x[0]), std::to_string(year));
      // Latitude is compared as a plain difference because it never wraps; longitude goes through
      // arcsec to wrap across 0/360.
      lat.add((e.elat - x[1]) * 3600, std::to_string(year));
    }
    std::printf("  %-8s longitude max %.3f (at %s), latitude max %.3f\n", star.name, lon.max, lon.worstAt.c_str(),
                lat.max);
  }
}

// Over the whole table range, the largest distance between the interpolated tables and
// the library (three instants per day), which bounds how far the tables' net daily motion
// can be from the library's; and a direct comparison of the retrograde flags with and
// without the table shortcut at random instants.
void retroSweep() {
  std::printf(
      "\nRetrograde shortcut: tables vs library over 1900-2100 (every 8 hours between samples;\n"
      "the first and last day come from the library and are not used by the shortcut)\n");
  // Bodies are taken from the third entry of BODIES on, the same entries main counts retrograde
  // flags for. The random test below assumes eight of them in its percentage.
  for (std::size_t k = 2; k < BODIES.size(); ++k) {
    const EphemerisSeries& series = *planetEphemeris().find(BODIES[k].key);
    Stat err;
    long beyondLimit = 0;
    // The loop starts one day after the epoch and stops before the last day, so the two edge days,
    // which tableEdge measures, are left out. Samples fall 6, 12 and 18 hours into each day,
    // between the stored daily points.
    for (Instant day = EPHEMERIS_EPOCH_MS + DAY_MS; day + DAY_MS < TABLE_END; day += DAY_MS) {
      for (Instant offset : {DAY_MS / 4, DAY_MS / 2, 3 * DAY_MS / 4}) {
        const Instant t = day + offset;
        const double d = arcsec(interpolateEphemeris(series, t)->lon, tropicalLongitude(BODIES[k].body, t));
        err.add(d, isoUtc(t));
        beyondLimit += std::fabs(d) > limits::TABLE_PLANET_ARCSEC ? 1 : 0;
      }
    }
    // If each end of a one-day motion is off by at most err.max, the motion is off by at most
    // twice that. For example, err.max = 9" gives 0.005 deg. When twice the error is below the
    // margin, a table motion beyond the margin has the same sign as the library's, which is what
    // "safe" reports.
    std::printf(
        "  %-8s largest |table - library| %6.3f\" (2x = %.5f deg vs margin %.2f deg: %s) at %s;"
        " beyond %g\": %ld of %ld\n",
        BODIES[k].key, err.max, 2 * err.max / 3600, RETRO_TABLE_MARGIN_DEG,
        2 * err.max / 3600 < RETRO_TABLE_MARGIN_DEG ? "safe" : "NOT SAFE", err.worstAt.c_str(),
        limits::TABLE_PLANET_ARCSEC, beyondLimit, err.n);
  }
  // The seed is fixed, so every run draws the same 20,000 instants and the counts can be compared
  // between runs.
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<Instant> when(EPHEMERIS_EPOCH_MS, TABLE_END);
  long disagree = 0, libraryAsked = 0;
  const int samples = 20'000;
  for (int n = 0; n < samples; ++n) {
    const Instant t = when(rng);
    // Each instant is computed twice, once letting the tables decide the flag and once always
    // asking the library. Every body whose flags differ adds one to disagree.
    const auto fast = computePlanets(t, RetroProbe::SkipWhenTablesDecide);
    const auto strict = computePlanets(t, RetroProbe::AlwaysLibrary);
    for (std::size_t k = 2; k < BODIES.size(); ++k) {
      disagree += fast[k].retro != strict[k].retro;
      const EphemerisSeries& series = *planetEphemeris().find(BODIES[k].key);
      // The window is 12 hours either side of t, a one-day motion. libraryAsked counts the flags
      // this test cannot settle from the tables: either end lies outside the tables, or the motion
      // is within the margin.
      const auto a = interpolateEphemeris(series, t - 43'200'000), b = interpolateEphemeris(series, t + 43'200'000);
      libraryAsked += !(a && b && std::fabs(wrap180(b->lon - a->lon)) > RETRO_TABLE_MARGIN_DEG);
    }
  }
  std::printf("  %d random instants x 8 bodies: flags differing %ld; library consulted for %.2f%% of the flags\n",
              samples, disagree, 100.0 * libraryAsked / (samples * 8.0));
}

// The tables' first and last day, hour by hour and a millisecond inside each end:
// computePlanets against the library, and what the cubic through the stored samples, the end
// sample standing in for the missing neighbour, would have given there.
struct EdgeStats {
  Stat engine, clampedCubic;
};
EdgeStats tableEdge(Instant dayStart) {
  EdgeStats s;
  // There are 25 instants: a millisecond inside each end of the day, plus each full hour from
  // 01:00 to 23:00.
  std::vector<Instant> instants = {dayStart + 1, dayStart + DAY_MS - 1};
  for (int hour = 1; hour < 24; ++hour) instants.push_back(dayStart + hour * 3'600'000LL);
  for (Instant t : instants) {
    const auto planets = computePlanets(t);
    for (std::size_t k = 0; k < BODIES.size(); ++k) {
      // The Moon is skipped, leaving the nine bodies named in the printout.
      if (BODIES[k].body == astro::Body::Moon) continue;
      const double library = tropicalLongitude(BODIES[k].body, t);
      const std::string where = isoUtc(t) + " " + BODIES[k].key;
      s.engine.add(arcsec(planets[k].longitude, library), where);
      s.clampedCubic.add(arcsec(interpolateEphemeris(*planetEphemeris().find(BODIES[k].key), t)->lon, library), where);
    }
  }
  return s;
}

struct ReturnStats {
  Stat solar, lunar;
};

// Solar returns in 2026 and the next lunar return after a moving "now", one of each per
// reference birth, in seconds from the true crossing.
ReturnStats returnCheck(const json& eph) {
  ReturnStats s;
  Instant now = 1'767'225'600'000;  // 2026-01-01T00:00Z, moved on by a little over 6 days per birth
  for (const auto& r : eph) {
    const Instant birth = r["unixMs"].get<Instant>();
    // Births outside the tables are skipped, so s.solar.n counts only births inside 1900-2100;
    // that is the number the header line reports.
    if (!inTables(birth)) continue;
    const std::string iso = r["iso"].get<std::string>();
    const double sun = tropicalLongitude(astro::Body::Sun, birth);
    const Instant sr = solarReturnInstant(birth, sun, 2026);
    // The true crossing is searched within three days either side of the engine's solar return,
    // and within half a day for the lunar one. The millisecond difference is divided down to
    // seconds and is positive when the engine is late.
    s.solar.add((sr - exactCrossing(astro::Body::Sun, sun, sr - 3 * DAY_MS, sr + 3 * DAY_MS)) / 1000.0, "birth " + iso);
    const double moon = tropicalLongitude(astro::Body::Moon, birth);
    const Instant lr = lunarReturnInstant(moon, now);
    s.lunar.add((lr - exactCrossing(astro::Body::Moon, moon, lr - DAY_MS / 2, lr + DAY_MS / 2)) / 1000.0,
                "birth " + iso);
    // Moving now by 6 days, 1 hour and 123 ms per birth spreads the lunar-return searches over
    // lunar phases and times of day.
    now += 6 * DAY_MS + 3'600'123;
  }
  std::printf("\nReturn instants vs the true crossing of the natal longitude, seconds (%ld births)\n", s.solar.n);
  std::printf("  %-12s max %8.3f  rms %8.3f   worst %s\n", "solar 2026", s.solar.max, s.solar.rms(),
              s.solar.worstAt.c_str());
  std::printf("  %-12s max %8.3f  rms %8.3f   worst %s\n", "lunar next", s.lunar.max, s.lunar.rms(),
              s.lunar.worstAt.c_str());
  return s;
}

struct HouseSystemCode {
  const char* code;  // the reference's letter
  const char* id;
};
// Each identifier is passed to computeChart, and each letter indexes the record's "systems"
// object.
constexpr HouseSystemCode SYSTEMS[] = {{"P", "placidus"}, {"K", "koch"},  {"R", "regiomontanus"},
                                       {"O", "porphyry"}, {"E", "equal"}, {"W", "whole-sign"}};

struct HouseStats {
  Stat asc, mc, ramc;
  std::map<std::string, Stat> cusps;  // by system identifier
};

HouseStats houseCheck(const json& houses) {
  HouseStats s;
  for (const auto& r : houses) {
    const Instant t = r["unixMs"].get<Instant>();
    const double lat = r["lat"].get<double>();
    const double lon = r["lon"].get<double>();
    char where[96];
    std::snprintf(where, sizeof where, "%s lat %+.2f", r["iso"].get<std::string>().c_str(), lat);
    for (const auto& [code, id] : SYSTEMS) {
      const Chart chart = computeChart(t, lat, lon, id);
      // computeChart reports the system it actually used. A different one is printed, but its
      // cusps are still compared against the requested system's reference.
      if (chart.houseSystem != id) std::printf("  %s fell back to %s at %s\n", id, chart.houseSystem.c_str(), where);
      // The angles do not depend on the house system, so they are taken once per record, from the
      // Placidus chart. The reference names RAMC "armc".
      if (std::string(code) == "P") {
        s.asc.add(arcsec(chart.angles.ascendant, r["asc"].get<double>()), where);
        s.mc.add(arcsec(chart.angles.mc, r["mc"].get<double>()), where);
        s.ramc.add(arcsec(chart.angles.ramc, r["armc"].get<double>()), where);
      }
      const auto& ref = r["systems"][code];
      // chart.cusps is indexed from 0, while the label counts cusps from 1.
      for (int k = 0; k < 12; ++k) {
        s.cusps[id].add(arcsec(chart.cusps[k], ref[k].get<double>()),
                        std::string(where) + " cusp " + std::to_string(k + 1));
      }
    }
  }
  std::printf("\nHouses (%zu places): angles, arcseconds vs reference\n", houses.size());
  printRow("ascendant", s.asc);
  printRow("mc", s.mc);
  printRow("ramc", s.ramc);
  std::printf("\nHouse cusps per system, arcseconds vs reference\n");
  // operator[] creates an empty Stat for a system with no records, so main's house.cusps.at(id)
  // finds every system even when houses is empty.
  for (const auto& [code, id] : SYSTEMS) printRow(id, s.cusps[id]);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  // Any argument other than --quick replaces the reference folder; when several are given, the
  // last one is used.
  std::string dir = ORBISK_REFERENCE_DIR;
  bool quick = false;
  for (int k = 1; k < argc; ++k) {
    if (std::string(argv[k]) == "--quick") {
      quick = true;
    } else {
      dir = argv[k];
    }
  }
  // The library is pointed at the engine's ephemeris files before any comparison, so direct
  // library values here and the engine's own library calls read the same files.
  swe_set_ephe_path(std::string(astro::ephemerisPath()).c_str());
  const json eph = readRecords(dir, "ephemeris-public.json");
  const json houses = readRecords(dir, "houses-public.json");

  const char* minorKeys[] = {"Chiron", "Ceres", "Pallas", "Juno", "Vesta"};
  const int minorSwe[] = {SE_CHIRON, SE_CERES, SE_PALLAS, SE_JUNO, SE_VESTA};
  // These maps are keyed by body name, so their rows print in alphabetical order rather than in
  // BODIES order.
  std::map<std::string, Stat> engine, library, method, methodUnrounded, engineVsMethod, outside, minorTable, minorFile;
  Stat moonIn, moonOut, outsideAll, gastIn, gastOut, deltaT, helio, declinations;
  std::map<std::string, std::array<long, 3>> retro;  // agree, disagree, skipped (near station)

  for (const auto& r : eph) {
    const Instant t = r["unixMs"].get<Instant>();
    const std::string iso = r["iso"].get<std::string>();
    const bool inside = inTables(t);
    const auto planets = computePlanets(t);
    // Every body bodyDeclinations returns must have a "dec" entry in the record's "geo" object. It
    // is compared as a plain absolute difference, since declination does not wrap.
    for (const Declination& d : bodyDeclinations(t))
      declinations.add(std::fabs(d.dec - r["geo"][d.key]["dec"].get<double>()) * 3600, iso + " " + d.key);
    for (std::size_t k = 0; k < BODIES.size(); ++k) {
      const std::string key = BODIES[k].key;
      const json& ref = r["geo"][key];
      const double refLon = ref["lon"].get<double>();
      const double d = arcsec(planets[k].longitude, refLon);
      if (key == "Moon") {
        (inside ? moonIn : moonOut).add(d, iso);
      } else if (inside) {
        // Each body's worst instant carries its distance from the Sun and its speed; limits.h
        // places the largest table errors near conjunctions with the Sun.
        char why[96];
        std::snprintf(why, sizeof why, " (%.1f deg from the Sun, %+.3f deg/day)",
                      std::fabs(wrap180(refLon - r["geo"]["Sun"]["lon"].get<double>())), ref["lonSpeed"].get<double>());
        engine[key].add(d, iso + why);
        library[key].add(arcsec(tropicalLongitude(BODIES[k].body, t), refLon), iso);
        // The rounded recomputation also serves as the baseline for engineVsMethod, which shows
        // how closely the engine reproduces this method.
        const double m = methodFromLibrary(BODIES[k].body, t, true);
        method[key].add(arcsec(m, refLon), iso);
        methodUnrounded[key].add(arcsec(methodFromLibrary(BODIES[k].body, t, false), refLon), iso);
        engineVsMethod[key].add(arcsec(planets[k].longitude, m), iso);
      } else {
        outside[key].add(d, iso);
        outsideAll.add(d, iso + " " + key);
      }
      if (k >= 2) {
        const double speed = ref["lonSpeed"].get<double>();
        auto& counts = retro[key];
        // Below 0.001 deg/day the reference speed is too close to a station to give a direction,
        // so the record is counted as skipped.
        if (std::fabs(speed) < 0.001) {
          ++counts[2];
        } else {
          // == binds tighter than ?:, so the index is 0 (agree) when the flag equals "reference
          // speed negative", and 1 otherwise.
          ++counts[planets[k].retro == (speed < 0) ? 0 : 1];
        }
      }
    }
    for (int m = 0; m < 5; ++m) {
      const double refLon = r["geo"][minorKeys[m]]["lon"].get<double>();
      // Minor bodies are compared only where their table has a value at t, so the table and file
      // columns share the same instants.
      if (const auto s = interpolateEphemeris(*minorBodyEphemeris().find(minorKeys[m]), t)) {
        minorTable[minorKeys[m]].add(arcsec(s->lon, refLon), iso);
        minorFile[minorKeys[m]].add(arcsec(debianAsteroid(minorSwe[m], t), refLon), iso);
      }
    }
    // Hours times 15 gives degrees, which are wrapped so that times on either side of 0 h compare
    // as close. For example, a difference of -23.9998 h is -359.997 deg; it wraps to 0.003 deg and
    // ends as 0.72 seconds of time.
    const double gastDiffSeconds = wrap180((astro::SiderealTime(t) - r["gastHours"].get<double>()) * 15) / 15 * 3600;
    (inside ? gastIn : gastOut).add(gastDiffSeconds, iso);
    deltaT.add(astro::deltaTSeconds(t) - r["deltaT"].get<double>(), iso);
    // Every key of "helioGeometric" must be a name astro::bodyFromName knows, since its result is
    // dereferenced directly.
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
  std::printf(
      "  body              rounded to 4 decimals (max / rms)   unrounded (max / rms)   engine - recomputed (max)\n");
  // The columns are the 4-decimal and unrounded recomputations against the reference, then the
  // engine against the rounded recomputation.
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
  std::printf("\nDeclinations of the ten bodies (true equator of date), arcseconds vs reference\n");
  printRow("all bodies", declinations);
  std::printf("\nRetrograde flags vs the sign of the reference speed (skipped where |speed| < 0.001 deg/day)\n");
  for (const auto& [key, c] : retro)
    std::printf("  %-16s agree %ld  disagree %ld  skipped %ld\n", key.c_str(), c[0], c[1], c[2]);

  // The house, edge, star and return checks run after the per-record loop; the long sweep runs
  // only without --quick.
  const HouseStats house = houseCheck(houses);
  const EdgeStats first = tableEdge(EPHEMERIS_EPOCH_MS);
  const EdgeStats last = tableEdge(TABLE_END - DAY_MS);
  std::printf("\nThe tables' first and last day (hourly), nine bodies, arcseconds vs the library\n");
  std::printf("  %-16s engine %8.4f   cubic on the clamped end samples %8.1f\n", "1900-01-01", first.engine.max,
              first.clampedCubic.max);
  std::printf("  %-16s engine %8.4f   cubic on the clamped end samples %8.1f\n", "2099-12-31", last.engine.max,
              last.clampedCubic.max);
  starCheck();
  const ReturnStats returns = returnCheck(eph);
  if (!quick) retroSweep();

  Checks checks;
  // engine[b.key] yields an empty Stat for a body never measured inside the tables, and report
  // fails a check that compared nothing.
  for (const BodyInfo& b : BODIES) {
    if (b.body != astro::Body::Moon) checks.add("planets, tables", b.key, engine[b.key], limits::TABLE_PLANET_ARCSEC);
  }
  checks.add("planets, library", "outside 1900-2100", outsideAll, limits::LIBRARY_ARCSEC);
  checks.add("table edges", "1900-01-01", first.engine, limits::LIBRARY_ARCSEC);
  checks.add("table edges", "2099-12-31", last.engine, limits::LIBRARY_ARCSEC);
  checks.add("Moon", "1900-2100", moonIn, limits::LIBRARY_ARCSEC);
  checks.add("Moon", "outside", moonOut, limits::LIBRARY_ARCSEC);
  checks.add("declinations", "ten bodies", declinations, limits::LIBRARY_ARCSEC);
  checks.add("angles", "ascendant", house.asc, limits::HOUSE_ARCSEC);
  checks.add("angles", "mc", house.mc, limits::HOUSE_ARCSEC);
  // at() cannot throw here, because houseCheck has created an entry for every system.
  for (const auto& [code, id] : SYSTEMS) checks.add("cusps", id, house.cusps.at(id), limits::HOUSE_ARCSEC);
  checks.add("returns", "solar 2026", returns.solar, limits::RETURN_SECONDS, " s");
  checks.add("returns", "lunar next", returns.lunar, limits::RETURN_SECONDS, " s");
  // Any check over its limit, or with nothing compared, makes the exit status 1.
  return checks.report() ? 0 : 1;
}
