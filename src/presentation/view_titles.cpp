/*
 * Builds the chart dialog's view titles and subtitles in the UI language. titleView joins the
 * client's name with a kind label from kindText, which looks the kind's button text up in the
 * string table and falls back to "Natal". It then adds birthSummary as the subtitle, except for
 * transit, progressed and solar-arc views. A synastry or composite view with a second person names
 * both people and gives each one's birth summary. birthSummary formats the birth date with ICU in
 * the UI locale.
 */
#include "presentation/view_titles.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>

#include "chart/timezone.h"
#include "i18n/strings.h"

namespace orbisk::presentation {

namespace {

// The string-table key of each kind's button text; natal, synastry and composite are titled
// in English.
const char* kindKey(const std::string& kind) {
  if (kind == "transit") return "transitChartBtn";
  if (kind == "solarReturn") return "solarReturnBtn";
  if (kind == "lunarReturn") return "lunarReturnBtn";
  if (kind == "progressed") return "progressedBtn";
  if (kind == "solarArc") return "solarArcBtn";
  if (kind == "draconic") return "draconicBtn";
  if (kind == "heliocentric") return "heliocentricBtn";
  if (kind == "harmonic") return "harmonicBtn";
  if (kind == "relocation") return "relocationBtn";
  return nullptr;
}

// Solar return puts the detail after a space, with no brackets. Harmonic shows its number as
// "(H<n>)", or "(H0)" when the view carries no harmonic. Every other kind brackets a non-empty
// detail, so detail "X" gives "<text> (X)".
std::string kindText(const chart::ChartView& view, const std::string& language) {
  const char* key = kindKey(view.kind);
  const std::string text = key != nullptr ? i18n::text(language, key) : "Natal";
  if (view.kind == "solarReturn") return text + " " + view.detail;
  if (view.kind == "harmonic") return text + " (H" + std::to_string(view.harmonic ? view.harmonic->n : 0) + ")";
  return view.detail.empty() ? text : text + " (" + view.detail + ")";
}

// The kinds shown without the birth summary under the title.
bool withoutSubtitle(const std::string& kind) {
  return kind == "transit" || kind == "progressed" || kind == "solarArc";
}

}  // namespace

std::string birthSummary(const chart::ChartClient& client, const std::string& language) {
  std::string date = client.birthDate;
  // The date is read as midnight, and the formatter is set to UTC below. The printed day is
  // therefore the one that instant falls on in UTC, whatever the host's zone.
  if (const auto day = chart::localToUtc(client.birthDate, "00:00", "")) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(i18n::localeTag(language), status);
    // ICU calls return at once when the status already holds a failure, so it is reset after the
    // locale lookup to let the formatter still be created.
    status = U_ZERO_ERROR;
    // The skeleton asks for day, full month name and year, and the locale puts them in its own
    // order.
    std::unique_ptr<icu::DateFormat> fmt(icu::DateFormat::createInstanceForSkeleton("yMMMMd", locale, status));
    if (U_SUCCESS(status) && fmt) {
      fmt->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
      icu::UnicodeString out;
      fmt->format(static_cast<UDate>(*day), out);
      // The stored date text is replaced only after formatting has succeeded. A failed conversion
      // or formatter keeps the raw date in the summary.
      date.clear();
      out.toUTF8String(date);
    }
  }
  return date + " · " + client.birthTime + " · " + client.birthPlace;
}

void titleView(chart::ChartView& view, const chart::ChartClient& client, const chart::ChartClient* other,
               const std::string& language) {
  // A two-person title needs the second client. Synastry joins the names with ✦ and ends with
  // "Synastry"; composite joins them with & and ends with "Composite".
  if (other != nullptr && (view.kind == "synastry" || view.kind == "composite")) {
    const bool synastry = view.kind == "synastry";
    view.title = client.name + (synastry ? " ✦ " : " & ") + other->name + (synastry ? " · Synastry" : " · Composite");
    view.subtitle = client.name + ": " + birthSummary(client, language) + (synastry ? "  ✦  " : "  ·  ") + other->name +
                    ": " + birthSummary(*other, language);
    return;
  }
  view.title = client.name + " · " + kindText(view, language);
  // These kinds return early and leave view.subtitle as it was.
  if (withoutSubtitle(view.kind)) return;
  view.subtitle = birthSummary(client, language);
  // A relocation view's subtitle also shows its detail after an arrow.
  if (view.kind == "relocation") *view.subtitle += " → " + view.detail;
}

// Reuses the string of the button that looks up the missing coordinates.
std::string missingCoordinatesText(const std::string& language) { return i18n::text(language, "geocodeBackfillBtn"); }

}  // namespace orbisk::presentation
