/*
 * Formats the chartable date bounds and checks a date text by parsing it with base::CivilDate.
 * Only its year is compared with the bounds.
 */
#include "chart/birth_dates.h"

#include "base/civil_date.h"

namespace orbisk::chart {

namespace {

std::string yearMonthDay(int year, int month, int day) { return base::CivilDate{year, month, day}.text(); }

}  // namespace

std::string firstBirthDate() { return yearMonthDay(FIRST_BIRTH_YEAR, 1, 1); }
std::string lastBirthDate() { return yearMonthDay(LAST_BIRTH_YEAR, 12, 31); }

bool isChartableBirthDate(std::string_view date) {
  const std::optional<base::CivilDate> day = base::CivilDate::parse(date);
  return day && day->year >= FIRST_BIRTH_YEAR && day->year <= LAST_BIRTH_YEAR;
}

}  // namespace orbisk::chart
