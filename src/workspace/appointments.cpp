/*
 * Builds the calendar and appointment views from the in-memory PracticeData and writes appointment
 * rows through Practice. The readers work on session facts keyed by row id: upcomingAppointments
 * filters by state and UTC day window, sessionCountsByDay buckets one month by date prefix, and
 * daySessions joins full session rows with their clients. The two writers check their input first
 * and throw Refusal before any lock is taken. They then hold syncMutex_ while runWrite writes
 * through SessionRepository and applyWritten folds the row into the cached data.
 */
#include "workspace/appointments.h"
#include "base/civil_date.h"

#include <algorithm>

#include "i18n/strings.h"
#include "store/session_repository.h"
#include "workspace/next_window.h"
#include "workspace/packages.h"
#include "workspace/refusal.h"

namespace orbisk::workspace {

namespace {

// Used when the fee field is blank or typed as 0.
constexpr long long DEFAULT_FEE = 120;

}  // namespace

bool isClockTime(const std::string& t) { return base::isHourMinute(t); }

std::vector<UpcomingAppointment> upcomingAppointments(const PracticeData& practice, std::int64_t nowMs,
                                                      int horizonDays) {
  // Floor division, so instants before 1970 land on the earlier day: nowMs = -1 gives (-1 - 86 400
  // 000 + 1) / 86 400 000 = -1, not 0.
  const std::int64_t startDay = nowMs >= 0 ? nowMs / DAY_MS : (nowMs - DAY_MS + 1) / DAY_MS;
  std::vector<std::pair<const RowId*, const SessionFacts*>> found;
  for (const auto& [id, s] : practice.sessions) {
    // Sessions with no appointment status, or with any state other than these two (such as
    // no_show), are skipped.
    if (!s.apptStatus || (*s.apptStatus != "scheduled" && *s.apptStatus != "confirmed")) continue;
    const auto day = daysSinceEpoch(s.sessionDate);
    // A date that doesn't parse is skipped; both ends are included, so horizonDays 30 covers 31
    // days.
    if (!day || *day < startDay || *day > startDay + horizonDays) continue;
    found.emplace_back(&id, &s);
  }
  // Dates and times are compared as text, which follows the clock for zero-padded values; the row
  // id breaks ties so one slot's entries keep a fixed order.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    if (a.second->sessionDate != b.second->sessionDate) return a.second->sessionDate < b.second->sessionDate;
    if (a.second->sessionTime != b.second->sessionTime) return a.second->sessionTime < b.second->sessionTime;
    return *a.first < *b.first;
  });
  std::vector<UpcomingAppointment> out;
  out.reserve(found.size());
  for (const auto& [id, s] : found) {
    UpcomingAppointment a;
    a.id = rowIdText(*id);
    a.clientId = rowIdText(s->clientId);
    // An unknown client leaves clientName empty instead of dropping the appointment.
    if (const ClientEntry* c = practice.client(a.clientId)) a.clientName = c->name;
    // Dereferenced without a check because the filter above kept only dates that parse.
    const std::int64_t day = *daysSinceEpoch(s->sessionDate);
    a.ms = day * DAY_MS;
    a.dateStr = s->sessionDate;
    // Drops a seconds part: "14:30:00" becomes "14:30".
    a.time = s->sessionTime.substr(0, 5);
    a.status = *s->apptStatus;
    // Measured from the UTC day of nowMs: that day is "today", the next is "tomorrow", and later
    // days are "soon".
    a.when = day == startDay ? "today" : day == startDay + 1 ? "tomorrow" : "soon";
    out.push_back(std::move(a));
  }
  return out;
}

nlohmann::json toJson(const UpcomingAppointment& a) {
  return {{"id", a.id},           {"clientId", a.clientId}, {"clientName", a.clientName}, {"ms", a.ms},
          {"dateStr", a.dateStr}, {"time", a.time},         {"status", a.status},         {"when", a.when}};
}

std::vector<int> sessionCountsByDay(const PracticeData& practice, int year, int month) {
  // One zeroed slot for each day of the month, e.g. 29 for February 2024.
  std::vector<int> counts(base::daysInMonth(year, month), 0);
  char prefix[16];
  // A prefix such as "2024-02-" is compared with the first 8 characters of each date as a quick
  // filter before full parsing.
  std::snprintf(prefix, sizeof prefix, "%04d-%02d-", year, month);
  for (const auto& [id, s] : practice.sessions) {
    if (s.sessionDate.compare(0, 8, prefix) != 0) continue;
    const auto date = base::CivilDate::parse(s.sessionDate);
    // The size check keeps a parsed day from indexing past the end of the vector.
    if (date && date->day <= static_cast<int>(counts.size())) ++counts[date->day - 1];
  }
  return counts;
}

