/*
 * Draws the receipt as an SVG string on an A4 page, top to bottom, with a running y: name and
 * title, address and tax lines, a rule, the client, the item rows, the totals, then a footer at a
 * fixed place near the bottom. Page collects the markup, escaping each text and writing each
 * coordinate through svgNumber; every text arrives already formatted.
 */
#include "presentation/receipt_svg.h"

#include <algorithm>

#include "presentation/page_style.h"
#include "presentation/svg_text.h"

namespace orbisk::presentation {

namespace {

using namespace page_style;
// Right-aligned texts anchor their end at RIGHT.
constexpr double LEFT = 90, RIGHT = 1150;

struct Page {
  std::string out;

  void text(double x, double y, const std::string& s, double size, const char* fill, bool bold = false,
            bool serif = false, bool right = false) {
    out += "<text x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y) + "\" font-family=\"" + (serif ? SERIF : SANS) +
           "\" font-size=\"" + svgNumber(size) + "\" fill=\"" + fill + "\"";
    if (bold) out += " font-weight=\"700\"";
    if (right) out += " text-anchor=\"end\"";
    out += '>';
    out += svgEscape(s);
    out += "</text>\n";
  }
  void rule(double x1, double x2, double y, double width) {
    out += "<line x1=\"" + svgNumber(x1) + "\" y1=\"" + svgNumber(y) + "\" x2=\"" + svgNumber(x2) + "\" y2=\"" +
           svgNumber(y) + "\" stroke=\"" + RULE + "\" stroke-width=\"" + svgNumber(width) + "\"/>\n";
  }
};

}  // namespace

std::string receiptPageSvg(const ReceiptPage& in) {
  Page p;
  p.out = std::string(
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1240\" height=\"1754\" viewBox=\"0 0 1240 "
              "1754\">\n<rect x=\"0\" y=\"0\" width=\"1240\" height=\"1754\" fill=\"") +
          PAPER + "\"/>\n";
  double y = 130;
  p.text(LEFT, y, in.businessName, 34, INK, true, true);
  p.text(RIGHT, y, in.title, 34, WARM, true, true, true);
  // r is the baseline under the name where the left column starts; the number and date on the
  // right hang from it too.
  const double r = 160;
  y = r;
  if (in.businessAddress) {
    std::size_t start = 0;
    const std::string& a = *in.businessAddress;
    // Splits on "\n", dropping a trailing "\r" and blank lines; a last line without a newline sets
    // start past size, which ends the loop.
    while (start <= a.size()) {
      const auto end = std::min(a.find('\n', start), a.size());
      std::string line = a.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) {
        p.text(LEFT, y, line, 16, SECONDARY);
        y += 22;
      }
      start = end + 1;
    }
  }
  if (in.taxNumberLine) {
    p.text(LEFT, y, *in.taxNumberLine, 16, SECONDARY);
    y += 22;
  }
  p.text(RIGHT, r + 4, in.numberLine, 16, SECONDARY, false, false, true);
  p.text(RIGHT, r + 28, in.dateLine, 16, SECONDARY, false, false, true);
  // The rule goes below the longer column, the left lines or the right one ending at r + 48: with
  // no address and no tax line, y = 208 + 24 = 232.
  y = std::max(y, r + 48) + 24;
  p.rule(LEFT, RIGHT, y, 1.5);
  y += 40;
  p.text(LEFT, y, in.billedTo, 15, SECONDARY, true);
  y += 26;
  p.text(LEFT, y, in.clientName, 22, INK, true, true);
  y += 46;
  p.text(LEFT, y, in.descriptionHead, 15, ACCENT, true);
  p.text(RIGHT, y, in.amountHead, 15, ACCENT, true, false, true);
  y += 12;
  p.rule(LEFT, RIGHT, y, 1);
  y += 30;
  for (const auto& item : in.items) {
    p.text(LEFT, y, item.description, 19, INK);
    p.text(RIGHT, y, item.amount, 19, INK, false, false, true);
    y += 34;
  }
  y += 6;
  // The rule above the totals spans only the right part, from x 620.
  p.rule(620, RIGHT, y, 1);
  y += 30;
  for (const auto& row : in.totals) {
    if (row.ruleAbove) p.rule(660, RIGHT, y - 12, 1);
    const char* colour = row.secondary ? SECONDARY : INK;
    p.text(660, y, row.label, row.strong ? 18 : 16, colour, row.strong);
    p.text(RIGHT, y, row.amount, row.strong ? 18 : 16, colour, row.strong, false, true);
    y += row.strong ? 36 : 28;
  }
  // The footer's rule and text sit at fixed y, independent of how far the rows went.
  p.rule(LEFT, RIGHT, 1676, 1);
  p.text(LEFT, 1694, in.footer, 14, SECONDARY);
  p.out += "</svg>\n";
  return p.out;
}

}  // namespace orbisk::presentation
