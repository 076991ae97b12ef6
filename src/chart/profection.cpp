/*
 * Computes the annual profection: completed years from the local birthday advance the Ascendant's
 * sign by one per year, and the sign's ruler from SIGN_RULERS is the time lord.
 */
#include "chart/profection.h"

#include <algorithm>
#include <cstdint>

#include "chart/points.h"
#include "chart/timezone.h"
#include "chart/zodiac.h"

namespace orbisk::chart {

Profection annualProfection(double ascendant, const base::CivilDate& b, const base::CivilDate& a) {
  std::int64_t age = a.year - b.year;
  // One year is subtracted when the date has not yet reached the birthday in that year. A negative
  // age is clamped to 0 just below.
  if (a.month < b.month || (a.month == b.month && a.day < b.day)) --age;
  Profection p;
  p.age = static_cast<int>(std::max<std::int64_t>(0, age));
  p.sign = (signOf(ascendant) + p.age) % 12;
  // With the Ascendant in sign 3 at age 14, the profected sign is 17 % 12 = 5 and the house is 14
  // % 12 + 1 = 3.
  p.house = p.age % 12 + 1;
  p.timeLord = SIGN_RULERS[static_cast<std::size_t>(p.sign)];
  return p;
}

std::optional<Profection> profectionAt(double ascendant, const BirthTime& birth, Instant at) {
  const auto birthday = localBirthday(birth);
  if (!birthday) return std::nullopt;
  return annualProfection(ascendant, *birthday, localDateAt(at, birth.zone));
}

}  // namespace orbisk::chart
