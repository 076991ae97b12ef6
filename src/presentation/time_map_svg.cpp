/*
 * Renders a transit time map as SVG and as JSON. Time runs left to right from map.start to
 * map.end, and ecliptic longitude top to bottom with one band per sign. The SVG draws the bands, a
 * line at each 1 January in range, dotted lines at natal points, polylines per transiting body and
 * a dot with a tooltip per hit, the tooltip's month coming from MonthYear. timeMapColour gives the
 * body colours, which timeMapJson also writes into each series.
 */
#include "presentation/time_map_svg.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>
#include <sstream>

#include "chart/zodiac.h"
#include "i18n/strings.h"
#include "presentation/palette.h"
#include "presentation/svg_text.h"

namespace orbisk::presentation {

using namespace chart;

namespace {

// The raw numbers in the markup below repeat these edges (34, 14, width 766, height 440).
constexpr double LEFT = 34, RIGHT = 800, TOP = 14, BOTTOM = 454;

// Short month and year in the UI language, as a UTC date ("Mar 2027").
class MonthYear {
 public:
  // A bad tag or failed formatter leaves fmt_ empty instead of throwing; the formatter runs in
  // UTC.
  explicit MonthYear(const std::string& language) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(i18n::localeTag(language), status);
    // ICU calls return at once on a failed status, so the error from parsing the tag must be
    // cleared first.
    status = U_ZERO_ERROR;
    fmt_.reset(icu::DateFormat::createInstanceForSkeleton("yMMM", locale, status));
    if (U_FAILURE(status)) fmt_.reset();
    if (fmt_) fmt_->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
  }
  std::string operator()(Instant t) const {
    // Without a formatter, the first seven characters of isoUtc's text are shown.
    if (!fmt_) return isoUtc(t).substr(0, 7);
    icu::UnicodeString text;
    fmt_->format(static_cast<UDate>(t), text);
    std::string out;
    text.toUTF8String(out);
    return out;
  }

 private:
  std::unique_ptr<icu::DateFormat> fmt_;
};

}  // namespace

const char* timeMapColour(std::string_view key) {
  if (key == "Mars") return palette::RUST;
  if (key == "Jupiter") return palette::CLAY_WARM;
  if (key == "Saturn") return palette::SAGE_PRIMARY;
  if (key == "Uranus") return palette::SAGE_GREY;
  if (key == "Neptune") return palette::INK_SECONDARY;
  return palette::INK_PRIMARY;  // Pluto
}

