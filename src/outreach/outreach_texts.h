// The panel's and the composer's texts that depend on the UI language: calendar days in
// the UI locale (the stored day in every time zone) and the countdown chip of a transit.
#pragma once

#include <unicode/datefmt.h>

#include <cstdint>
#include <memory>
#include <string>

namespace orbisk::outreach {

// A "YYYY-MM-DD" day formatted by an ICU skeleton ("yMMMMd": day, long month, year) in
// the language's locale; the text as given when it does not parse.
std::string formatDay(const std::string& date, const std::string& skeleton, const std::string& language);
// The same for many days: making the formatter costs far more than formatting a day.
class DayFormatter {
 public:
  DayFormatter(const std::string& skeleton, const std::string& language);
  std::string operator()(const std::string& date) const;

 private:
  std::unique_ptr<icu::DateFormat> format_;
};
// The countdown chip: "Happening today!", the fixed 30/7/3-day texts, "1 day ago", "n days ago", or
// "n days from now (day short-month)".
std::string countdownText(long long days, const std::string& targetDate, const std::string& language);
// The same with the formatter of the short day ("dMMM") made once for many chips.
std::string countdownText(long long days, const std::string& targetDate, const std::string& language,
                          const DayFormatter& shortDay);
// The same with the days counted from `now`.
std::string countdownText(const std::string& targetDate, std::int64_t now, const std::string& language);

}  // namespace orbisk::outreach
