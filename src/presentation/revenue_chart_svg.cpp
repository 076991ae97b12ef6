/*
 * Draws a year's revenue chart as SVG in a plot from x 48 to 704 and y 16 to 272, scaling every
 * amount against chart.top. It writes grid lines with labels, for each month a group of bars side
 * by side with one per currency, a dashed trend line with dots per currency, month labels, then an
 * invisible hit rectangle per month. Twelve months are read, each with at least chart.currencies
 * amounts, indexed without checks.
 */
#include "presentation/revenue_chart_svg.h"

#include <algorithm>
#include <array>

#include "presentation/palette.h"
#include "presentation/svg_text.h"

namespace orbisk::presentation {

namespace {

constexpr std::array<const char*, 6> COLOURS = {palette::SAGE_PRIMARY, palette::CLAY_WARM, palette::RUST,
                                                palette::INK_PRIMARY,  palette::SAGE_GREY, palette::CLAY_DEEP};

std::string num(double v) { return svgNumber(v); }

}  // namespace

// Colours repeat after six currencies: k = 7 gets the second one.
const char* revenueColour(std::size_t k) { return COLOURS[k % COLOURS.size()]; }

std::string revenueChartSvg(const RevenueChart& chart) {
  const double top = chart.top;
  // Amount 0 sits on the baseline at 272 and chart.top at 16; with top 1000, 500 lands at 272 -
  // 128 = 144.
  const auto yOf = [&](double v) { return 272 - v / top * 256; };
  // 656 units split into twelve month slots; a month's centre is the middle of its slot.
  const double slot = 656.0 / 12;
  const auto centre = [&](int i) { return 48 + slot * (i + 0.5); };
  const auto amount = [&](int i, std::size_t k) { return chart.months[static_cast<std::size_t>(i)].amounts[k]; };
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 720 300\" width=\"100%\" role=\"img\">\n";
  for (const RevenueChartTick& tick : chart.ticks) {
    const double y = yOf(tick.value);
    out += "<line x1=\"48\" x2=\"704\" y1=\"" + num(y) + "\" y2=\"" + num(y) + "\" stroke=\"" + palette::BORDER_FINE +
           "\" stroke-width=\"1\"/>\n";
    out += "<text x=\"42\" y=\"" + num(y + 3) + "\" text-anchor=\"end\" font-size=\"9\" fill=\"" + palette::MUTED_GREY +
           "\">" + svgEscape(tick.text) + "</text>\n";
  }
  const std::size_t n = chart.currencies;
  const double group = 0.62 * slot;
  // The bars fill 62% of a slot, shared evenly among currencies; each is drawn 1.5 narrower than
  // its share, but never under 1 unit.
  const double share = n > 1 ? group / static_cast<double>(n) : group;
  for (int i = 0; i < 12; ++i) {
    out += "<g class=\"revenue-bars\" data-month=\"" + std::to_string(i) + "\">";
    for (std::size_t k = 0; k < n; ++k) {
      const double a = amount(i, k);
      // Zero or negative amounts draw no bar and no dot, though the trend line still passes
      // through them.
      if (a <= 0) continue;
      const double h = a / top * 256;
      out += "<rect x=\"" + num(centre(i) - group / 2 + static_cast<double>(k) * share) + "\" y=\"" + num(272 - h) +
             "\" width=\"" + num(std::max(1.0, share - 1.5)) + "\" height=\"" + num(h) + "\" rx=\"1.5\" fill=\"" +
             revenueColour(k) + "\"/>";
    }
    out += "</g>\n";
  }
  for (std::size_t k = 0; k < n; ++k) {
    std::string points;
    for (int i = 0; i < 12; ++i) {
      if (i) points += ' ';
      points += num(centre(i));
      points += ',';
      points += num(yOf(amount(i, k)));
    }
    out += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + revenueColour(k) +
           "\" stroke-width=\"1.2\" stroke-dasharray=\"3 3\" opacity=\"0.5\"/>\n";
    for (int i = 0; i < 12; ++i)
      if (amount(i, k) > 0)
        out += "<circle cx=\"" + num(centre(i)) + "\" cy=\"" + num(yOf(amount(i, k))) + "\" r=\"1.8\" fill=\"" +
               revenueColour(k) + "\"/>\n";
  }
  for (int i = 0; i < 12; ++i)
    out += "<text x=\"" + num(centre(i)) + "\" y=\"290\" text-anchor=\"middle\" font-size=\"9\" fill=\"" +
           palette::INK_SECONDARY + "\">" + svgEscape(chart.months[static_cast<std::size_t>(i)].label) + "</text>\n";
  // Drawn last, so the hit areas lie over everything else across each whole slot.
  for (int i = 0; i < 12; ++i)
    out += "<rect class=\"revenue-hit\" data-month=\"" + std::to_string(i) + "\" x=\"" + num(48 + slot * i) +
           "\" y=\"16\" width=\"" + num(slot) + "\" height=\"256\" fill=\"transparent\"/>\n";
  out += "</svg>\n";
  return out;
}

}  // namespace orbisk::presentation
