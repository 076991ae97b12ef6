// The report pages as SVG drawings: title block, wheel, positions, synastry aspects and a
// footer at a fixed place. An aspect list that would run into the footer continues on a
// further page.
#include <cmath>
#include <sstream>

#include "base/text_limits.h"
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

// The longest word a line keeps whole: the longest name the practice takes.
constexpr std::size_t LONGEST_WHOLE_WORD = base::MAX_NAME_CHARACTERS;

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

// The lowest baseline of a content line: its descenders stay clear of the footer's rule.
constexpr double CONTENT_BOTTOM = 1660;
constexpr double PAGE_TOP = 110;
constexpr double ASPECT_ROW = 28;

void openPage(std::ostringstream& out) {
  out << R"(<svg xmlns="http://www.w3.org/2000/svg" width="1240" height="1754" viewBox="0 0 1240 1754">)";
  out << R"(<rect x="0" y="0" width="1240" height="1754" fill=")" << PAPER << R"("/>)";
}

// The footer, then the page goes into `pages` and `out` starts empty.
void closePage(std::ostringstream& out, std::vector<std::string>& pages, const ChartReportInput& in,
               const std::string& today) {
  out << R"(<line x1="80" y1="1682" x2="1160" y2="1682" stroke=")" << RULE << R"(" stroke-width="1"/>)";
  std::string footer = in.labels.generatedBy + " · " + today;
  if (in.astrologerName && !in.astrologerName->empty()) footer += " · " + *in.astrologerName;
  text(out, 80, 1700, 15, SECONDARY, svgEscape(footer));
  out << "</svg>";
  pages.push_back(out.str());
  out.str("");
}

std::string aspectLine(const chart::AspectHit& a) {
  char orb[32];
  std::snprintf(orb, sizeof orb, "%.1f°", a.orb);
  return svgEscape(a.aGlyph) + TEXT_PRESENTATION + " <tspan fill=\"" + svgEscape(a.color) + "\" font-weight=\"700\">" +
         svgEscape(a.symbol) + TEXT_PRESENTATION + "</tspan> " + svgEscape(a.bGlyph) + TEXT_PRESENTATION +
         "  <tspan font-size=\"14\" fill=\"" + SECONDARY + "\">" + orb + "</tspan>";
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
  std::string line;
  std::size_t lineLength = 0;  // in characters, as the capacity counts
  const auto add = [&](std::string_view word) {
    const std::size_t length = base::characterCount(word);
    if (!line.empty() && lineLength + 1 + length > capacity) {
      lines.push_back(std::move(line));
      line.clear();
      lineLength = 0;
    }
    if (!line.empty()) {
      line += ' ';
      ++lineLength;
    }
    line += word;
    lineLength += length;
  };
  std::string word;
  std::istringstream words(textIn);
  while (words >> word) {
    // A longer word than any name is cut into pieces of that length: the drawing's text
    // engine takes time growing faster than the length of one unbroken line.
    std::size_t start = 0, count = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
      if ((static_cast<unsigned char>(word[i]) & 0xC0) == 0x80) continue;
      if (count == LONGEST_WHOLE_WORD) {
        add(std::string_view(word).substr(start, i - start));
        start = i;
        count = 0;
      }
      ++count;
    }
    add(std::string_view(word).substr(start));
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string chartReportFileName(const std::string& title) { return pdfFileName("Orbisk_", title, "Chart"); }

std::vector<std::string> renderChartReportPages(const ChartReportInput& in, const std::string& today) {
  std::vector<std::string> pages;
  std::ostringstream out;
  openPage(out);
  double y = PAGE_TOP;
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
    // Two columns, the first half on the left, as many rows as fit above the footer; what
    // is left continues the same way on a further page under the report's title.
    const std::size_t n = std::min<std::size_t>(in.aspects->size(), 24);
    std::size_t next = 0;
    while (next < n) {
      const double firstRow = y + 30;
      if (firstRow > CONTENT_BOTTOM) {
        closePage(out, pages, in, today);
        openPage(out);
        text(out, 80, PAGE_TOP, 17, SECONDARY, svgEscape(in.title));
        y = PAGE_TOP + 40;
        continue;
      }
      const auto fit = static_cast<std::size_t>(std::floor((CONTENT_BOTTOM - firstRow) / ASPECT_ROW)) + 1;
      text(out, 80, y, 22, ACCENT, svgEscape(in.labels.aspects), true, SERIF);
      y = firstRow;
      const std::size_t left = n - next;
      const std::size_t half = std::min((left + 1) / 2, fit);
      const std::size_t count = std::min(left, 2 * half);
      for (std::size_t i = 0; i < count; ++i)
        text(out, i < half ? 80 : 630, y + ASPECT_ROW * (i < half ? i : i - half), 19, INK,
             aspectLine((*in.aspects)[next + i]));
      y += ASPECT_ROW * half + 10;
      next += count;
      if (next < n) y = CONTENT_BOTTOM + 1;  // the rest goes on the next page
    }
  }

  closePage(out, pages, in, today);
  return pages;
}

}  // namespace orbisk::reports
