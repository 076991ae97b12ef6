/*
 * Draws a chart wheel as one SVG string. renderChartWheel lays out concentric radii: the zodiac
 * band between R and Z, a planet ring, an optional transit ring and the hub H. Each ring's glyphs
 * are placed with spreadGlyphs so that crowded bodies are pushed apart. The function then draws
 * house cusps, angle labels, aspect lines, the rings and the extra points, in that order. A Frame
 * turns longitudes into angles from the Ascendant, which sits at 9 o'clock, with the zodiac
 * running counter-clockwise. Glyph places are worked out before the cusp lines are drawn, so that
 * gapsAround can break the angular cusps where a glyph or label sits on them.
 */
#include "presentation/wheel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <sstream>
#include <tuple>

#include "chart/zodiac.h"
#include "presentation/palette.h"
#include "presentation/svg_text.h"

namespace orbisk::presentation {

using namespace chart;

namespace {

constexpr const char* PAPER = palette::PAPER_BG;
constexpr const char* INK = palette::INK_PRIMARY;
constexpr const char* GREY = palette::INK_SECONDARY;
constexpr const char* RULE = palette::BORDER_FINE;
constexpr const char* GREEN = palette::SAGE_PRIMARY;
constexpr const char* GOLD = palette::CLAY_WARM;
constexpr const char* RED = palette::ALERT_RED;
constexpr const char* WHITE = palette::PAPER_CARD;

// .cw-dim fades a body to 0.13 and an aspect to 0.05, and the transition animates the change.
constexpr const char* STYLE =
    ".cw-body{cursor:pointer}.cw-asp-hit{cursor:pointer}.cw-body,.cw-asp{transition:opacity .15s ease}"
    ".cw-dim{opacity:.13}.cw-asp.cw-dim{opacity:.05}.cw-body:focus{outline:none}";

// The page's sans stack with its symbol font, carried by the drawing itself so that the
// printed report sets the wheel as the screen does.
constexpr const char* FONT = "Inter, Helvetica, Arial, 'Noto Sans Symbols', sans-serif";

// Text is centred on its point and hidden from screen readers; the desc element carries the chart
// in words.
constexpr const char* TEXT_ATTRS = R"( text-anchor="middle" dominant-baseline="central" aria-hidden="true")";

// A red ℞ raised 2 units, at the font size given as text.
std::string retroMark(const char* size) {
  return std::string(R"(<tspan fill=")") + RED + R"(" font-size=")" + size + R"(" dy="-2">℞</tspan>)";
}

// Floors rather than rounds, so 29.9 shows as "29°" and never as "30°".
std::string degreeText(double degInSign) { return std::to_string(static_cast<int>(std::floor(degInSign))) + "°"; }

// The drawing's frame: the centre, the radii and the Ascendant that sits at 9 o'clock.
struct Frame {
  // cx is both the x and the y of the centre, because the drawing is square. asc is the longitude
  // that maps to 9 o'clock.
  double cx, asc;

  // `rel` is a longitude already measured from the Ascendant.
  std::string at(double rel, double radius, const char* xName = "x", const char* yName = "y") const {
    // Adding 180 puts rel 0 at 9 o'clock. Subtracting the sine flips SVG's downward y, so rel 90
    // lands at the bottom, at (cx, cx + radius), and longitudes run counter-clockwise.
    const double a = (180.0 + normalize360(rel)) * std::numbers::pi / 180.0;
    return std::string(" ") + xName + "=\"" + svgNumber(cx + radius * std::cos(a)) + "\" " + yName + "=\"" +
           svgNumber(cx - radius * std::sin(a)) + "\"";
  }
  // The same point as at(), written as "x y" for path data.
  std::string xy(double rel, double radius) const {
    const double a = (180.0 + normalize360(rel)) * std::numbers::pi / 180.0;
    return svgNumber(cx + radius * std::cos(a)) + " " + svgNumber(cx - radius * std::sin(a));
  }
  // With the Ascendant at 100, longitude 40 gives 300.
  double rel(double longitude) const { return normalize360(longitude - asc); }

  // Unfilled: a PDF of the drawing fills before it strokes, and some viewers paint a filled
  // line as a solid hairline over its dashes.
  std::string line(double rel1, double r1, double rel2, double r2) const {
    return "<line" + at(rel1, r1, "x1", "y1") + at(rel2, r2, "x2", "y2") + " fill=\"none\"";
  }
};

// c serves as both cx and cy. A null stroke leaves out the stroke attributes entirely.
std::string circle(double c, double r, const char* fill, const char* stroke, double width) {
  std::string s = "<circle cx=\"" + svgNumber(c) + "\" cy=\"" + svgNumber(c) + "\" r=\"" + svgNumber(r) + "\" fill=\"" +
                  fill + "\"";
  if (stroke) s += std::string(" stroke=\"") + stroke + "\" stroke-width=\"" + svgNumber(width) + "\"";
  return s + "/>";
}

// The id uses the same "ring:key" form as the aspect groups' data-a and data-b, so a body can be
// matched to its aspects.
std::string bodyGroupOpen(const std::string& classes, const std::string& id, const std::string& key) {
  return "<g class=\"" + classes + "\" data-body=\"" + svgEscape(id) +
         "\" tabindex=\"0\" role=\"button\" aria-label=\"" + svgEscape(key) + "\">";
}

// Ticks run from tickOuter to tickInner, glyphs sit at glyphRadius, and the degree labels sit at
// labelRadius.
struct RingStyle {
  const char* ring;  // "natal" or "transit"
  double glyphRadius, tickOuter, tickInner, labelRadius, fontSize;
  const char* color;
};

// Where a ring's glyphs stand, as angles from the Ascendant, pushed apart where crowded.
std::vector<double> ringAngles(const Frame& f, const std::vector<BodyPosition>& bodies, const RingStyle& s) {
  // The minimum gap is the angle that 1.25 font sizes take up at the glyph radius, clamped to
  // 4–14°. For example, font 18 at radius 200 gives 0.1125 rad, about 6.4°.
  const double m = std::clamp(1.25 * s.fontSize / s.glyphRadius * 180.0 / std::numbers::pi, 4.0, 14.0);
  std::vector<double> raw;
  for (const auto& b : bodies) raw.push_back(f.rel(b.longitude));
  return spreadGlyphs(raw, m);
}

void drawRing(std::ostringstream& out, const Frame& f, const std::vector<BodyPosition>& bodies, const RingStyle& s,
              const std::vector<double>& adjusted) {
  // The true angles are needed for the ticks. adjusted matches bodies index by index, because
  // spreadGlyphs keeps the input order.
  std::vector<double> raw;
  for (const auto& b : bodies) raw.push_back(f.rel(b.longitude));
  for (std::size_t k = 0; k < bodies.size(); ++k) {
    const BodyPosition& b = bodies[k];
    out << bodyGroupOpen("cw-body", std::string(s.ring) + ":" + b.key, b.key);
    out << f.line(raw[k], s.tickOuter, raw[k], s.tickInner) << " stroke=\"" << GREY << "\" stroke-width=\"1\"/>";
    // A leader line is drawn only when a glyph was moved more than 1.5°. wrap180 makes a move from
    // 359 to 1 count as 2°, not 358°.
    if (std::abs(wrap180(adjusted[k] - raw[k])) > 1.5) {
      out << f.line(raw[k], s.tickInner, adjusted[k], s.glyphRadius) << " stroke=\"" << RULE
          << "\" stroke-width=\"0.6\"/>";
    }
    // An invisible disc gives the group a round pointer target around the glyph.
    out << "<circle" << f.at(adjusted[k], s.glyphRadius, "cx", "cy") << " r=\"" << svgNumber(0.8 * s.fontSize)
        << "\" fill=\"transparent\"/>";
    out << "<text" << f.at(adjusted[k], s.glyphRadius) << " font-size=\"" << svgNumber(s.fontSize) << "\" fill=\""
        << s.color << "\"" << TEXT_ATTRS << ">" << svgEscape(b.glyph) << TEXT_PRESENTATION << "</text>";
    out << "<text" << f.at(adjusted[k], s.labelRadius) << " font-size=\"8\" fill=\"" << GREY << "\"" << TEXT_ATTRS
        << ">" << degreeText(b.degInSign) << (b.retro ? retroMark("7") : "") << "</text>";
    out << "</g>";
  }
}

// A text drawn on the wheel, seen as a disc: its angle from the Ascendant, its distance
// from the centre and about half its size.
struct Mark {
  double rel, radius, half;
};

std::vector<Mark> ringMarks(const RingStyle& s, const std::vector<double>& adjusted) {
  std::vector<Mark> marks;
  for (double a : adjusted) {
    // The glyph's disc is about 0.55 of its font size; the degree label's disc is taken as 9
    // units.
    marks.push_back({a, s.glyphRadius, 0.55 * s.fontSize});
    marks.push_back({a, s.labelRadius, 9});
  }
  return marks;
}

// The dash pattern that breaks an angle's cusp line (from the hub outwards, `length` long)
// where a glyph or a degree label sits on it; empty when nothing does.
std::string gapsAround(double cuspRel, double hub, double length, const std::vector<Mark>& marks) {
  // along is a mark's distance along the cusp direction and across its distance off the line.
  // Marks behind the centre, or farther off than their half size, are skipped. Each gap is the
  // chord the disc cuts plus PAD, measured from the hub and clipped to [0, length]. For example, a
  // mark on the cusp at radius 150 with half 9 and hub 100 gives w = 11 and a gap from 39 to 61.
  constexpr double PAD = 2;
  std::vector<std::pair<double, double>> gaps;
  for (const Mark& m : marks) {
    const double d = (m.rel - cuspRel) * std::numbers::pi / 180.0;
    const double along = m.radius * std::cos(d), across = std::abs(m.radius * std::sin(d));
    if (along <= 0 || across >= m.half) continue;
    const double w = std::sqrt(m.half * m.half - across * across) + PAD;
    const double from = std::max(0.0, along - w - hub), to = std::min(length, along + w - hub);
    if (from < to) gaps.emplace_back(from, to);
  }
  if (gaps.empty()) return "";
  // Gaps are sorted and overlapping ones are merged, so the dash list always moves outwards.
  std::sort(gaps.begin(), gaps.end());
  std::vector<std::pair<double, double>> merged{gaps.front()};
  for (const auto& g : gaps) {
    if (g.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, g.second);
    else
      merged.push_back(g);
  }
  // Drawn and gap lengths alternate, starting at the hub. A final gap of the whole length stops
  // the pattern from repeating. A gap of 39–61 on length 200 gives "39 22 139 200".
  std::string dashes;
  double drawnTo = 0;
  for (const auto& [from, to] : merged) {
    dashes += svgNumber(from - drawnTo) + " " + svgNumber(to - from) + " ";
    drawnTo = to;
  }
  return dashes + svgNumber(length - drawnTo) + " " + svgNumber(length);
}

// Where an angle's label stands, as an angle from the Ascendant: on the angle, unless its
// box would touch the glyph of the sign it falls in; then stepped along the band, away
// from the glyph, until it clears. Sizes are the drawing's units (label 10, glyphs 20).
double labelRel(const Frame& f, double angle, double labelRadius, double glyphRadius, double halfWidth) {
  // glyphRel is the middle of the sign holding the angle. side steps the label away from that
  // glyph, in 0.5° steps up to 12°. An angle at 20° sits 5° past the 15° glyph, so it moves
  // towards later longitudes. The label clears the glyph once the x or the y separation exceeds
  // the two half sizes. xy is relative to the centre, which is enough because only differences are
  // compared.
  constexpr double HALF_HEIGHT = 6, GLYPH_HALF = 11, STEP = 0.5, MOST = 12;
  const double rel = f.rel(angle);
  const double glyphRel = f.rel(std::floor(normalize360(angle) / 30.0) * 30.0 + 15.0);
  const double side = wrap180(rel - glyphRel) < 0 ? -1 : 1;
  const auto xy = [](double r, double radius) {
    const double a = (180.0 + r) * std::numbers::pi / 180.0;
    return std::pair{radius * std::cos(a), -radius * std::sin(a)};
  };
  const auto [gx, gy] = xy(glyphRel, glyphRadius);
  for (double step = 0; step <= MOST; step += STEP) {
    const auto [lx, ly] = xy(rel + side * step, labelRadius);
    if (std::abs(lx - gx) >= halfWidth + GLYPH_HALF || std::abs(ly - gy) >= HALF_HEIGHT + GLYPH_HALF)
      return rel + side * step;
  }
  // When no step clears the glyph, the label stays at the furthest step.
  return rel + side * MOST;
}

void aspectLine(std::ostringstream& out, const Frame& f, double hub, double lonA, double lonB, const std::string& idA,
                const std::string& idB, const AspectDef& def, const char* opacity, bool dashed) {
  // Both ends sit on the hub circle, so every aspect is a chord inside the hub.
  const std::string ends = f.line(f.rel(lonA), hub, f.rel(lonB), hub);
  out << "<g class=\"cw-asp\" data-a=\"" << svgEscape(idA) << "\" data-b=\"" << svgEscape(idB) << "\">";
  out << ends << R"( stroke="transparent" stroke-width="11" class="cw-asp-hit"/>)";
  out << ends << " stroke=\"" << def.color << "\" stroke-width=\"1\" opacity=\"" << opacity << "\""
      << (dashed ? R"( stroke-dasharray="3 3")" : "") << "/>";
  out << "</g>";
}

// For the desc text: each body's key, whole degree and sign name, plus " retrograde" when it is
// retrograde, joined by commas.
std::string placements(const std::vector<BodyPosition>& bodies) {
  std::string s;
  for (std::size_t k = 0; k < bodies.size(); ++k) {
    const auto& b = bodies[k];
    if (k) s += ", ";
    s += b.key + " " + degreeText(b.degInSign) + " " + SIGN_NAMES[b.sign % 12] + (b.retro ? " retrograde" : "");
  }
  return s;
}

std::string description(const Chart& chart, const std::vector<BodyPosition>& transits, bool angles) {
  std::string d = transits.empty() ? "Natal chart. " : "Bi-wheel chart. ";
  // The Ascendant is named only when the chart has angles.
  if (angles) d += std::string("Ascendant in ") + SIGN_NAMES[signOf(chart.angles.ascendant)] + ". ";
  d += placements(chart.planets) + ".";
  if (!transits.empty()) d += " Transit: " + placements(transits) + ".";
  return d;
}

}  // namespace

bool viewHasAngles(const chart::ChartView& view) { return view.frame != "heliocentric"; }

// Each pass walks the sorted angles as a circle, with the last pair measured across 360. Any pair
// closer than m is pushed apart by half the shortfall each way. With 10 and 12 and m 6, the gap of
// 2 becomes 8 and 14. Values may leave [0, 360) during the passes and are normalized only at the
// end. Fewer than two angles come back unchanged.
std::vector<double> spreadGlyphs(const std::vector<double>& angles, double m) {
  const std::size_t n = angles.size();
  if (n < 2) return angles;
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return angles[a] < angles[b]; });
  std::vector<double> v(n);
  for (std::size_t k = 0; k < n; ++k) v[k] = angles[order[k]];
  for (int pass = 0; pass < 80; ++pass) {
    bool changed = false;
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t next = (k + 1) % n;
      const double gap = v[next] - v[k] + (k == n - 1 ? 360.0 : 0.0);
      if (gap < m - 0.000001) {
        const double push = (m - gap) / 2;
        v[k] -= push;
        v[next] += push;
        changed = true;
      }
    }
    // Stops early on a pass that moves nothing.
    if (!changed) break;
  }
  std::vector<double> out(n);
  // Each value goes back to its input index.
  for (std::size_t k = 0; k < n; ++k) out[order[k]] = normalize360(v[k]);
  return out;
}

