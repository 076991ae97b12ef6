#include "chart/derived_charts.h"

#include <algorithm>
#include <cmath>

#include "chart/chart_error.h"
#include "chart/points.h"
#include "chart/positions.h"
#include "chart/zodiac.h"

namespace orbisk::chart {

Chart compositeChart(const Chart& a, const Chart& b) {
  Chart c;
  const std::size_t n = std::min(a.planets.size(), b.planets.size());
  for (std::size_t i = 0; i < n; ++i)
    c.planets.push_back(makeBodyPosition(a.planets[i].key, a.planets[i].glyph,
                                         midpointLongitude(a.planets[i].longitude, b.planets[i].longitude)));
  c.angles.ascendant = midpointLongitude(a.angles.ascendant, b.angles.ascendant);
  c.angles.mc = midpointLongitude(a.angles.mc, b.angles.mc);
  c.angles.ramc = midpointLongitude(a.angles.ramc, b.angles.ramc);
  c.angles.obliquity = a.angles.obliquity;
  c.houseSystem = a.houseSystem;
  c.houseFallback = a.houseFallback;
  for (std::size_t k = 0; k < c.cusps.size(); ++k) c.cusps[k] = midpointLongitude(a.cusps[k], b.cusps[k]);
  c.birthUtc = "";
  return c;
}

Chart draconicChart(const Chart& chart) {
  const auto birth = parseIsoUtc(chart.birthUtc);
  const double node = birth ? meanNorthNode(*birth) : 0;
  Chart d = chart;
  for (BodyPosition& p : d.planets) p = makeBodyPosition(p.key, p.glyph, p.longitude - node, p.retro);
  d.angles.ascendant = normalize360(chart.angles.ascendant - node);
  d.angles.mc = normalize360(chart.angles.mc - node);
  for (double& c : d.cusps) c = normalize360(c - node);
  return d;
}

Chart heliocentricChart(Instant birth) {
  struct Helio {
    const char* key;
    const char* glyph;
    astro::Body body;
  };
  static constexpr Helio BODIES_FROM_SUN[] = {
      {"Mercury", "☿", astro::Body::Mercury}, {"Venus", "♀", astro::Body::Venus},
      {"Earth", "⊕", astro::Body::Earth},     {"Mars", "♂", astro::Body::Mars},
      {"Jupiter", "♃", astro::Body::Jupiter}, {"Saturn", "♄", astro::Body::Saturn},
      {"Uranus", "♅", astro::Body::Uranus},   {"Neptune", "♆", astro::Body::Neptune},
      {"Pluto", "♇", astro::Body::Pluto},
  };
  if (birth > MAX_INSTANT_MS || birth < -MAX_INSTANT_MS) throw ChartError("Invalid date");
  Chart c;
  c.birthUtc = isoUtc(birth);
  for (const Helio& h : BODIES_FROM_SUN)
    c.planets.push_back(makeBodyPosition(h.key, h.glyph, astro::Ecliptic(astro::HelioVector(h.body, birth)).elon));
  c.angles = {0, 0, 0, meanObliquity(birth)};
  c.houseSystem = "whole-sign";
  c.cusps = wholeSignCusps(0);
  return c;
}

int harmonicNumber(double n) {
  if (!std::isfinite(n)) return 1;
  return static_cast<int>(std::clamp(std::floor(n + 0.5), 1.0, 32.0));
}

Chart harmonicChart(const Chart& chart, double n) {
  const double a = harmonicNumber(n);
  Chart h = chart;
  h.angles.ascendant = normalize360(chart.angles.ascendant * a);
  h.angles.mc = normalize360(chart.angles.mc * a);
  for (BodyPosition& p : h.planets) p = makeBodyPosition(p.key, p.glyph, p.longitude * a);
  h.houseSystem = "whole-sign";
  h.cusps = wholeSignCusps(h.angles.ascendant);
  return h;
}

Chart signForecastChart(int sign, int month, int year) {
  const auto t = utcInstant(year, month, 1, 12, 0);
  if (!t || sign < 0 || sign > 11 || month < 1 || month > 12) throw ChartError("Invalid date");
  Chart c;
  c.birthUtc = isoUtc(*t);
  const auto planets = computePlanets(*t);
  c.planets.assign(planets.begin(), planets.end());
  c.angles.ascendant = 30.0 * sign;
  c.angles.mc = std::fmod(c.angles.ascendant + 270, 360);
  c.angles.ramc = 0;
  c.angles.obliquity = 23.4367;
  for (int j = 0; j < 12; ++j) c.cusps[static_cast<std::size_t>(j)] = std::fmod(c.angles.ascendant + 30.0 * j, 360);
  c.houseSystem = "whole-sign";
  return c;
}

}  // namespace orbisk::chart
