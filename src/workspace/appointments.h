// Appointments (session rows with a time and a state) and the calendar: the coming
// 30 days' appointments, the days of a month that hold sessions, one day's sessions,
// booking and the state changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "workspace/practice.h"

namespace orbisk::workspace {

constexpr std::int64_t DAY_MS = 86'400'000;

struct UpcomingAppointment {
  std::string id, clientId, clientName;
  std::int64_t ms = 0;  // the session date, 00:00 UTC
  std::string dateStr;  // year-month-day
  std::string time;     // session_time, empty when none
  std::string status;   // "scheduled" or "confirmed"
  std::string when;     // "today", "tomorrow" or "soon"
};

// Scheduled and confirmed appointments dated from the UTC day of `nowMs` to `horizonDays`
// days later (both ends included), soonest first; one day's by time, then by id.
std::vector<UpcomingAppointment> upcomingAppointments(const PracticeData& practice, std::int64_t nowMs,
                                                      int horizonDays = 30);
nlohmann::json toJson(const UpcomingAppointment& a);

// The number of sessions (logged and booked alike) on each day of the month: entry d-1
// for day d, as many entries as the month has days.
std::vector<int> sessionCountsByDay(const PracticeData& practice, int year, int month);

// One day's sessions with `client_name`, in the all-sessions order.
nlohmann::json daySessions(const PracticeData& practice, const std::string& ymd);

// The booking form as typed.
struct BookingForm {
  std::string clientId;
  std::string date;   // year-month-day of the selected day
  std::string time;   // "HH:MM"; empty: "12:00"
  std::string topic;  // empty: the UI language's "Scheduled Session"
  std::string fee;    // whole number; empty or 0: 120
  std::string currency = "$";
};

// Booking (Practice::bookAppointment) checks the form against `todayYmd` (the user's
// local date) and inserts the appointment in the state "scheduled". Refusal (refusal.h)
// when no client is picked, the day is before today or not a date, the time is not HH:MM,
// or the fee is not a whole number or too large for its column.
// Practice::setAppointmentStatus: "confirmed" (from "scheduled") or "no_show" (from
// "scheduled" or "confirmed"); a no-show is final. Refusal for any other state; false
// when no appointment could take the change.

// Whether `text` is a 24-hour clock time "HH:MM".
bool isClockTime(const std::string& text);

}  // namespace orbisk::workspace
