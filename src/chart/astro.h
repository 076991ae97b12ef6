// The astronomy layer: the few operations the chart engine needs from an ephemeris,
// computed with the Swiss Ephemeris (JPL DE431-based files). No other file of the engine
// calls the Swiss Ephemeris.
//
// Instants are UTC (taken as UT); the UT-to-TT difference is applied inside. Positions are
// apparent and geocentric unless named otherwise: light time, light deflection, annual
// aberration, precession and nutation, i.e. referred to the true ecliptic and equinox of
// the date. Angles are degrees.
#pragma once

#include <optional>
#include <string_view>

#include "chart/instant.h"

namespace orbisk::chart::astro {

enum class Body {
  Sun,
  Moon,
  Mercury,
  Venus,
  Earth,
  Mars,
  Jupiter,
  Saturn,
  Uranus,
  Neptune,
  Pluto,
  Star1,
  Star2,
  Star3,
  Star4,
  Star5,
  Star6,
  Star7,
  Star8,
};

// "Sun", "Moon", ..., "Star8": the names equal the chart engine's body keys.
std::string_view bodyName(Body body);
std::optional<Body> bodyFromName(std::string_view name);

// A position vector in astronomical units, in the frame of the true ecliptic and equinox
// of date `t` (x towards the equinox, z towards the ecliptic north pole).
struct Vector {
  double x = 0, y = 0, z = 0;
  Instant t = 0;
};

struct EclipticCoordinates {
  Vector vec;
  double elat = 0;  // ecliptic latitude
  double elon = 0;  // ecliptic longitude, [0, 360)
};

struct Spherical {
  double lat = 0;
  double lon = 0;
  double dist = 0;  // AU
};

// The Sun's apparent geocentric ecliptic position.
EclipticCoordinates SunPosition(Instant t);
// The Moon's apparent geocentric ecliptic position.
Spherical EclipticGeoMoon(Instant t);
// Geocentric vector of a body or defined star; with aberration off the annual aberration
// is left out (light time and deflection stay).
Vector GeoVector(Body body, Instant t, bool aberration);
// Heliocentric geometric vector (no light time, no aberration).
Vector HelioVector(Body body, Instant t);
// Spherical ecliptic coordinates of a vector of this layer.
EclipticCoordinates Ecliptic(const Vector& v);
// Apparent Greenwich sidereal time, hours in [0, 24).
double SiderealTime(Instant t);
// The library's mean obliquity of the ecliptic and its nutation in obliquity at t,
// degrees; their sum is the true obliquity, the one that goes with apparent sidereal time
// and true-of-date longitudes.
struct Obliquity {
  double mean = 0;
  double nutation = 0;
};
Obliquity EclipticObliquity(Instant t);
// Defines slot Star1..Star8 from J2000 right ascension (hours), declination (degrees) and
// distance (light-years). The slots belong to the calling thread; an undefined slot is an
// error when used.
void DefineStar(Body slot, double raHours, double decDegrees, double distanceLightYears);

// Apparent geocentric ecliptic longitude and latitude of a body in one evaluation: the
// elon/elat of Ecliptic(GeoVector(body, t, true)), or of SunPosition / EclipticGeoMoon.
Spherical apparentEcliptic(Body body, Instant t);
// TT - UT in seconds as applied inside.
double deltaTSeconds(Instant t);
// Where the ephemeris files are read from.
std::string_view ephemerisPath();

}  // namespace orbisk::chart::astro