std::string renderTimeMap(const TimeMap& map, const std::string& language) {
  // The span is at least 1, so an end not after the start cannot divide by zero.
  const double span = static_cast<double>(std::max<Instant>(map.end - map.start, 1));
  const auto x = [&](Instant t) { return LEFT + static_cast<double>(t - map.start) / span * (RIGHT - LEFT); };
  // Longitude 0 is at the top and 360 at the bottom: 90° lands at 14 + 110 = 124.
  const auto y = [](double lon) { return TOP + lon / 360.0 * (BOTTOM - TOP); };
  const double band = (BOTTOM - TOP) / 12;
  const MonthYear monthYear(language);

  std::ostringstream out;
  out << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 860 480" width="100%" role="img" aria-label="Transit time-map">)";
  for (int s = 0; s < 12; ++s) {
    out << "<rect x=\"34\" y=\"" << svgNumber(TOP + s * band) << "\" width=\"766\" height=\"" << svgNumber(band)
        << "\" fill=\"" << (s % 2 == 0 ? palette::PAPER_BG : palette::SAND_BAND_ALT) << "\"/>";
    out << "<text x=\"28\" y=\"" << svgNumber(TOP + (s + 0.5) * band + 3)
        << R"(" text-anchor="end" font-size="10" fill=")" << palette::MUTED_GREY << R"(">)" << SIGN_GLYPHS[s]
        << TEXT_PRESENTATION << "</text>";
  }
  out << R"(<rect x="34" y="14" width="766" height="440" fill="none" stroke=")" << palette::BORDER_FINE
      << R"(" stroke-width="1"/>)";

  // Starts at the year after map.start's, so a start exactly on 1 January gets no line of its own.
  for (std::int64_t year = civilFromInstant(map.start).year + 1;; ++year) {
    const Instant jan1 = daysFromCivil(year, 1, 1) * DAY_MS;
    if (jan1 > map.end) break;
    const std::string xs = svgNumber(x(jan1));
    out << "<line x1=\"" << xs << "\" y1=\"14\" x2=\"" << xs << R"(" y2="454" stroke=")" << palette::BORDER_FINE
        << R"("/>)";
    out << "<text x=\"" << xs << R"(" y="472" text-anchor="middle" font-size="9" fill=")" << palette::INK_SECONDARY
        << R"(">)" << year << "</text>";
  }

  // Each natal point gets a dotted line across the plot and its glyph just past the right edge.
  for (const auto& p : map.natalPoints) {
    const std::string ys = svgNumber(y(p.lon));
    out << "<line x1=\"34\" y1=\"" << ys << "\" x2=\"800\" y2=\"" << ys << R"(" stroke=")" << palette::CLAY_WARM
        << R"(" stroke-width="0.8" stroke-dasharray="2 3" opacity="0.6"/>)";
    out << "<text x=\"804\" y=\"" << ys << R"(" dominant-baseline="central" font-size="9" fill=")"
        << palette::INK_SECONDARY << R"(">)" << svgEscape(p.glyph) << TEXT_PRESENTATION << "</text>";
  }

  for (const auto& s : map.series) {
    std::string points;
    const auto flush = [&] {
      if (!points.empty()) {
        out << "<polyline points=\"" << points << "\" fill=\"none\" stroke=\"" << timeMapColour(s.key)
            << "\" stroke-width=\"1.6\" data-body=\"" << svgEscape(s.key) << "\"/>";
      }
      points.clear();
    };
    // Samples beyond the shorter of longitudes and times are ignored.
    for (std::size_t k = 0; k < s.longitudes.size() && k < map.times.size(); ++k) {
      // Pisces to Aries: the line would cross the whole plot, so it starts again at the top.
      if (k > 0 && std::abs(s.longitudes[k] - s.longitudes[k - 1]) > 180) flush();
      if (!points.empty()) points += ' ';
      points += svgNumber(x(map.times[k])) + "," + svgNumber(y(s.longitudes[k]));
    }
    // Draws the last segment; a body with no samples draws nothing.
    flush();
  }

  for (const auto& h : map.hits) {
    const char* color = timeMapColour(h.transitKey);
    // The tooltip is the SVG title: transit glyph, conjunction sign, natal glyph and month.
    out << "<circle class=\"tm-hit\" cx=\"" << svgNumber(x(h.t)) << "\" cy=\"" << svgNumber(y(h.lon))
        << "\" r=\"2.6\" fill=\"" << color << R"(" stroke=")" << palette::PAPER_CARD
        << R"(" stroke-width="0.6"><title>)" << svgEscape(h.transitGlyph) << TEXT_PRESENTATION << " ☌ "
        << svgEscape(h.natalGlyph) << TEXT_PRESENTATION << " · " << svgEscape(monthYear(h.t)) << "</title></circle>";
  }
  out << "</svg>";
  return out.str();
}

// The same map as JSON, with each series' colour added and times and longitudes left as raw
// numbers.
nlohmann::ordered_json timeMapJson(const TimeMap& m) {
  using json = nlohmann::ordered_json;
  json series = json::array();
  for (const auto& s : m.series) {
    series.push_back(
        json{{"key", s.key}, {"glyph", s.glyph}, {"color", timeMapColour(s.key)}, {"longitudes", s.longitudes}});
  }
  json points = json::array();
  for (const auto& p : m.natalPoints) points.push_back(json{{"key", p.key}, {"glyph", p.glyph}, {"lon", p.lon}});
  json hits = json::array();
  for (const auto& h : m.hits) {
    hits.push_back(json{{"transitKey", h.transitKey},
                        {"transitGlyph", h.transitGlyph},
                        {"natalKey", h.natalKey},
                        {"natalGlyph", h.natalGlyph},
                        {"t", h.t},
                        {"lon", h.lon}});
  }
  return json{{"start", m.start},      {"end", m.end}, {"stepDays", m.stepDays}, {"times", m.times}, {"series", series},
              {"natalPoints", points}, {"hits", hits}};
}

}  // namespace orbisk::presentation