std::string renderChartWheel(const Chart& chart, const WheelOptions& o) {
  const double S = o.size;
  // At size 620 this gives c 310, R 300 (rim), Z 262 (inner edge of the zodiac band), H 138 (hub)
  // and F 226 (inner edge of the transit ring).
  const double c = S / 2, R = S / 2 - 10, Z = R - 38, H = 0.46 * R, F = Z - 36;
  const bool bi = !o.transits.empty();
  // The natal glyph radius G is 200 on a bi-wheel and 222 on a single wheel, at size 620. The
  // extras' radius E is 178 and 192.
  const double G = bi ? Z - 62 : Z - 40;
  const double tickEnd = bi ? F : Z;
  const double E = bi ? G - 22 : G - 30;
  const Frame f{c, chart.angles.ascendant};
  const std::string p = svgEscape(o.idPrefix);
  const std::string size = svgNumber(S);
  const std::string title = !o.title.empty() ? o.title : bi ? "Bi-wheel chart" : "Natal chart wheel";

  std::ostringstream out;
  // The title and desc ids carry the prefix, so several wheels on one page keep unique ids.
  out << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 )" << size << " " << size << "\" width=\"" << size
      << "\" height=\"" << size << "\" font-family=\"" << FONT << "\" role=\"img\" aria-labelledby=\"" << p << "-title "
      << p << "-desc\">";
  out << "<title id=\"" << p << "-title\">" << svgEscape(title) << "</title>";
  out << "<desc id=\"" << p << "-desc\">" << svgEscape(description(chart, o.transits, o.angles)) << "</desc>";
  out << "<style>" << STYLE << "</style>";
  out << "<rect x=\"0\" y=\"0\" width=\"" << size << "\" height=\"" << size << "\" fill=\"" << PAPER << "\"/>";

  // The discs are drawn from largest to smallest, so each fill covers the middle of the one before
  // and leaves rings.
  out << circle(c, R, WHITE, INK, 1.5) << circle(c, Z, PAPER, RULE, 1);
  out << (bi ? circle(c, F, WHITE, RULE, 1) : circle(c, G + 14, WHITE, RULE, 1));
  out << circle(c, H, PAPER, RULE, 1);

  for (int j = 0; j < 12; ++j) {
    // Sign j spans longitudes 30j to 30j + 30, whatever the house system.
    const double a = f.rel(30.0 * j), b = f.rel(30.0 * (j + 1));
    // Each band is the outer arc from a to b, a line inwards, then the inner arc back with the
    // opposite sweep. The large-arc flag is 0 because each arc is 30°.
    out << "<path d=\"M " << f.xy(a, R) << " A " << svgNumber(R) << " " << svgNumber(R) << " 0 0 0 " << f.xy(b, R)
        << " L " << f.xy(b, Z) << " A " << svgNumber(Z) << " " << svgNumber(Z) << " 0 0 1 " << f.xy(a, Z)
        << " Z\" fill=\"" << (j % 2 == 0 ? palette::SAND_BAND : palette::SAND_LIGHT) << "\" stroke=\"" << RULE
        << "\" stroke-width=\"0.75\"/>";
    // Each sign's glyph sits 15° into its sign, halfway across the band.
    out << "<text" << f.at(f.rel(30.0 * j + 15), (R + Z) / 2) << " font-size=\"20\" fill=\"" << GREEN << "\""
        << TEXT_ATTRS << ">" << SIGN_GLYPHS[j] << TEXT_PRESENTATION << "</text>";
  }

  // The rings' places come first: an angle's cusp line leaves room for what sits on it.
  const RingStyle natalStyle{"natal", G, tickEnd, tickEnd - 8, G - 18, 18, INK};
  const RingStyle outerStyle{"transit", Z - 20, Z, Z - 10, Z - 33, 15, GOLD};
  const std::vector<double> natalAngles = ringAngles(f, chart.planets, natalStyle);
  const std::vector<double> outerAngles = ringAngles(f, o.transits, outerStyle);
  // Collects every glyph and label disc before any cusp is drawn. Extras add their glyph at E and
  // their degree label at E − 11.
  std::vector<Mark> marks = ringMarks(natalStyle, natalAngles);
  for (const Mark& m : ringMarks(outerStyle, outerAngles)) marks.push_back(m);
  for (const auto& x : o.extras) {
    marks.push_back({f.rel(x.longitude), E, 7});
    marks.push_back({f.rel(x.longitude), E - 11, 6});
  }

  for (int i = 0; i < 12; ++i) {
    const double cusp = chart.cusps[i];
    // A chart without angles (heliocentric) has no angular houses to stress.
    const bool angular = o.angles && i % 3 == 0;
    const std::string gaps = angular ? gapsAround(f.rel(cusp), H, Z - H, marks) : "";
    out << f.line(f.rel(cusp), H, f.rel(cusp), Z)
        << (angular ? std::string(" stroke=\"") + INK + "\" stroke-width=\"1.6\"" +
                          (gaps.empty() ? "" : " stroke-dasharray=\"" + gaps + "\"") + "/>"
                    : std::string(" stroke=\"") + RULE + "\" stroke-width=\"0.75\" stroke-dasharray=\"2 3\"/>");
    // normalize360 handles a house that crosses 0°. A cusp at 350 with the next at 20 spans 30°,
    // so its number goes at 365, and rel() brings that back into range.
    const double middle = cusp + normalize360(chart.cusps[(i + 1) % 12] - cusp) / 2;
    out << "<text" << f.at(f.rel(middle), H + 18) << " font-size=\"11\" fill=\"" << GREY << "\"" << TEXT_ATTRS << ">"
        << i + 1 << "</text>";
  }

  if (bi) {
    // Drawn unfilled after the cusp lines, so the transit ring's edge lies on top of them.
    out << "<circle cx=\"" << svgNumber(c) << "\" cy=\"" << svgNumber(c) << "\" r=\"" << svgNumber(F)
        << "\" fill=\"none\" stroke=\"" << RULE << "\" stroke-width=\"1\"/>";
  }

  // Half the width of each label ("ASC" bold at size 10 is about 20 units wide).
  for (const auto& [label, lon, halfWidth] :
       {std::tuple{"ASC", chart.angles.ascendant, 10.0}, std::tuple{"MC", chart.angles.mc, 8.0}}) {
    // A chart without angles skips both the ASC and the MC.
    if (!o.angles) break;
    // A gold dot marks the angle on the rim. The label stands inside the rim, shifted by labelRel
    // when needed.
    out << "<circle" << f.at(f.rel(lon), R, "cx", "cy") << " r=\"2.5\" fill=\"" << GOLD << "\"/>";
    out << "<text" << f.at(labelRel(f, lon, R - 14, (R + Z) / 2, halfWidth), R - 14)
        << " font-size=\"10\" font-weight=\"700\" fill=\"" << GOLD << "\"" << TEXT_ATTRS << ">" << label << "</text>";
  }

  // A null pointer leaves matchAspect to use its own orbs.
  const OrbSettings* settings = o.aspectSettings ? &*o.aspectSettings : nullptr;
  const auto& natal = chart.planets;
  out << "<g class=\"cw-asps\">";
  // A bi-wheel links every transit–natal pair. A single wheel links each unordered natal pair
  // once, because j starts at i + 1.
  if (bi) {
    for (const auto& t : o.transits) {
      for (const auto& n : natal) {
        if (const AspectDef* def = matchAspect(t.longitude, n.longitude, settings)) {
          aspectLine(out, f, H, t.longitude, n.longitude, "transit:" + t.key, "natal:" + n.key, *def, "0.5", false);
        }
      }
    }
  } else {
    for (std::size_t i = 0; i < natal.size(); ++i) {
      for (std::size_t j = i + 1; j < natal.size(); ++j) {
        if (const AspectDef* def = matchAspect(natal[i].longitude, natal[j].longitude, settings)) {
          aspectLine(out, f, H, natal[i].longitude, natal[j].longitude, "natal:" + natal[i].key,
                     "natal:" + natal[j].key, *def, "0.55", false);
        }
      }
    }
  }
  // Extra points are matched only against natal bodies and drawn dashed and fainter.
  for (const auto& x : o.extras) {
    for (const auto& n : natal) {
      if (const AspectDef* def = matchAspect(x.longitude, n.longitude, settings)) {
        aspectLine(out, f, H, x.longitude, n.longitude, "extra:" + x.key, "natal:" + n.key, *def, "0.45", true);
      }
    }
  }
  out << "</g>";

  // The rings are drawn after the aspect lines, so the glyphs sit above the chords.
  drawRing(out, f, natal, natalStyle, natalAngles);
  if (bi) drawRing(out, f, o.transits, outerStyle, outerAngles);

  // Each extra is drawn at the same radii, E and E − 11, that were added to marks. Its degree is
  // taken from the longitude, since an extra carries no degInSign.
  for (const auto& x : o.extras) {
    const double rel = f.rel(x.longitude);
    out << bodyGroupOpen("cw-body cw-extra", "extra:" + x.key, x.key);
    out << f.line(rel, E + 12, rel, E + 4) << " stroke=\"" << GREEN << "\" stroke-width=\"0.9\"/>";
    out << "<circle" << f.at(rel, E, "cx", "cy") << " r=\"11\" fill=\"transparent\"/>";
    out << "<text" << f.at(rel, E) << " font-size=\"13\" fill=\"" << GREEN << "\"" << TEXT_ATTRS << ">"
        << svgEscape(x.glyph) << TEXT_PRESENTATION << "</text>";
    out << "<text" << f.at(rel, E - 11) << " font-size=\"7\" fill=\"" << GREY << "\"" << TEXT_ATTRS << ">"
        << degreeText(std::fmod(normalize360(x.longitude), 30.0)) << (x.retro ? retroMark("6") : "") << "</text>";
    out << "</g>";
  }

  out << "</svg>";
  return out.str();
}

}  // namespace orbisk::presentation
