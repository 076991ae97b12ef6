/*
 * Lists clients whose next birthday falls within a horizon of days and, on request, attaches each
 * one's annual profection for that birthday. upcomingBirthdays works in whole days since the
 * epoch. It finds the next date of each active client's month and day, keeps those in range and
 * orders them by days left. Only then does it compute profections, through a process-wide memo, so
 * the natal chart work is done once per distinct birth data and day. toJson adds glyphs for the
 * profected sign and its time lord.
 */
#include "workspace/birthdays.h"
#include "base/civil_date.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "chart/bodies.h"
#include "chart/houses.h"
#include "chart/instant.h"
#include "chart/birth_time.h"
#include "chart/profection.h"
#include "chart/timezone.h"
#include "chart/zodiac.h"
#include "workspace/appointments.h"

namespace orbisk::workspace {

namespace {

const std::string& textOf(const Json& row, const char* column) {
  static const std::string none;
  const auto it = row.find(column);
  // A missing or non-text column returns a reference to a static empty string, so callers can hold
  // the result without copying.
  return (it != row.end() && it->is_string()) ? it->get_ref<const std::string&>() : none;
}

bool leapYear(long long y) { return base::isLeapYear(y); }

// The birthday in `year`: 29 February moves to 1 March in a common year.
std::int64_t birthdayIn(long long year, int month, int day) {
  // Born 2000-02-29, the birthday in 2023 is 2023-03-01.
  if (month == 2 && day == 29 && !leapYear(year)) return chart::daysFromCivil(year, 3, 1);
  return chart::daysFromCivil(year, month, day);
}

std::optional<chart::Profection> computeProfectionAt(const Json& row, std::int64_t atMs) {
  const auto lat = row.find("latitude"), lon = row.find("longitude");
  // Missing or non-numeric coordinates give no profection rather than an error.
  if (lat == row.end() || !lat->is_number() || lon == row.end() || !lon->is_number()) return std::nullopt;
  try {
    const chart::BirthTime birthTime = chart::birthTimeOfRow(row);
    const auto birth = chart::birthUtc(birthTime);
    const auto birthday = chart::localBirthday(birthTime);
    // A birth time that cannot be turned into a UTC instant or a local date gives no profection.
    if (!birth || !birthday) return std::nullopt;
    const chart::Angles angles = chart::computeAngles(*birth, lat->get<double>(), lon->get<double>());
    // `atMs` starts the birthday's calendar day; the year turns on the local birthday.
    const chart::CivilTime day = chart::civilFromInstant(atMs);
    return chart::annualProfection(angles.ascendant, *birthday,
                                   base::CivilDate{static_cast<int>(day.year), day.month, day.day});
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The profection depends only on the birth data and the day, so the dashboard's repeated
// asks reuse it: computing the natal Ascendant is most of a birthday list's cost.
std::optional<chart::Profection> profectionAt(const Json& row, std::int64_t atMs) {
  static std::mutex mutex;
  static std::unordered_map<std::string, std::optional<chart::Profection>> known;
  // The key holds the columns as stored: texts between separators, numbers as their bits.
  std::string key(reinterpret_cast<const char*>(&atMs), sizeof atMs);
  for (const char* column : {"birth_date", "birth_time", "timezone"}) {
    key += textOf(row, column);
    key += '\0';
  }
  // The offset parsed from the row joins the key after the texts.
  if (const auto offset = chart::birthTimeOfRow(row).offsetSeconds) key += std::to_string(*offset);
  key += '\0';
  for (const char* column : {"latitude", "longitude"}) {
    const auto it = row.find(column);
    const bool number = it != row.end() && it->is_number();
    const double value = number ? it->get<double>() : 0;
    // The marker byte keeps a missing coordinate apart from a stored 0.0.
    key += number ? '#' : '-';
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  {
    // Lookup and insert lock separately, so the computation runs unlocked; two threads asking for
    // the same key may both compute it, and emplace keeps whichever entry arrives first.
    std::lock_guard lock(mutex);
    if (const auto found = known.find(key); found != known.end()) return found->second;
  }
  const auto prof = computeProfectionAt(row, atMs);
  std::lock_guard lock(mutex);
  // Past 100 000 entries the whole memo is dropped at once instead of entries being evicted one by
  // one.
  if (known.size() > 100'000) known.clear();
  known.emplace(std::move(key), prof);
  return prof;
}

}  // namespace

std::vector<UpcomingBirthday> upcomingBirthdays(const PracticeData& practice, std::int64_t nowMs, int horizonDays,
                                                bool withProfection) {
  // Floor division, as in upcomingAppointments, so instants before 1970 fall on the earlier day.
  const std::int64_t today = nowMs >= 0 ? nowMs / DAY_MS : (nowMs - DAY_MS + 1) / DAY_MS;
  // The year is read from the first four characters of the date text of today's midnight.
  const long long thisYear = std::stoll(chart::dateText(today * DAY_MS).substr(0, 4));
  std::vector<std::pair<const ClientEntry*, UpcomingBirthday>> found;
  for (const ClientEntry& c : practice.clients) {
    // Passive clients are left out.
    if (c.search.status == "passive") continue;
    // A birth month of 0 means no usable birth date, so the client is skipped.
    if (c.birthMonth == 0) continue;
    const int birthYear = c.birthYear, month = c.birthMonth, day = c.birthDay;
    long long year = thisYear;
    std::int64_t next = birthdayIn(year, month, day);
    // A birthday already past this year moves to the next year, and year follows it so turningAge
    // matches: with today 2024-06-10 and a birthday 1990-03-05, the next one is 2025-03-05,
    // turning 35.
    if (next < today) next = birthdayIn(++year, month, day);
    const std::int64_t days = next - today;
    // Both ends are included: horizonDays 0 keeps only today's birthdays.
    if (days < 0 || days > horizonDays) continue;
    UpcomingBirthday b;
    b.id = c.id;
    b.name = c.name;
    b.nextMs = next * DAY_MS;
    b.dateStr = chart::dateText(b.nextMs);
    b.daysUntil = static_cast<int>(days);
    b.turningAge = static_cast<int>(year - birthYear);
    // Wraps the age into houses 1 to 12, with age 0 as house 1: turning 35 gives 35 % 12 = 11,
    // which is house 12. The double modulo keeps a negative age in range.
    b.profectionHouse = ((b.turningAge % 12) + 12) % 12 + 1;
    found.emplace_back(&c, std::move(b));
  }
  // Clients arrive in name order; a stable sort keeps it among equal days.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.second.daysUntil < b.second.daysUntil; });
  std::vector<UpcomingBirthday> out;
  out.reserve(found.size());
  for (auto& [client, b] : found) {
    // Profections are computed after sorting, only for the clients kept.
    if (withProfection) b.prof = birthdayProfection(*client, b.nextMs);
    out.push_back(std::move(b));
  }
  return out;
}

std::optional<chart::Profection> birthdayProfection(const ClientEntry& client, std::int64_t birthdayMs) {
  return profectionAt(client.row, birthdayMs);
}

nlohmann::json toJson(const UpcomingBirthday& b) {
  nlohmann::json out = {{"id", b.id},
                        {"name", b.name},
                        {"nextMs", b.nextMs},
                        {"dateStr", b.dateStr},
                        {"daysUntil", b.daysUntil},
                        {"turningAge", b.turningAge},
                        {"profectionHouse", b.profectionHouse},
                        {"prof", nullptr}};
  if (b.prof) {
    std::string lordGlyph;
    // The glyph is found by matching the time lord's key in the body table; with no match it stays
    // empty and nothing is appended to it.
    for (const auto& body : chart::BODIES)
      if (b.prof->timeLord == body.key) lordGlyph = body.glyph;
    out["prof"] = {{"age", b.prof->age},
                   {"house", b.prof->house},
                   {"sign", b.prof->sign},
                   {"signGlyph", std::string(chart::SIGN_GLYPHS[b.prof->sign]) + chart::TEXT_PRESENTATION},
                   {"timeLord", b.prof->timeLord},
                   {"lordGlyph", lordGlyph.empty() ? lordGlyph : lordGlyph + chart::TEXT_PRESENTATION}};
  }
  return out;
}

}  // namespace orbisk::workspace
