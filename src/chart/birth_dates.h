// The birth dates the chart engine computes charts for. Outside its daily tables the
// positions come from the astronomy library's analytical theory, which covers 3000 BC to
// AD 3000; births are kept to whole years well inside it, whatever the time zone, and to
// four-digit years, the year-month-day form every date is exchanged in.
#pragma once

#include <string>
#include <string_view>

namespace orbisk::chart {

inline constexpr int FIRST_BIRTH_YEAR = 1;
inline constexpr int LAST_BIRTH_YEAR = 2999;

// "0001-01-01" and "2999-12-31".
std::string firstBirthDate();
std::string lastBirthDate();

// Whether `date` is a whole year-month-day text ("YYYY-MM-DD", a day its month has) with
// a year in the range above.
bool isChartableBirthDate(std::string_view date);

}  // namespace orbisk::chart
