// Angles (Ascendant, Midheaven), house cusps in six systems, and the house of a longitude.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "chart/instant.h"

namespace orbisk::chart {

struct Angles {
  double ascendant = 0;  // [0, 360)
  double mc = 0;         // [0, 360)
  double ramc = 0;       // local sidereal time in degrees, [0, 360)
  double obliquity = 0;  // true obliquity of the ecliptic (mean plus nutation)
};

using Cusps = std::array<double, 12>;  // index k is the cusp of house k + 1

struct HouseSystemInfo {
  const char* id;
  const char* label;
};

// In the order the settings list offers them.
inline constexpr std::array<HouseSystemInfo, 6> HOUSE_SYSTEMS = {{
    {"placidus", "Placidus (default)"},
    {"koch", "Koch"},
    {"regiomontanus", "Regiomontanus"},
    {"porphyry", "Porphyry"},
    {"equal", "Equal"},
    {"whole-sign", "Whole Sign"},
}};
bool isHouseSystem(std::string_view id);

// Julian centuries from J2000.0, UTC used directly as the time scale.
double julianCenturies(Instant t);
double meanObliquity(Instant t);
// Mean obliquity plus nutation in obliquity, both from the astronomy layer: the obliquity
// that matches apparent sidereal time and true-of-date longitudes, so angles and cusps use it.
double trueObliquity(Instant t);
// Longitude of the ecliptic point whose right ascension is `ra` (degrees).
double raToLongitude(double ra, double obliquity);
Angles computeAngles(Instant t, double latitude, double longitude);

// Placidus cusps are iterated until a pass moves them less than the tolerance.
inline constexpr double PLACIDUS_TOLERANCE_DEG = 1e-9;
inline constexpr int PLACIDUS_MAX_PASSES = 1000;

// The rules of the systems; none where the system has no cusps at this latitude (or a cusp
// is not a finite number).
std::optional<Cusps> placidusCusps(const Angles& a, double latitude);
std::optional<Cusps> kochCusps(const Angles& a, double latitude);
std::optional<Cusps> regiomontanusCusps(const Angles& a, double latitude);
Cusps porphyryCusps(const Angles& a);
Cusps equalCusps(const Angles& a);
Cusps wholeSignCusps(double ascendant);

// Shared by Koch and Regiomontanus, whose formulas give the cusps of houses 2, 3, 11 and
// 12 only modulo 180: each is moved into the quadrant that follows its angle. None if any
// of them is not a finite number.
std::optional<Cusps> assembleQuadrantCusps(double asc, double mc, double cusp2, double cusp3, double cusp11,
                                           double cusp12);

// Whether the twelve cusps follow one another in the order of the signs, so that every
// longitude lies in exactly one house: their spans add up to one turn. Near and beyond the
// polar circles the quadrant formulas can give cusps that overlap, spanning several turns.
bool cuspsInOrder(const Cusps& cusps);

// House number 1..12; a longitude exactly on a cusp is in the house that begins there.
int houseOf(double lon, const Cusps& cusps);

}  // namespace orbisk::chart
