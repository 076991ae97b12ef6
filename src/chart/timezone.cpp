#include "chart/timezone.h"

#include <cctz/civil_time.h>
#include <cctz/time_zone.h>

#include <cctype>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/civil_date.h"

namespace orbisk::chart {

namespace {

// Zone names reach the file system, so only IANA-shaped names are looked up: letters,
// digits, "_", "-", "+" in "/"-separated parts, no "." (hence no ".."), no leading "/".
bool plausibleZoneName(std::string_view zone) {
  if (zone.empty() || zone.size() > 64 || zone.front() == '/' || zone.back() == '/') return false;
  if (zone == "localtime") return false;
  char previous = '/';
  for (char c : zone) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '+' || c == '/';
    if (!ok || (c == '/' && previous == '/')) return false;
    previous = c;
  }
  return true;
}

std::optional<cctz::time_zone> loadZone(std::string_view zone) {
  if (!plausibleZoneName(zone)) return std::nullopt;
  cctz::time_zone tz;
  if (!cctz::load_time_zone(std::string(zone), &tz)) return std::nullopt;
  return tz;
}

std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// A text read as a number the way a script's Number() does for these fields: surrounding
// blanks allowed, the empty text is 0, anything else unreadable is not a number.
double numberOf(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (text.empty()) return 0;
  const std::string s(text);
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || s.find_first_of("xXpP") != std::string::npos) return NAN;
  if (s.find_first_of("nNiI") != std::string::npos && s != "Infinity" && s != "-Infinity" && s != "+Infinity") {
    return NAN;
  }
  return v;
}

double field(const std::vector<std::string_view>& parts, std::size_t k) {
  return k < parts.size() ? numberOf(parts[k]) : NAN;
}

// Zero or not a number becomes `fallback`, as the birth-data rule asks.
double orDefault(double v, double fallback) { return (std::isnan(v) || v == 0) ? fallback : v; }

}  // namespace

bool isKnownTimeZone(std::string_view zone) { return loadZone(zone).has_value(); }

double tzOffsetMinutes(Instant t, std::string_view zone) {
  const auto tz = loadZone(zone);
  if (!tz) return 0;
  // Wall-clock fields to the second, read back as UTC; the instant keeps its milliseconds.
  const Instant seconds = (t >= 0 ? t : t - 999) / 1000;
  const auto tp =
      std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds>(std::chrono::seconds(seconds));
  const cctz::civil_second wall = cctz::convert(tp, *tz);
  const auto wallUtc =
      utcInstant(static_cast<double>(wall.year()), wall.month(), wall.day(), wall.hour(), wall.minute(), wall.second());
  if (!wallUtc) return 0;
  return static_cast<double>(*wallUtc - t) / 60'000.0;
}

std::optional<Instant> localToUtc(std::string_view date, std::string_view time, std::string_view zone) {
  if (time.empty()) time = "12:00";
  const std::string_view day = date.substr(0, date.find('T'));
  const auto d = split(day, '-');
  const auto hm = split(time, ':');
  const double year = field(d, 0);
  if (day.empty() || std::isnan(year)) return std::nullopt;
  const auto naive = utcInstant(year, orDefault(field(d, 1), 1), orDefault(field(d, 2), 1), orDefault(field(hm, 0), 0),
                                orDefault(field(hm, 1), 0));
  if (!naive || zone.empty()) return naive;
  Instant guess = *naive;
  for (int pass = 0; pass < 2; ++pass) {
    guess = *naive - static_cast<Instant>(std::llround(60'000.0 * tzOffsetMinutes(guess, zone)));
  }
  return guess;
}

std::string dateText(Instant t) {
  const CivilTime c = civilFromInstant(t);
  return base::CivilDate{static_cast<int>(c.year), c.month, c.day}.text();
}

std::string timeText(Instant t) {
  const CivilTime c = civilFromInstant(t);
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", c.hour, c.minute);
  return buf;
}

}  // namespace orbisk::chart
