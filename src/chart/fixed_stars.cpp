/*
 * Holds thirty stars with J2000 right ascension, declination and magnitude, turns them into
 * ecliptic longitudes at an instant through the astronomy layer's star slots, and matches them
 * against a chart's planets and angles. fixedStarPositions must define and read each batch of up
 * to eight stars before moving on, because the slots are shared state that the next batch
 * overwrites. starConjunctions works on whatever star positions it is passed.
 */
#include "chart/fixed_stars.h"

#include <algorithm>
#include <cmath>

#include "chart/astro.h"
#include "chart/zodiac.h"

namespace orbisk::chart {

// The table order fixes the output order of fixedStarPositions and the batch each star falls into.
const std::array<FixedStar, 30> FIXED_STARS = {{
    {"Algol", 47.0422, 40.9556, 2.1},
    {"Alcyone", 56.8711, 24.1051, 2.9},
    {"Hamal", 31.7934, 23.4624, 2},
    {"Aldebaran", 68.9802, 16.5093, 0.9},
    {"Rigel", 78.6345, -8.2017, 0.1},
    {"Capella", 79.1723, 45.998, 0.1},
    {"Bellatrix", 81.2828, 6.3497, 1.6},
    {"Betelgeuse", 88.7929, 7.4071, 0.5},
    {"Sirius", 101.2872, -16.7161, -1.5},
    {"Castor", 113.6495, 31.8883, 1.6},
    {"Pollux", 116.3289, 28.0262, 1.1},
    {"Procyon", 114.8255, 5.225, 0.4},
    {"Alphard", 141.8968, -8.6586, 2},
    {"Regulus", 152.0929, 11.9672, 1.4},
    {"Denebola", 177.2649, 14.572, 2.1},
    {"Vindemiatrix", 195.5443, 10.9591, 2.8},
    {"Algorab", 187.4661, -16.5157, 2.9},
    {"Spica", 201.2983, -11.1613, 1},
    {"Arcturus", 213.9154, 19.1824, 0},
    {"Zubenelgenubi", 222.7196, -16.0418, 2.8},
    {"Zubeneschamali", 229.2517, -9.3829, 2.6},
    {"Antares", 247.3519, -26.432, 1.1},
    {"Vega", 279.2347, 38.7837, 0},
    {"Altair", 297.6958, 8.8683, 0.8},
    {"Deneb", 310.358, 45.2803, 1.3},
    {"Deneb Algedi", 326.7603, -16.1273, 2.9},
    {"Fomalhaut", 344.4127, -29.6222, 1.2},
    {"Markab", 346.1902, 15.2053, 2.5},
    {"Scheat", 345.9436, 28.0828, 2.4},
    {"Achernar", 24.4285, -57.2367, 0.5},
}};

namespace {
constexpr std::size_t STAR_SLOTS = 8;
// The same distance is given to every star. At this range the shift from viewing at Earth rather
// than at the Sun is a few milliarcseconds.
constexpr double STAR_DISTANCE_LY = 1000;
}  // namespace

std::vector<StarPosition> fixedStarPositions(Instant t) {
  std::vector<StarPosition> out;
  // first takes the values 0, 8, 16 and 24. The last batch ends at min(30, 32) = 30, so it holds
  // six stars.
  for (std::size_t first = 0; first < FIXED_STARS.size(); first += STAR_SLOTS) {
    const std::size_t end = std::min(FIXED_STARS.size(), first + STAR_SLOTS);
    for (std::size_t i = first; i < end; ++i) {
      const auto slot = static_cast<astro::Body>(static_cast<int>(astro::Body::Star1) + static_cast<int>(i - first));
      // Right ascension is converted from degrees to hours by dividing by 15.
      astro::DefineStar(slot, FIXED_STARS[i].ra / 15, FIXED_STARS[i].dec, STAR_DISTANCE_LY);
    }
    for (std::size_t i = first; i < end; ++i) {
      const auto slot = static_cast<astro::Body>(static_cast<int>(astro::Body::Star1) + static_cast<int>(i - first));
      // The geocentric vector, computed with aberration (the true flag), is turned into an
      // ecliptic longitude and folded into [0, 360). That keeps the fmod below non-negative.
      const double lon = normalize360(astro::Ecliptic(astro::GeoVector(slot, t, true)).elon);
      out.push_back({FIXED_STARS[i].name, lon, signOf(lon), std::fmod(lon, 30.0), FIXED_STARS[i].mag});
    }
  }
  return out;
}

std::vector<StarConjunction> starConjunctions(const Chart& chart, const std::vector<StarPosition>& stars, double orb) {
  struct Point {
    std::string key, glyph;
    double lon;
  };
  std::vector<Point> points;
  for (const BodyPosition& p : chart.planets) points.push_back({p.key, p.glyph, p.longitude});
  points.push_back({"ASC", "Asc", chart.angles.ascendant});
  points.push_back({"MC", "MC", chart.angles.mc});
  std::vector<StarConjunction> out;
  for (const Point& p : points)
    for (const StarPosition& s : stars) {
      // wrap180 gives the shortest separation, so 359.5 against 0.3 gives an orb of 0.8.
      const double o = std::fabs(wrap180(p.lon - s.lon));
      // The orb limit is inclusive. One point may match several stars.
      if (o <= orb) out.push_back({p.key, p.glyph, s.name, o});
    }
  // The sort is stable, so equal orbs keep the order planets, ASC, MC, and table order among the
  // stars.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.orb < b.orb; });
  return out;
}

}  // namespace orbisk::chart
