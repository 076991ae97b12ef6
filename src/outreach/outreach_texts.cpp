/*
 * Builds the day and countdown texts that depend on the UI language on top of ICU. DayFormatter
 * keeps one skeleton formatter pinned to UTC. The countdownText overloads choose a phrase from the
 * i18n tables and format a date only for future days outside the fixed 30, 7 and 3 marks.
 */
#include "outreach/outreach_texts.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cstdlib>
#include <memory>

#include "i18n/strings.h"
#include "outreach/calendar_days.h"
#include "outreach/opportunities.h"

namespace orbisk::outreach {

DayFormatter::DayFormatter(const std::string& skeleton, const std::string& language) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(i18n::localeTag(language), status);
  // The status is reset so that a failed locale lookup does not stop the formatter from being
  // made, since ICU calls return at once on a failed status.
  status = U_ZERO_ERROR;
  format_.reset(icu::DateFormat::createInstanceForSkeleton(icu::UnicodeString::fromUTF8(skeleton), locale, status));
  if (U_FAILURE(status)) format_.reset();
  if (format_) format_->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));  // the stored day, in every zone
}

std::string DayFormatter::operator()(const std::string& date) const {
  const auto day = dayStart(date);
  // A date that does not parse and a formatter that could not be made both give the input text
  // back unchanged.
  if (!day || !format_) return date;
  icu::UnicodeString out;
  format_->format(static_cast<UDate>(*day), out);
  std::string text;
  out.toUTF8String(text);
  return text;
}

std::string formatDay(const std::string& date, const std::string& skeleton, const std::string& language) {
  return DayFormatter(skeleton, language)(date);
}

std::string countdownText(long long days, const std::string& targetDate, const std::string& language,
                          const DayFormatter& shortDay) {
  if (days == 0) return i18n::text(language, "todayAlert");
  if (days == 30 || days == 7 || days == 3) return i18n::countdownLabel(static_cast<int>(days), language);
  // Zero and the fixed marks are checked before the sign, so only other past days reach here, e.g.
  // -1 gives "1" with dayAgoAlert and -4 gives "4" with daysAgoAlert.
  if (days < 0) return std::to_string(-days) + " " + i18n::text(language, days == -1 ? "dayAgoAlert" : "daysAgoAlert");
  return std::to_string(days) + " " + i18n::text(language, "daysLaterAlert") + " (" + shortDay(targetDate) + ")";
}

std::string countdownText(long long days, const std::string& targetDate, const std::string& language) {
  return countdownText(days, targetDate, language, DayFormatter("dMMM", language));
}

std::string countdownText(const std::string& targetDate, std::int64_t now, const std::string& language) {
  const auto days = daysUntil(targetDate, now);
  return days ? countdownText(*days, targetDate, language) : std::string();
}

}  // namespace orbisk::outreach
