/*
 * Derives traditional points and analyses from body longitudes and sign indices (0 = Aries):
 * dignity lookup, sect, the Part of Fortune, mean node and Lilith polynomials in Julian centuries,
 * sign-based balance counts, the Jones shape from the gaps between sorted longitudes, and the
 * midpoints of all pairs. The functions are independent, except that chartSect's diurnal flag is
 * the one partOfFortune expects.
 */
#include "chart/points.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "chart/houses.h"
#include "chart/zodiac.h"

namespace orbisk::chart {

const std::vector<Dignities>& dignityTable() {
  // Built once, on the first call. Entries are sign indices; for example, the Sun rules 4 and is
  // exalted in 0.
  static const std::vector<Dignities> table = {
      {"Sun", {4}, 0},
      {"Moon", {3}, 1},
      {"Mercury", {2, 5}, 5},
      {"Venus", {1, 6}, 11},
      {"Mars", {0, 7}, 9},
      {"Jupiter", {8, 11}, 3},
      {"Saturn", {9, 10}, 6},
      {"Uranus", {10}, std::nullopt},
      {"Neptune", {11}, std::nullopt},
      {"Pluto", {7}, std::nullopt},
  };
  return table;
}

// Tests in order domicile, exaltation, detriment (a domicile's opposite) and fall (the
// exaltation's opposite), and the first match wins. For the Sun in sign 10, (10 + 6) % 12 = 4 is
// its domicile, so the result is detriment; in sign 6, 0 + 6 = 6 gives fall.
std::optional<std::string> essentialDignity(std::string_view bodyKey, int sign) {
  for (const Dignities& d : dignityTable()) {
    if (bodyKey != d.body) continue;
    const auto has = [&](int s) { return std::find(d.domiciles.begin(), d.domiciles.end(), s) != d.domiciles.end(); };
    if (has(sign)) return "domicile";
    if (d.exaltation == sign) return "exaltation";
    if (has((sign + 6) % 12)) return "detriment";
    if (d.exaltation && (*d.exaltation + 6) % 12 == sign) return "fall";
    return std::nullopt;
  }
  return std::nullopt;
}

// Measures the Sun and the MC from the Ascendant; each is either under 180° from it or not. For
// example, with the Ascendant at 0, the MC at 270 and the Sun at 200, neither is under 180°, so
// the chart is diurnal.
Sect chartSect(double sun, double ascendant, double mc) {
  const bool sunAbove = normalize360(sun - ascendant) < 180;
  const bool mcAbove = normalize360(mc - ascendant) < 180;
  Sect s;
  s.diurnal = sunAbove == mcAbove;
  s.sectLight = s.diurnal ? "Sun" : "Moon";
  return s;
}

double partOfFortune(double ascendant, double sun, double moon, bool diurnal) {
  // With the Ascendant at 10, the Moon at 100 and the Sun at 50, the day formula gives 60 and the
  // night formula gives -40, which normalizes to 320.
  return diurnal ? normalize360(ascendant + moon - sun) : normalize360(ascendant + sun - moon);
}

double meanNorthNode(Instant t) {
  const double T = julianCenturies(t);
  return normalize360(125.04452 - 1934.136261 * T + 0.0020708 * T * T + T * T * T / 450000);
}

double meanLilith(Instant t) {
  const double T = julianCenturies(t);
  return normalize360(83.3532465 + 4069.0137287 * T - 0.01032 * T * T - T * T * T / 80053 + 180);
}

Balance elementBalance(std::span<const BodyPosition> planets) {
  Balance b;
  for (const BodyPosition& p : planets) {
    // Requires signs 0..11. Sign 5 counts as element 1, modality 2 and polarity 1.
    ++b.elements[static_cast<std::size_t>(p.sign % 4)];
    ++b.modalities[static_cast<std::size_t>(p.sign % 3)];
    ++b.polarities[static_cast<std::size_t>(p.sign % 2)];
  }
  return b;
}

ChartShape chartShape(std::span<const BodyPosition> planets) {
  const int count = static_cast<int>(planets.size());
  // Fewer than two bodies have no gaps to compare.
  if (count < 2) return {"splay", std::nullopt};
  std::vector<const BodyPosition*> sorted;
  for (const BodyPosition& p : planets) sorted.push_back(&p);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const BodyPosition* a, const BodyPosition* b) { return a->longitude < b->longitude; });
  std::vector<double> gaps;
  for (int k = 0; k < count; ++k) {
    // Gap k runs from sorted body k to body k + 1. The last gap wraps past 360 back to the first
    // body, so the gaps sum to 360.
    const double next = k + 1 < count ? sorted[k + 1]->longitude : sorted[0]->longitude + 360;
    gaps.push_back(next - sorted[k]->longitude);
  }
  std::vector<int> order(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) order[k] = k;
  // Gap indices are sorted largest first; on ties, the stable sort keeps the lower index first.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return gaps[a] > gaps[b]; });
  const int p1 = order[0], p2 = order[1];
  const double g1 = gaps[p1], g2 = gaps[p2];
  // The occupied arc is the whole circle minus the largest empty gap. The tests below are checked
  // in order, so bundle and bowl take precedence.
  const double span = 360 - g1;
  const int d = std::abs(p1 - p2);
  if (span <= 120) return {"bundle", std::nullopt};
  if (span <= 180) return {"bowl", std::nullopt};
  // A bucket needs the two largest gaps to be adjacent, including the last and first gaps, with at
  // least 110° and 40°. For example, gaps 3 and 4 give handle body 4, and gaps 9 and 0 out of ten
  // give body 0.
  if (g1 >= 110 && (d == 1 || d == count - 1) && g2 >= 40) {
    // Gap k runs from body k to body k + 1; the handle sits between the two gaps.
    const int handle = d == 1 ? std::max(p1, p2) : 0;  // last and first gap: the first body
    return {"bucket", sorted[static_cast<std::size_t>(handle)]->key};
  }
  if (g2 >= 90) return {"seesaw", std::nullopt};
  if (g1 >= 110) return {"locomotive", std::nullopt};
  if (g1 <= 60) return {"splash", std::nullopt};
  return {"splay", std::nullopt};
}

std::string shapeLabel(std::string_view kind) {
  std::string label(kind);
  // Only the first character is uppercased, so "bundle" becomes "Bundle".
  if (!label.empty()) label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
  return label;
}

// With a = 350 and b = 10, b - a wraps to 20 and half of it is 10. The sum 360 then normalizes to
// 0.
double midpointLongitude(double a, double b) { return normalize360(a + wrap180(b - a) / 2); }

// Ten bodies give 45 midpoints. The sign and degree are taken from the normalized midpoint.
std::vector<Midpoint> planetMidpoints(std::span<const BodyPosition> planets) {
  std::vector<Midpoint> out;
  for (std::size_t i = 0; i < planets.size(); ++i) {
    for (std::size_t j = i + 1; j < planets.size(); ++j) {
      Midpoint m;
      m.aKey = planets[i].key;
      m.bKey = planets[j].key;
      m.aGlyph = planets[i].glyph;
      m.bGlyph = planets[j].glyph;
      m.longitude = midpointLongitude(planets[i].longitude, planets[j].longitude);
      m.sign = signOf(m.longitude);
      m.degInSign = std::fmod(m.longitude, 30.0);
      out.push_back(std::move(m));
    }
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Midpoint& a, const Midpoint& b) { return a.longitude < b.longitude; });
  return out;
}

}  // namespace orbisk::chart
