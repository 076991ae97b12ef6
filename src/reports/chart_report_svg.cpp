// The report page as one SVG drawing: title block, wheel, positions, synastry aspects and
// a footer at a fixed place.
#include <cmath>
#include <sstream>

#include "chart/zodiac.h"
#include "presentation/page_style.h"
#include "presentation/svg_text.h"
#include "presentation/wheel.h"
#include "reports/chart_report.h"
#include "reports/svg_pdf.h"

namespace orbisk::reports {

namespace {

using chart::TEXT_PRESENTATION;
using presentation::svgEscape;

using namespace presentation::page_style;

void text(std::ostringstream& out, double x, double y, double size, const char* color, const std::string& body,
          bool bold = false, const char* family = SANS) {
  out << "<text x=\"" << x << "\" y=\"" << y << "\" font-size=\"" << size << "\" fill=\"" << color
      << "\" font-family=\"" << family << "\"" << (bold ? " font-weight=\"700\"" : "") << ">" << body << "</text>";
}

std::string positionLine(const chart::BodyPosition& b) {
  return svgEscape(b.glyph) + TEXT_PRESENTATION + "  " + std::to_string(static_cast<int>(std::floor(b.degInSign))) +
         "° " + chart::SIGN_GLYPHS[b.sign % 12] + TEXT_PRESENTATION +
         (b.retro ? std::string(" ℞") + TEXT_PRESENTATION : "");
}

// The wheel's own document placed as a nested drawing, scaled from its 620 view box.
std::string nestedWheel(const std::string& wheel, double x, double y, double size) {
  const std::string from = "width=\"620\" height=\"620\"";
  const std::size_t at = wheel.find(from);
  if (at == std::string::npos) return wheel;
  std::ostringstream attrs;
  attrs << "x=\"" << x << "\" y=\"" << y << "\" width=\"" << size << "\" height=\"" << size << "\"";
  return wheel.substr(0, at) + attrs.str() + wheel.substr(at + from.size());
}

}  // namespace

std::vector<std::string> wrapWords(const std::string& textIn, double fontSize, double width) {
  const std::size_t capacity = static_cast<std::size_t>(std::max(8.0, std::floor(width / (0.52 * fontSize))));
  std::vector<std::string> lines;
  std::string line, word;
  std::istringstream words(textIn);
  while (words >> word) {
    // Capacity counts characters, not bytes.
    const auto length = [](const std::string& s) {
      std::size_t n = 0;
      for (unsigned char c : s) n += (c & 0xC0) != 0x80;
      return n;
    };
    if (!line.empty() && length(line) + 1 + length(word) > capacity) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string chartReportFileName(const std::string& title) { return pdfFileName("Orbisk_", title, "Chart"); }

std::string renderChartReportSvg(const ChartReportInput& in, const std::string& today) {
  std::ostringstream out;
  out << R"(<svg xmlns="http://www.w3.org/2000/svg" width="1240" height="1754" viewBox="0 0 1240 1754">)";
  out << R"(<rect x="0" y="0" width="1240" height="1754" fill=")" << PAPER << R"("/>)";
  double y = 110;
  for (const auto& line : wrapWords(in.title, 38, 1080)) {
    text(out, 80, y, 38, INK, svgEscape(line), true, SERIF);
    y += 48;
  }
  if (in.subtitle) {
    for (const auto& line : wrapWords(*in.subtitle, 18, 1080)) {
      text(out, 80, y, 18, SECONDARY, svgEscape(line));
      y += 26;
    }
  }
  text(out, 80, y, 17, SECONDARY, svgEscape(in.labels.houseSystem + ": " + in.houseSystemValue));
  y += 8;
  out << "<line x1=\"80\" y1=\"" << y << "\" x2=\"1160\" y2=\"" << y << R"(" stroke=")" << RULE
      << R"(" stroke-width="1.5"/>)";
  y += 24;

  presentation::WheelOptions wheel;
  wheel.title = in.title;
  wheel.idPrefix = "pdf";
  wheel.angles = in.angles;
  if (in.transits) wheel.transits = *in.transits;
  out << nestedWheel(presentation::renderChartWheel(in.chart, wheel), 190, y, 860);
  y += 890;

  text(out, 80, y, 22, ACCENT, svgEscape(in.labels.positions), true, SERIF);
  y += 30;
  const auto& bodies = in.chart.planets;
  if (in.transits) {
    text(out, 80, y, 15, SECONDARY, svgEscape(in.nameA.value_or("Natal")), true);
    text(out, 630, y, 15, SECONDARY, svgEscape(in.nameB.value_or("Transit")), true);
    y += 26;
    const std::size_t rows = std::max(bodies.size(), in.transits->size());
    for (std::size_t i = 0; i < rows; ++i) {
      if (i < bodies.size()) text(out, 80, y + 30.0 * i, 20, INK, positionLine(bodies[i]));
      if (i < in.transits->size()) text(out, 630, y + 30.0 * i, 20, INK, positionLine((*in.transits)[i]));
    }
    y += 30.0 * rows + 16;
  } else {
    const std::size_t half = (bodies.size() + 1) / 2;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      text(out, i < half ? 80 : 630, y + 30.0 * (i < half ? i : i - half), 20, INK, positionLine(bodies[i]));
    }
    y += 30.0 * half + 16;
  }

  if (in.aspects && !in.aspects->empty()) {
    text(out, 80, y, 22, ACCENT, svgEscape(in.labels.aspects), true, SERIF);
    y += 30;
    const std::size_t n = std::min<std::size_t>(in.aspects->size(), 24);
    const std::size_t half = (n + 1) / 2;
    for (std::size_t i = 0; i < n; ++i) {
      const auto& a = (*in.aspects)[i];
      char orb[32];
      std::snprintf(orb, sizeof orb, "%.1f°", a.orb);
      const std::string body = svgEscape(a.aGlyph) + TEXT_PRESENTATION + " <tspan fill=\"" + svgEscape(a.color) +
                               "\" font-weight=\"700\">" + svgEscape(a.symbol) + TEXT_PRESENTATION + "</tspan> " +
                               svgEscape(a.bGlyph) + TEXT_PRESENTATION + "  <tspan font-size=\"14\" fill=\"" +
                               SECONDARY + "\">" + orb + "</tspan>";
      text(out, i < half ? 80 : 630, y + 28.0 * (i < half ? i : i - half), 19, INK, body);
    }
    y += 28.0 * half + 10;
  }

  out << R"(<line x1="80" y1="1682" x2="1160" y2="1682" stroke=")" << RULE << R"(" stroke-width="1"/>)";
  std::string footer = in.labels.generatedBy + " · " + today;
  if (in.astrologerName && !in.astrologerName->empty()) footer += " · " + *in.astrologerName;
  text(out, 80, 1700, 15, SECONDARY, svgEscape(footer));
  out << "</svg>";
  return out.str();
}

}  // namespace orbisk::reports
