#include "store/backup_values.h"
#include "base/civil_date.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "store/store_error.h"

namespace orbisk::store {

namespace {

bool digitsAt(std::string_view s, std::size_t pos, std::size_t count) {
  if (s.size() < pos + count) return false;
  for (std::size_t i = pos; i < pos + count; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

int number(std::string_view s, std::size_t pos, std::size_t count) {
  int n = 0;
  for (std::size_t i = pos; i < pos + count; ++i) n = n * 10 + (s[i] - '0');
  return n;
}

// "YYYY-MM-DD" at the start of `s`, a day that exists.
bool dateAtStart(std::string_view s) { return base::CivilDate::parseStart(s).has_value(); }

// "HH:MM" or "HH:MM:SS" followed by an optional fraction, as the start of `s`; returns
// the length read, 0 when it does not parse.
std::size_t clockAtStart(std::string_view s, int& h, int& m, int& sec, std::string& millis) {
  if (!digitsAt(s, 0, 2) || s.size() < 5 || s[2] != ':' || !digitsAt(s, 3, 2)) return 0;
  h = number(s, 0, 2);
  m = number(s, 3, 2);
  sec = 0;
  millis = "000";
  std::size_t n = 5;
  if (s.size() > 5 && s[5] == ':') {
    if (!digitsAt(s, 6, 2)) return 0;
    sec = number(s, 6, 2);
    n = 8;
    if (s.size() > 8 && s[8] == '.') {
      std::size_t end = 9;
      while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
      if (end == 9) return 0;
      const std::string_view fraction = s.substr(9, end - 9);
      for (std::size_t i = 0; i < 3; ++i) millis[i] = i < fraction.size() ? fraction[i] : '0';
      n = end;
    }
  }
  if (h > 23 || m > 59 || sec > 59) return 0;
  return n;
}

}  // namespace

std::string isoOfDate(std::string_view date) { return std::string(date.substr(0, 10)) + "T00:00:00.000Z"; }

std::string isoOfTimestamp(std::string_view timestamp) {
  if (timestamp.size() < 19) return isoOfDate(timestamp);
  std::string out(timestamp.substr(0, 10));
  out += 'T';
  out += timestamp.substr(11, 8);
  out += '.';
  std::string_view fraction = timestamp.size() > 20 && timestamp[19] == '.' ? timestamp.substr(20) : "";
  for (std::size_t i = 0; i < 3; ++i)
    out += i < fraction.size() && std::isdigit(static_cast<unsigned char>(fraction[i])) ? fraction[i] : '0';
  return out + 'Z';
}

std::string isoOfMillis(std::int64_t ms) {
  // Floored, so an instant before 1970 keeps a millisecond part from 0 to 999.
  const std::int64_t flooredSeconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  const std::time_t seconds = static_cast<std::time_t>(flooredSeconds);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[96];  // room for any int the compiler cannot rule out
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms - flooredSeconds * 1000));
  return text;
}

std::optional<std::string> parseBackupDate(std::string_view text) {
  if (!dateAtStart(text)) return std::nullopt;
  if (text.size() > 10 && !parseBackupTimestamp(text)) return std::nullopt;
  return std::string(text.substr(0, 10));
}

std::optional<std::string> parseBackupTimestamp(std::string_view text) {
  if (!dateAtStart(text)) return std::nullopt;
  std::string out(text.substr(0, 10));
  std::string_view rest = text.substr(10);
  int h = 0, m = 0, s = 0;
  std::string millis = "000";
  if (!rest.empty()) {
    if (rest[0] != 'T' && rest[0] != ' ') return std::nullopt;
    const std::size_t n = clockAtStart(rest.substr(1), h, m, s, millis);
    if (n == 0) return std::nullopt;
    rest = rest.substr(1 + n);
    if (rest == "Z") rest = {};
    if (!rest.empty()) return std::nullopt;
  }
  char clock[20];
  std::snprintf(clock, sizeof clock, " %02d:%02d:%02d.", h, m, s);
  return out + clock + millis;
}

std::optional<std::string> parseBackupTime(std::string_view text) {
  int h = 0, m = 0, s = 0;
  std::string millis;
  const std::size_t n = clockAtStart(text, h, m, s, millis);
  if (n == 0 || n != text.size() || n > 8) return std::nullopt;
  char clock[12];
  std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", h, m, s);
  return std::string(clock);
}

bool isUuidText(std::string_view s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < 36; ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

namespace {

// The length of the UTF-8 sequence starting at `at`, 0 when it is not one.
std::size_t utf8Length(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at);
  const std::size_t n = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (n == 0 || at + n > s.size()) return 0;
  for (std::size_t i = 1; i < n; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  const unsigned char second = byte(at + 1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second > 0x8F))
    return 0;  // overlong forms, surrogates, beyond U+10FFFF
  return n;
}

// True when none of eight bytes needs a look of its own: each is printable ASCII and
// neither a quote nor a backslash. Most of a practice's text is, and skipping it eight
// bytes at a time makes the export's escaping several times quicker.
bool plainWord(std::uint64_t w) {
  constexpr std::uint64_t ONES = 0x0101010101010101ull, HIGHS = 0x8080808080808080ull;
  const auto anyZero = [&](std::uint64_t v) { return ((v - ONES) & ~v & HIGHS) != 0; };
  if (w & HIGHS) return false;                              // a byte from 0x80
  if (((w - ONES * 0x20) & ~w & HIGHS) != 0) return false;  // a byte below 0x20
  return !anyZero(w ^ (ONES * '"')) && !anyZero(w ^ (ONES * '\\'));
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t plain = 0;  // start of the run not yet copied
  for (std::size_t i = 0; i < text.size();) {
    std::uint64_t word;
    while (i + 8 <= text.size() && (std::memcpy(&word, text.data() + i, 8), plainWord(word))) i += 8;
    if (i >= text.size()) break;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      const std::size_t n = utf8Length(text, i);
      if (n == 0) throw StoreError("A text of the practice is not valid UTF-8.");
      i += n;
      continue;
    }
    out.append(text.data() + plain, i - plain);
    out += '\\';
    switch (c) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '\b': out += 'b'; break;
      case '\t': out += 't'; break;
      case '\n': out += 'n'; break;
      case '\f': out += 'f'; break;
      case '\r': out += 'r'; break;
      default:
        out += "u00";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    plain = ++i;
  }
  out.append(text.data() + plain, text.size() - plain);
  out += '"';
}

}  // namespace orbisk::store
