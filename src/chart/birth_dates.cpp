#include "chart/birth_dates.h"

#include <cstdio>

namespace orbisk::chart {

namespace {

std::string yearMonthDay(int year, int month, int day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

// The number written by the digits of `text` at [from, from + count); -1 when one is not a digit.
int digits(std::string_view text, std::size_t from, std::size_t count) {
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::string firstBirthDate() { return yearMonthDay(FIRST_BIRTH_YEAR, 1, 1); }
std::string lastBirthDate() { return yearMonthDay(LAST_BIRTH_YEAR, 12, 31); }

bool isChartableBirthDate(std::string_view date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
  const int year = digits(date, 0, 4), month = digits(date, 5, 2), day = digits(date, 8, 2);
  return year >= FIRST_BIRTH_YEAR && year <= LAST_BIRTH_YEAR && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

}  // namespace orbisk::chart
