#include "workspace/birthdays.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

#include "chart/bodies.h"
#include "chart/houses.h"
#include "chart/instant.h"
#include "chart/svg_text.h"
#include "chart/timezone.h"
#include "chart/zodiac.h"
#include "workspace/appointments.h"

namespace orbisk::workspace {

namespace {

const std::string& textOf(const Json& row, const char* column) {
  static const std::string none;
  const auto it = row.find(column);
  return (it != row.end() && it->is_string()) ? it->get_ref<const std::string&>() : none;
}

// "YYYY-MM-DD..." as numbers; false when it is not a date of a real month and day.
bool parseDate(const std::string& s, int& year, int& month, int& day) {
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (s[i] < '0' || s[i] > '9') return false;
  year = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
  month = (s[5] - '0') * 10 + (s[6] - '0');
  day = (s[8] - '0') * 10 + (s[9] - '0');
  static constexpr int DAYS[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month >= 1 && month <= 12 && day >= 1 && day <= DAYS[month - 1] &&
         !(month == 2 && day == 29 && !(year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)));
}

bool leapYear(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The birthday in `year`: 29 February moves to 1 March in a common year.
std::int64_t birthdayIn(long long year, int month, int day) {
  if (month == 2 && day == 29 && !leapYear(year)) return chart::daysFromCivil(year, 3, 1);
  return chart::daysFromCivil(year, month, day);
}

std::optional<chart::Profection> computeProfectionAt(const Json& row, std::int64_t atMs) {
  const auto lat = row.find("latitude"), lon = row.find("longitude");
  if (lat == row.end() || !lat->is_number() || lon == row.end() || !lon->is_number()) return std::nullopt;
  try {
    const auto birth = chart::localToUtc(textOf(row, "birth_date"), textOf(row, "birth_time"), textOf(row, "timezone"));
    if (!birth) return std::nullopt;
    const chart::Angles angles = chart::computeAngles(*birth, lat->get<double>(), lon->get<double>());
    // The profection counts years from the birth instant's UTC date, which may be the
    // local date's neighbour: two days on, the new year has begun in every zone.
    return chart::annualProfection(angles.ascendant, *birth, atMs + 2 * DAY_MS);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The profection depends only on the birth data and the day, so the dashboard's repeated
// asks reuse it: computing the natal Ascendant is most of a birthday list's cost.
std::optional<chart::Profection> profectionAt(const Json& row, std::int64_t atMs) {
  static std::mutex mutex;
  static std::map<std::string, std::optional<chart::Profection>> known;
  std::string key = std::to_string(atMs);
  for (const char* column : {"birth_date", "birth_time", "timezone", "latitude", "longitude"}) {
    const auto it = row.find(column);
    key += '|' + (it == row.end() ? std::string() : it->dump());
  }
  {
    std::lock_guard lock(mutex);
    if (const auto found = known.find(key); found != known.end()) return found->second;
  }
  const auto prof = computeProfectionAt(row, atMs);
  std::lock_guard lock(mutex);
  if (known.size() > 100'000) known.clear();
  known.emplace(std::move(key), prof);
  return prof;
}

}  // namespace

std::vector<UpcomingBirthday> upcomingBirthdays(const PracticeData& practice, std::int64_t nowMs, int horizonDays,
                                                bool withProfection) {
  const std::int64_t today = nowMs >= 0 ? nowMs / DAY_MS : (nowMs - DAY_MS + 1) / DAY_MS;
  const long long thisYear = std::stoll(chart::dateText(today * DAY_MS).substr(0, 4));
  std::vector<std::pair<const ClientEntry*, UpcomingBirthday>> found;
  for (const ClientEntry& c : practice.clients) {
    if (c.search.status == "passive") continue;
    int birthYear = 0, month = 0, day = 0;
    if (!parseDate(textOf(c.row, "birth_date"), birthYear, month, day)) continue;
    long long year = thisYear;
    std::int64_t next = birthdayIn(year, month, day);
    if (next < today) next = birthdayIn(++year, month, day);
    const std::int64_t days = next - today;
    if (days < 0 || days > horizonDays) continue;
    UpcomingBirthday b;
    b.id = c.id;
    b.name = c.name;
    b.nextMs = next * DAY_MS;
    b.dateStr = chart::dateText(b.nextMs);
    b.daysUntil = static_cast<int>(days);
    b.turningAge = static_cast<int>(year - birthYear);
    b.profectionHouse = ((b.turningAge % 12) + 12) % 12 + 1;
    found.emplace_back(&c, std::move(b));
  }
  // Clients arrive in name order; a stable sort keeps it among equal days.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.second.daysUntil < b.second.daysUntil; });
  std::vector<UpcomingBirthday> out;
  out.reserve(found.size());
  for (auto& [client, b] : found) {
    if (withProfection) b.prof = profectionAt(client->row, b.nextMs);
    out.push_back(std::move(b));
  }
  return out;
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
