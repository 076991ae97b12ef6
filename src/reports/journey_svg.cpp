// The journey strip: year ticks, the axis, the "now" marker, and one stem and dot per event
// (sessions below the axis, transits and returns above), each dot with its tooltip.
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <sstream>

#include "i18n/strings.h"
#include "presentation/svg_text.h"
#include "reports/journey.h"

namespace orbisk::reports {

using chart::Instant;
using presentation::svgNumber;
namespace palette = presentation::palette;

// Holds the ICU formatter, or null when ICU could not build one.
struct JourneyDayFormat::Impl {
  std::unique_ptr<icu::DateFormat> fmt;
};

JourneyDayFormat::JourneyDayFormat(std::string_view language) : impl_(std::make_unique<Impl>()) {
  UErrorCode status = U_ZERO_ERROR;
  // The status of the locale parse is reset and not checked, so only the formatter's own creation
  // can make it fail.
  const icu::Locale locale = icu::Locale::forLanguageTag(i18n::localeTag(language), status);
  status = U_ZERO_ERROR;
  // The skeleton "dMMMy" lets ICU pick the locale's order of day, abbreviated month and year.
  impl_->fmt.reset(icu::DateFormat::createInstanceForSkeleton("dMMMy", locale, status));
  if (U_FAILURE(status)) impl_->fmt.reset();
  // The stored calendar day, whatever the zone of the machine.
  if (impl_->fmt) impl_->fmt->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
}

// Defined here, where Impl is complete, as destroying the unique_ptr requires.
JourneyDayFormat::~JourneyDayFormat() = default;

std::string JourneyDayFormat::operator()(Instant t) const {
  // Without a formatter the day falls back to the first ten characters of the ISO UTC text,
  // YYYY-MM-DD.
  if (!impl_->fmt) return chart::isoUtc(t).substr(0, 10);
  icu::UnicodeString text;
  // UDate counts milliseconds since the epoch as a double, the same unit as Instant.
  impl_->fmt->format(static_cast<UDate>(t), text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

namespace {

// The drawing runs from x 16 to 844 inside the 860-wide viewBox.
constexpr double LEFT = 16, WIDTH = 828;
// Year labels closer than this would run into each other: a span of many decades labels
// (and lines) every 2nd, 5th, 10th... year instead.
constexpr double MIN_YEAR_SPACING = 28;

// Returns the smallest listed step whose spacing reaches MIN_YEAR_SPACING: at about 41 px a year
// the step is 1, and at 16.6 px it is 2 (33 px).
int yearStep(double pxPerYear) {
  for (int step : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000})
    if (step * pxPerYear >= MIN_YEAR_SPACING) return step;
  // Any density finer than 5000 years per label takes 10000.
  return 10000;
}

}  // namespace

std::string renderJourneyTimeline(const JourneyData& data, std::string_view language) {
  const double span = static_cast<double>(data.endMs - data.startMs);
  const auto x = [&](Instant t) {
    // The fraction is clamped to 0..1, so an instant outside the span sits at an edge, and a zero
    // span puts everything at the left.
    const double f = span > 0 ? std::clamp(static_cast<double>(t - data.startMs) / span, 0.0, 1.0) : 0.0;
    return svgNumber(LEFT + f * WIDTH);
  };
  const JourneyDayFormat day(language);
  const std::array<std::string, 3> labels = {journeyKindLabel(JourneyKind::Session, language),
                                             journeyKindLabel(JourneyKind::Transit, language),
                                             journeyKindLabel(JourneyKind::Return, language)};

  std::ostringstream out;
  out << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 860 150" width="100%" role="img" )"
      << R"(aria-label="Client journey timeline">)";

  const std::int64_t firstYear = chart::civilFromInstant(data.startMs).year;
  // Pixels per year are WIDTH times one year's milliseconds over the span.
  const int step = span > 0 ? yearStep(WIDTH * 365.25 * chart::DAY_MS / span) : 1;
  // Starts at January 1 of the start year, usually before startMs and skipped, and stops at the
  // first January 1 past endMs.
  for (std::int64_t year = firstYear;; ++year) {
    const Instant jan1 = chart::daysFromCivil(year, 1, 1) * chart::DAY_MS;
    if (jan1 > data.endMs) break;
    // Only years that are multiples of the step get a line and a label: with step 5, 2020 and 2025
    // but not 2023.
    if (jan1 < data.startMs || year % step != 0) continue;
    const std::string xs = x(jan1);
    out << "<line class=\"journey-year\" x1=\"" << xs << "\" y1=\"20\" x2=\"" << xs << R"(" y2="130" stroke=")"
        << palette::BORDER_LIGHT << R"(" stroke-width="1"/>)";
    out << "<text x=\"" << xs << R"(" y="144" text-anchor="middle" font-size="9" fill=")" << palette::MUTED_GREY
        << R"(">)" << year << "</text>";
  }

  // The axis at y 75 spans the full drawing width.
  out << R"(<line x1="16" y1="75" x2="844" y2="75" stroke=")" << palette::BORDER_STRONG << R"(" stroke-width="1.5"/>)";

  const std::string nowX = x(data.nowMs);
  out << "<line class=\"journey-now\" x1=\"" << nowX << "\" y1=\"16\" x2=\"" << nowX << R"(" y2="134" stroke=")"
      << palette::RUST << R"(" stroke-width="1" stroke-dasharray="3 3"/>)";
  out << "<text x=\"" << nowX << R"(" y="12" text-anchor="middle" font-size="9" fill=")" << palette::RUST << R"(">)"
      << presentation::svgEscape(i18n::text(language, "journeyNow")) << "</text>";

  for (const JourneyEvent& e : data.events) {
    const auto k = static_cast<std::size_t>(e.kind);
    const char* colour = JOURNEY_COLOURS[k];
    const std::string xs = x(e.ms);
    // Sessions hang below the axis at y 101; transits and returns stand above it at y 49.
    const char* y = e.kind == JourneyKind::Session ? "101" : "49";
    out << "<g class=\"journey-event\" data-kind=\"" << journeyKindName(e.kind) << "\" data-date=\"" << e.dateStr
        << "\">";
    out << "<line x1=\"" << xs << "\" y1=\"75\" x2=\"" << xs << "\" y2=\"" << y << "\" stroke=\"" << colour
        << R"(" stroke-width="1" opacity="0.5"/>)";
    // The tooltip reads kind label, title and localized day, each escaped separately.
    out << "<circle cx=\"" << xs << "\" cy=\"" << y << "\" r=\"4\" fill=\"" << colour << R"(" stroke=")"
        << palette::PAPER_CARD << R"(" stroke-width="1"><title>)" << presentation::svgEscape(labels[k]) << " · "
        << presentation::svgEscape(e.title) << " · " << presentation::svgEscape(day(e.ms)) << "</title></circle></g>";
  }
  out << "</svg>";
  return out.str();
}

}  // namespace orbisk::reports
