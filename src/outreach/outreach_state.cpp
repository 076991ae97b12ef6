/*
 * Holds the outreach steps that keep no state of their own. snoozeUntil steps an ICU calendar in
 * the client's zone and falls back to whole DAY_MS steps in UTC when ICU fails. The dismissal
 * helpers turn the stored JSON into a map and write a new object with one more key.
 * notifyNearOpportunities filters the alerts and records each raised tag in the caller's set, so
 * the once-per-day rule holds only while the same set is passed on every call.
 */
#include "outreach/outreach_state.h"

#include <unicode/calendar.h>
#include <unicode/timezone.h>

#include <memory>

#include "i18n/strings.h"
#include "outreach/calendar_days.h"

namespace orbisk::outreach {

std::string snoozeUntil(std::int64_t now, int days, const std::string& zone) {
  UErrorCode status = U_ZERO_ERROR;
  icu::TimeZone* tz = icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.empty() ? "UTC" : zone));
  std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(tz, icu::Locale::getRoot(), status));
  // Without a calendar the days become fixed lengths counted in UTC, e.g. 3 days adds 3 × DAY_MS
  // to now, with no wall-clock adjustment.
  if (U_FAILURE(status) || !cal) return utcDate(now + static_cast<std::int64_t>(days) * DAY_MS);
  cal->setTime(static_cast<UDate>(now), status);
  cal->add(UCAL_DATE, days, status);
  const UDate later = cal->getTime(status);
  if (U_FAILURE(status)) return utcDate(now + static_cast<std::int64_t>(days) * DAY_MS);
  return utcDate(static_cast<std::int64_t>(later));
}

DismissedMap parseDismissedMap(const nlohmann::json& stored) {
  DismissedMap map;
  if (!stored.is_object()) return map;
  for (const auto& [key, value] : stored.items())
    if (value.is_string()) map[key] = value.get<std::string>();
  return map;
}

nlohmann::json withDismissal(const DismissedMap& map, const std::string& key, std::int64_t now) {
  nlohmann::json out = nlohmann::json::object();
  // The existing entries are copied first, so a key dismissed again gets its date overwritten
  // rather than a second entry.
  for (const auto& [k, v] : map) out[k] = v;
  out[key] = utcDate(now);
  return out;
}

bool isDerivedKey(const std::string& key) { return key.rfind("dormant-", 0) == 0 || key.rfind("followup-", 0) == 0; }

std::vector<NearNotification> notifyNearOpportunities(const std::vector<OutreachAlert>& alerts,
                                                      const std::map<std::string, std::string>& clientNames,
                                                      std::int64_t now, const std::string& language,
                                                      std::set<std::string>& notified) {
  std::vector<NearNotification> out;
  const std::string today = utcDate(now);
  const std::string title = "Orbisk — " + i18n::englishOrTurkish("notificationTitle", language);
  for (const OutreachAlert& alert : alerts) {
    if (alert.status == "contacted") continue;
    const auto days = daysUntil(alert.targetDate, now);
    if (!days || *days < 0 || *days > 7) continue;
    std::string tag = alert.id + "-" + today;
    // insert gives false for a tag already present, so an alert raised today is skipped; the next
    // UTC day changes the date part and lets it through again.
    if (!notified.insert(tag).second) continue;
    const auto name = clientNames.find(alert.clientId);
    out.push_back({std::move(tag), title, (name == clientNames.end() ? "" : name->second) + " · " + alert.transitName});
  }
  return out;
}

}  // namespace orbisk::outreach
