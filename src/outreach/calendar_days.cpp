#include "outreach/calendar_days.h"

#include "chart/instant.h"
#include "chart/timezone.h"

namespace orbisk::outreach {

namespace {

// The digits text[from, from + length) as a number; none when any is not a digit. (The
// pipeline reads tens of thousands of dates per build.)
std::optional<int> number(const std::string& text, std::size_t from, std::size_t length) {
  int value = 0;
  for (std::size_t i = from; i < from + length; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<std::int64_t> dayStart(const std::string& date) {
  if (date.size() < 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  const auto y = number(date, 0, 4), m = number(date, 5, 2), d = number(date, 8, 2);
  if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1 || *d > 31) return std::nullopt;
  return chart::daysFromCivil(*y, *m, *d) * chart::DAY_MS;
}

std::optional<long long> daysSince(const std::string& date, std::int64_t now) {
  const auto start = dayStart(date);
  if (!start) return std::nullopt;
  const std::int64_t diff = now - *start;
  return diff >= 0 ? diff / chart::DAY_MS : -((-diff + chart::DAY_MS - 1) / chart::DAY_MS);
}

std::string utcDate(std::int64_t instant) { return chart::dateText(instant); }

}  // namespace orbisk::outreach
