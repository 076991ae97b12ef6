/*
 * Turns chart-analysis results into the English text lines each panel shows and sends to its
 * Interpret action, one stateless function per panel. Sign positions go through signAndDegree,
 * which truncates degrees to whole numbers, and orbs through oneDecimal. Each function returns its
 * lines in the order of its input.
 */
#include "presentation/panel_lines.h"

#include <cmath>
#include <cstdio>

#include "chart/zodiac.h"

namespace orbisk::presentation {

using namespace chart;

namespace {

// The degree is floored, so 29.9° prints as "29°"; sign indexes SIGN_NAMES unchecked.
std::string signAndDegree(int sign, double degInSign) {
  return std::string(SIGN_NAMES[static_cast<std::size_t>(sign)]) + " " +
         std::to_string(static_cast<long>(std::floor(degInSign))) + "°";
}

}  // namespace

// Rounds like a browser's toFixed(1): on the exact binary value, a tie going up.
std::string oneDecimal(double x) {
  // NaN and infinities skip the digit work and come back as std::to_string writes them.
  if (!std::isfinite(x)) return std::to_string(x);
  char exact[400];
  // Only the magnitude is printed; the minus sign is added at the end. Reading the binary value's
  // own digits makes 0.25 (exact) a tie that rounds up to 0.3, while 0.15, stored just below,
  // rounds to 0.1.
  std::snprintf(exact, sizeof exact, "%.60f", std::fabs(x));  // glibc writes the exact value
  std::string digits(exact);
  const std::size_t dot = digits.find('.');
  // Integer digits followed by the tenths digit, e.g. 12.345 gives "123", so rounding works on a
  // decimal integer.
  std::string kept = digits.substr(0, dot) + digits.substr(dot + 1, 1);  // tenths as an integer text
  // The hundredths digit alone decides; a 5 or more rounds the magnitude up.
  const bool up = digits[dot + 2] >= '5';
  if (up) {
    // Carry: trailing 9s become 0 and the next digit is raised; if all were 9s a leading 1 is
    // added, so 9.96 gives "99", then "100", then "10.0".
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') kept[static_cast<std::size_t>(i--)] = '0';
    if (i < 0)
      kept.insert(kept.begin(), '1');
    else
      ++kept[static_cast<std::size_t>(i)];
  }
  std::string out = kept.substr(0, kept.size() - 1) + "." + kept.back();
  // A result that rounded to zero gets no minus, so -0.04 prints "0.0".
  const bool zero = out.find_first_not_of("0.") == std::string::npos;
  return (x < 0 && !zero ? "-" : "") + out;
}

std::vector<std::string> sectLines(const Sect& sect) {
  return {std::string(sect.diurnal ? "Diurnal — a day chart (the Sun is above the horizon)"
                                   : "Nocturnal — a night chart (the Sun is below the horizon)") +
          "; sect light (the luminary in charge): " + sect.sectLight};
}

// Counts are read by position: elements fire, earth, air, water; modalities cardinal, fixed,
// mutable; polarities positive, then negative.
std::vector<std::string> balanceLines(const Balance& b) {
  const auto n = [](int v) { return std::to_string(v); };
  return {
      "Elements — Fire " + n(b.elements[0]) + ", Earth " + n(b.elements[1]) + ", Air " + n(b.elements[2]) + ", Water " +
          n(b.elements[3]),
      "Modalities — Cardinal " + n(b.modalities[0]) + ", Fixed " + n(b.modalities[1]) + ", Mutable " +
          n(b.modalities[2]),
      "Polarity — Positive/Yang " + n(b.polarities[0]) + ", Negative/Yin " + n(b.polarities[1]),
  };
}

std::vector<std::string> shapeLines(const ChartShape& shape) {
  std::string line = "Jones chart shape: " + shape.kind;
  // A handle is named only for a bucket shape that has one.
  if (shape.kind == "bucket" && shape.handle) line += ", with handle planet " + *shape.handle;
  return {line};
}

std::vector<std::string> pointLines(const std::vector<ChartExtra>& extras, const Cusps& cusps) {
  std::vector<std::string> lines;
  // Lines follow the order of extras; an extra whose key matches no entry of POINTS gives no line.
  for (const ChartExtra& e : extras)
    for (const PointInfo& p : POINTS)
      if (e.key == p.key) {
        // Sign, degree in sign and house are all read from this one normalized longitude.
        const double lon = normalize360(e.longitude);
        lines.push_back(std::string(p.name) + " in " + signAndDegree(signOf(lon), std::fmod(lon, 30.0)) + ", house " +
                        std::to_string(houseOf(lon, cusps)));
      }
  return lines;
}

std::vector<std::string> declinationLines(const std::vector<Declination>& decs,
                                          const std::vector<DeclinationAspect>& aspects) {
  std::vector<std::string> lines;
  // All declinations come first, then the declination aspects.
  for (const Declination& d : decs)
    lines.push_back(d.key + " declination " + formatDeclination(d.dec) + (d.outOfBounds ? " — OUT OF BOUNDS" : ""));
  for (const DeclinationAspect& a : aspects)
    lines.push_back(a.a + " " + a.kind + " " + a.b + " (orb " + oneDecimal(a.orb) + "°)");
  return lines;
}

std::vector<std::string> fixedStarLines(const std::vector<StarConjunction>& conjunctions) {
  std::vector<std::string> lines;
  for (const StarConjunction& c : conjunctions)
    lines.push_back(c.body + " conjunct the fixed star " + c.star + " (orb " + oneDecimal(c.orb) + "°)");
  return lines;
}

std::vector<std::string> asteroidLines(const std::vector<MinorBodyPosition>& bodies) {
  std::vector<std::string> lines;
  for (const MinorBodyPosition& b : bodies)
    lines.push_back(b.key + " in " + signAndDegree(b.sign, b.degInSign) + (b.retro ? " retrograde" : ""));
  return lines;
}

std::vector<std::string> midpointLines(const std::vector<Midpoint>& midpoints) {
  std::vector<std::string> lines;
  for (const Midpoint& m : midpoints)
    lines.push_back(m.aKey + "/" + m.bKey + " = " + signAndDegree(m.sign, m.degInSign));
  return lines;
}

std::vector<std::string> dignityLines(std::span<const BodyPosition> planets) {
  std::vector<std::string> lines;
  for (const BodyPosition& p : planets) {
    const auto dignity = essentialDignity(p.key, p.sign);
    if (!dignity) continue;
    // Domicile and exaltation count as strong; any other dignity counts as challenged.
    const bool strong = *dignity == "domicile" || *dignity == "exaltation";
    lines.push_back(p.key + " in " + SIGN_NAMES[static_cast<std::size_t>(p.sign)] + " — " + *dignity + " (" +
                    (strong ? "strong" : "challenged") + ")");
  }
  return lines;
}

std::vector<std::string> releasingLines(const ZodiacalReleasing& zr) {
  const auto name = [](int sign) { return std::string(SIGN_NAMES[static_cast<std::size_t>(sign)]); };
  // The lots line and the Level 1 line are always present; a Level 2 line follows only when a
  // current sub-period exists.
  std::vector<std::string> lines = {"Lot of Spirit in " + name(zr.spiritSign) + "; Lot of Fortune in " +
                                    name(zr.fortuneSign) + "."};
  const ReleasingPeriod& l1 = zr.currentL1;
  lines.push_back("Current chapter (Level 1): " + name(l1.sign) + ", time-lord " + l1.ruler +
                  (l1.peak ? ", PEAK (angular to Fortune)" : "") + (l1.lb ? ", loosing of the bond" : "") + ".");
  if (zr.currentL2) {
    const ReleasingPeriod& l2 = *zr.currentL2;
    lines.push_back("Current sub-period (Level 2): " + name(l2.sign) + ", time-lord " + l2.ruler +
                    (l2.peak ? ", PEAK" : "") + (l2.lb ? ", loosing of the bond" : "") + ".");
  }
  return lines;
}

}  // namespace orbisk::presentation