nlohmann::json daySessions(const PracticeData& practice, const std::string& ymd) {
  std::vector<std::pair<const store::Session*, const ClientEntry*>> found;
  // A malformed ymd returns an empty array before anything is scanned.
  if (!base::CivilDate::parse(ymd)) return nlohmann::json::array();
  for (const auto& [id, facts] : practice.sessions) {
    if (facts.sessionDate != ymd) continue;
    const store::Session* s = practice.session(id);
    const ClientEntry* client = practice.client(rowIdText(facts.clientId));
    if (s && client) found.emplace_back(s, client);  // a session without its client is not shown
  }
  // By time, those without one last, then as entered.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    const store::Session &x = *a.first, &y = *b.first;
    // Sessions with a time come before those without one.
    if (x.sessionTime.has_value() != y.sessionTime.has_value()) return x.sessionTime.has_value();
    if (x.sessionTime != y.sessionTime) return *x.sessionTime < *y.sessionTime;
    // A missing createdAt compares as empty text, so such rows sort before any row that has a
    // timestamp; the id settles exact ties.
    const std::string &p = x.createdAt.value_or(""), &q = y.createdAt.value_or("");
    return p != q ? p < q : x.id < y.id;
  });
  nlohmann::json out = nlohmann::json::array();
  for (const auto& [s, client] : found) {
    nlohmann::json row = s->toJson();
    row["client_name"] = client->name;
    out.push_back(std::move(row));
  }
  return out;
}

store::Session Practice::bookAppointment(const BookingForm& form, const std::string& language) {
  // The checks run client, date, time, then fee, and each throws before anything is written.
  if (form.clientId.empty()) throw Refusal("bookingNoClient");
  if (!daysSinceEpoch(form.date)) throw Refusal("bookingNoDay");
  // A blank time defaults to noon before the format check runs.
  const std::string time = form.time.empty() ? "12:00" : form.time;
  if (!isClockTime(time)) throw Refusal("timeOfDayHint");
  long long fee = DEFAULT_FEE;
  const std::string feeText = form.fee;
  // The range check runs on the raw text before the digit check, so its refusal comes first.
  if (integerOutOfRange(feeText)) throw Refusal("sessionFeeOutOfRange");
  // Only spaces and tabs may surround the digits; all-blank text keeps DEFAULT_FEE.
  const auto first = feeText.find_first_not_of(" \t"), last = feeText.find_last_not_of(" \t");
  if (first != std::string::npos) {
    // Digits only: "12abc" or "1.5" is a typing slip, not a fee of 12 or 1.
    for (std::size_t i = first; i <= last; ++i)
      if (feeText[i] < '0' || feeText[i] > '9') throw Refusal("bookingFeeInvalid");
    const auto parsed = parseBaseTenInteger(feeText);
    if (!parsed) throw Refusal("bookingFeeInvalid");
    // A typed 0 means the default: "0" gives a fee of 120.
    if (*parsed != 0) fee = *parsed;
  }
  const std::string topic = form.topic.empty() ? i18n::englishOrTurkish("scheduledSessionTopic", language) : form.topic;
  store::SessionValues values;
  // An id that does not parse becomes a default RowId rather than a refusal.
  values.clientId = store::rowIdOf(form.clientId).value_or(store::RowId{});
  values.sessionDate = form.date;
  values.sessionTime = time;
  values.topic = topic;
  values.fee = fee;
  values.currency = form.currency.empty() ? "$" : form.currency;
  values.apptStatus = "scheduled";
  // The lock covers both the write and applyWritten, so no other writer holding syncMutex_ can run
  // between them.
  std::lock_guard writing(syncMutex_);
  std::optional<store::Session> written;
  runWrite([&] { written = store::SessionRepository(db_).insert(values); });
  // The new row goes in the third (sessions) slot of applyWritten; the other slots are empty.
  applyWritten({}, {}, {*written}, {}, {}, {});
  return *written;
}

bool Practice::setAppointmentStatus(const RowId& id, const std::string& status) {
  if (status != "confirmed" && status != "no_show") throw Refusal("appointmentStatusUnknown");
  std::lock_guard writing(syncMutex_);
  bool changed = false;
  runWrite([&] { changed = store::SessionRepository(db_).setAppointmentStatus(id, status); });
  // When no row changed, nothing is read back or applied.
  if (!changed) return false;
  // The cached row is copied and only its apptStatus is patched, with no database re-read; a row
  // missing from the cache is left out of the cache, yet true is still returned.
  std::optional<store::Session> row = read([&](const PracticeData& data) {
    const store::Session* s = data.session(id);
    return s ? std::optional<store::Session>(*s) : std::nullopt;
  });
  if (row) {
    row->apptStatus = status;
    applyWritten({}, {}, {*row}, {}, {}, {});
  }
  return true;
}

}  // namespace orbisk::workspace
