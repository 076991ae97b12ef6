// Commands of the calendar, the dashboard's upcoming lists, the money figures and the
// receipts. Figures come from the practice in memory; a receipt is built from the stored
// row and handed over as a prepared file.
#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "api/commands.h"
#include "base/civil_date.h"
#include "base/clock.h"
#include "api/prepared_files.h"
#include "chart/timezone.h"
#include "i18n/strings.h"
#include "outreach/links.h"
#include "store/preference_checks.h"
#include "store/revenue_text.h"
#include "workspace/appointments.h"
#include "workspace/birthdays.h"
#include "workspace/next_window.h"
#include "workspace/packages.h"
#include "workspace/receipts.h"
#include "workspace/revenue.h"
#include "workspace/tags.h"

namespace orbisk::api {

namespace {

// The user's local date and year: the machine's time zone, as the page's.
std::tm localNow() {
  // Reads the wall clock and converts it with localtime_r into the machine's zone. In the returned
  // tm the year counts from 1900 and the month from 0, so callers add 1900 and 1.
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm;
}
// Today's date as year-month-day text on the machine's clock. It is stamped into receipt numbers
// and returned as the calendar's "today".
std::string localToday() {
  const std::tm tm = localNow();
  char buf[16];
  // Each modulo keeps its field within its printed width, so the text is at most 4+1+2+1+2 = 10
  // characters plus the terminator, well inside the 16-byte buffer.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", (tm.tm_year + 1900) % 10000, (tm.tm_mon + 1) % 100,
                tm.tm_mday % 100);
  return buf;
}

// Reads an argument as text. A missing or null argument yields `fallback`. A whole number is
// turned into its digits (42 → "42") and any other number into its JSON text (12.5 → "12.5").
// Booleans, arrays and objects are refused with bad_request.
std::string textArg(const Json& args, const char* name, const std::string& fallback = "") {
  // Checked first so that a non-object payload is reported as such, not as a lookup failure.
  if (!args.is_object()) throw ApiError("bad_request", "arguments must be an object");
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) return fallback;
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  if (it->is_number()) return it->dump();
  if (!it->is_string()) throw ApiError("bad_request", std::string("argument '") + name + "' must be a string");
  return it->get<std::string>();
}

// A whole number inside lo..hi, both ends allowed.
int intArg(const Json& args, const char* name, int lo, int hi) {
  const double v = requireNumber(args, name);
  // A fraction differs from its truncation (3.5 against 3) and is refused along with values
  // outside the range.
  if (v != static_cast<int>(v) || v < lo || v > hi)
    throw ApiError("bad_request", std::string("argument '") + name + "' is out of range");
  return static_cast<int>(v);
}

// A stored calendar day in the UI language, the same day in every time zone; `skeleton`
// is ICU's: "dMMMMy" day, long month, year; "EEEEdMMMM" long weekday, day, long month.
std::string dayText(const std::string& ymd, const std::string& language, const char* skeleton) {
  // Only a parsable date is turned into an instant, midnight with no zone named. Anything else
  // leaves `day` empty, and the stored text is returned as it stands.
  const auto day = base::CivilDate::parse(ymd) ? chart::localToUtc(ymd, "00:00", "") : std::nullopt;
  if (!day) return ymd;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(i18n::localeTag(language), status);
  // Reset so that a status left by the locale lookup does not stop the formatter from being made.
  // ICU calls return at once when handed a failure status.
  status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateFormat> fmt(icu::DateFormat::createInstanceForSkeleton(skeleton, locale, status));
  // Any formatter failure falls back to the raw stored text, so the caller always gets something
  // to show.
  if (U_FAILURE(status) || !fmt) return ymd;
  // The formatter takes ownership of the zone. Reading the midnight instant in UTC rather than the
  // machine's zone keeps the printed day from sliding to the day before or after.
  fmt->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
  icu::UnicodeString out;
  fmt->format(static_cast<UDate>(*day), out);
  std::string text;
  out.toUTF8String(text);
  return text;
}

// Each label is the UI-language text of its key, so a receipt is worded in the language it was
// asked in.
workspace::ReceiptLabels receiptLabels(const std::string& language) {
  const auto t = [&](const char* key) { return i18n::text(language, key); };
  workspace::ReceiptLabels l;
  l.receiptTitle = t("receiptTitle");
  l.billedTo = t("receiptBilledTo");
  l.receiptNumber = t("receiptNumber");
  l.date = t("receiptDate");
  l.description = t("receiptDescription");
  l.amount = t("receiptAmount");
  l.subtotal = t("receiptSubtotal");
  l.total = t("receiptTotal");
  l.includesTax = t("receiptIncludes");
  l.taxNumber = t("taxNumberShort");
  l.generatedBy = t("pdfGeneratedBy");
  return l;
}

// Text of a string column; a number, null or missing column gives empty text.
std::string cell(const Json& row, const char* column) {
  const auto it = row.find(column);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}
// An amount stored as a number or as numeric text. Text that does not start with a number parses
// to 0, as do null and missing values.
double amountCell(const Json& row, const char* column) {
  const auto it = row.find(column);
  if (it == row.end()) return 0;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) return std::strtod(it->get<std::string>().c_str(), nullptr);
  return 0;
}

// The receipt of a session (its topic and stored fee, also when it draws from a package)
// or of a package (its name and price), for the client the row belongs to.
workspace::ReceiptInput receiptInputFor(const workspace::PracticeData& practice, const std::string& kind,
                                        const std::string& id, const std::string& language) {
  // Left at its defaults except for the fields filled below. The caller adds tax settings and
  // business details afterwards.
  workspace::ReceiptInput in;
  Json rows = Json::array();
  // An id that rowIdOf cannot read falls back to a default RowId here instead of throwing.
  const store::RowId rowId = store::rowIdOf(id).value_or(store::RowId{});
  // The row's client by name, as the receipt shows it; none when the client is gone.
  const auto clientOf = [&](const store::RowId& clientId) { return practice.client(store::rowIdText(clientId)); };
  // Absent optional fields become JSON null, which cell reads as empty text and amountCell as 0.
  const auto orNull = [](const auto& value) { return value ? Json(*value) : Json(nullptr); };
  if (kind == "session") {
    if (const store::Session* s = practice.session(rowId))
      if (const workspace::ClientEntry* c = clientOf(s->clientId))
        rows.push_back({{"description", orNull(s->topic)},
                        {"amount", orNull(s->fee)},
                        {"currency", orNull(s->currency)},
                        {"day", s->sessionDate},
                        {"client_name", c->name}});
  } else if (kind == "package") {
    if (const store::Package* p = practice.package(rowId))
      if (const workspace::ClientEntry* c = clientOf(p->clientId))
        rows.push_back({{"description", p->name},
                        {"amount", orNull(p->price)},
                        {"currency", orNull(p->currency)},
                        {"day", p->purchasedAt},
                        {"client_name", c->name}});
  } else {
    // Thrown before any lookup, so an unknown kind never reaches the not_found check.
    throw ApiError("bad_request", "argument 'kind' must be session or package");
  }
  // `rows` holds at most one entry. It is empty when the row or its client cannot be found, and
  // either case answers not_found.
  if (rows.empty()) throw ApiError("not_found", "no such " + kind);
  const Json& row = rows[0];
  std::string description = cell(row, "description");
  // Only a session without a topic gets the placeholder text; a package's description is its name.
  if (description.empty() && kind == "session") description = i18n::text(language, "topicNotEntered");
  in.clientName = cell(row, "client_name");
  // With no stored currency the receipt shows "$".
  in.currency = cell(row, "currency").empty() ? "$" : cell(row, "currency");
  in.dateStr = dayText(cell(row, "day"), language, "dMMMMy");
  in.lineItems = {{description, amountCell(row, "amount")}};
  // The number combines the row id with the machine's local date.
  in.number = workspace::receiptNumber(id, localToday());
  in.labels = receiptLabels(language);
  return in;
}

// The dashboard's two lists: appointments and birthdays of the coming 30 days. They
// change only with the clients, the sessions or the UTC day, so the last lists are kept
// until one of those moves on. A birthday's profection (a chart computation) is made only
// for the rows an answer carries.
struct UpcomingLists {
  // Already converted to JSON, because appointments are returned as they are.
  Json appointments = Json::array();
  std::vector<workspace::UpcomingBirthday> birthdays;  // without their profections
  std::vector<bool> hasPhone;                          // one per birthday
};
// Shared by every call of "upcoming". The mutex guards `key` and `lists` together, so a reader
// never pairs one key with another key's lists.
struct UpcomingCache {
  std::mutex mutex;
  std::string key;
  // Held as shared const, so an answer still in progress keeps its lists even after a later call
  // replaces the cached ones.
  std::shared_ptr<const UpcomingLists> lists;
};

std::shared_ptr<const UpcomingLists> upcomingLists(const workspace::PracticeData& p, std::int64_t now,
                                                   UpcomingCache& cache) {
  // The UTC day is the whole number of days since the epoch: now = 3·DAY_MS + 5 gives day 3. A
  // change in either table value or the day makes a new key and a rebuild.
  const std::string key = std::to_string(p.tables.clients) + '|' + std::to_string(p.tables.sessions) + '|' +
                          std::to_string(now / workspace::DAY_MS);
  // The lock is held across the rebuild, so concurrent callers wait for one build rather than each
  // making their own.
  std::lock_guard lock(cache.mutex);
  if (cache.lists && cache.key == key) return cache.lists;
  auto lists = std::make_shared<UpcomingLists>();
  for (const auto& a : workspace::upcomingAppointments(p, now)) lists->appointments.push_back(workspace::toJson(a));
  // Covers 30 days from `now`.
  lists->birthdays = workspace::upcomingBirthdays(p, now, 30, false);
  for (const auto& b : lists->birthdays) {
    const workspace::ClientEntry* c = p.client(b.id);
    // True only when the client still exists and its phone text holds at least one digit.
    lists->hasPhone.push_back(c && !outreach::phoneDigits(cell(c->row, "phone")).empty());
  }
  cache.lists = lists;
  cache.key = key;
  return lists;
}

// The first `limit` birthdays with their profections.
Json birthdayRows(const workspace::PracticeData& p, const UpcomingLists& lists, std::size_t limit) {
  // Returns at most `limit` rows in the cached order. `hasPhone[i]` belongs to `birthdays[i]`, as
  // built in upcomingLists.
  Json rows = Json::array();
  for (std::size_t i = 0; i < lists.birthdays.size() && i < limit; ++i) {
    // A copy, so the profection is added to this answer only and the cached entry stays without
    // one.
    workspace::UpcomingBirthday b = lists.birthdays[i];
    if (const workspace::ClientEntry* c = p.client(b.id)) b.prof = workspace::birthdayProfection(*c, b.nextMs);
    Json entry = workspace::toJson(b);
    // The explicit bool turns vector<bool>'s element proxy into a plain value for the JSON.
    entry["hasPhone"] = static_cast<bool>(lists.hasPhone[i]);
    rows.push_back(std::move(entry));
  }
  return rows;
}

}  // namespace

void registerCalendarCommands(CommandTable& table, Services& services) {
  // Each command captures this shared state, so the state lives as long as any registered command.
  std::shared_ptr<Services::State> state = services.state;

  // {year, month 1..12} → {days: sessions per day, firstWeekday (Sunday 0), today}
  table.add("calendarMonth", [state](const Json& args) {
    // The year is limited to 1..9999 and the month to 1..12 before any work is done.
    const int year = intArg(args, "year", 1, 9999), month = intArg(args, "month", 1, 12);
    state->syncPractice();
    const auto days = state->practice->read(
        [&](const workspace::PracticeData& p) { return workspace::sessionCountsByDay(p, year, month); });
    const std::int64_t first = chart::daysFromCivil(year, month, 1);
    // The day count from 1970-01-01 is shifted so that Sunday is 0. Day 0 gives 11 % 7 = 4,
    // Thursday. Adding 11 rather than 4 keeps days before 1970 non-negative: day −1 gives 10 % 7 =
    // 3, Wednesday.
    const int weekday = static_cast<int>(((first % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    return Json{{"days", days}, {"firstWeekday", weekday}, {"today", localToday()}};
  });

  table.add("daySessions", [state](const Json& args) {
    const std::string date = requireString(args, "date");
    // The date's form is checked before the practice is synced or read.
    if (!workspace::daysSinceEpoch(date))
      throw ApiError("bad_request", "argument 'date' must be a year-month-day date");
    state->syncPractice();
    return state->practice->read([&](const workspace::PracticeData& p) {
      return Json{{"sessions", workspace::daySessions(p, date)}};
    });
  });

  // The booking form's client search: up to 5 names containing the text, in name order.
  table.add("findClientsByName", [state](const Json& args) {
    // Lowercased so that it can be matched against each client's search name.
    const std::string needle = workspace::lowerCase(textArg(args, "text"));
    state->syncPractice();
    return state->practice->read([&](const workspace::PracticeData& p) {
      Json found = Json::array();
      // Empty search text finds nothing rather than every client.
      if (needle.empty()) return Json{{"clients", found}};
      for (const auto& c : p.clients) {
        if (c.search.name.find(needle) == std::string::npos) continue;
        found.push_back({{"id", c.id}, {"name", c.name}});
        // Stops at the fifth match, so later clients are never looked at.
        if (found.size() == 5) break;
      }
      return Json{{"clients", found}};
    });
  });

  table.add("bookAppointment", writeCommand(state, [state](const Json& args) {
              workspace::BookingForm form;
              form.clientId = textArg(args, "clientId");
              // An empty clientId is kept as is; a non-empty one must pass requireId.
              if (!form.clientId.empty()) form.clientId = requireId(args, "clientId");
              form.date = textArg(args, "date");
              form.time = textArg(args, "time");
              form.topic = textArg(args, "topic");
              form.fee = textArg(args, "fee");
              form.currency = textArg(args, "currency", "$");
              // The length is counted in bytes of the UTF-8 text.
              if (form.currency.size() > 10) throw ApiError("bad_request", "argument 'currency' is too long");
              // Booking goes through the opened database rather than the synced practice that the
              // read commands use.
              state->openedDatabase();
              return Json{{"session", state->practice->bookAppointment(form, messageLanguage(args)).toJson()}};
            }));

  table.add("setAppointmentStatus", writeCommand(state, [state](const Json& args) {
              const store::RowId id = *store::rowIdOf(requireId(args, "id"));
              state->syncPractice();
              // The answer reports whether setAppointmentStatus says it changed something.
              const bool changed = state->practice->setAppointmentStatus(id, requireString(args, "status"));
              return Json{{"updated", changed}};
            }));

  // {id (an appointment), language, astrologerName} → {url}: the WhatsApp reminder.
  table.add("appointmentReminder", [state](const Json& args) {
    const std::string language = messageLanguage(args);
    const store::RowId id = *store::rowIdOf(requireId(args, "id"));
    state->syncPractice();
    // The read copies out only the plain values the message needs; the text and link are built
    // after it returns.
    const Json rows = state->practice->read([&](const workspace::PracticeData& p) {
      Json found = Json::array();
      if (const store::Session* s = p.session(id))
        if (const workspace::ClientEntry* c = p.client(store::rowIdText(s->clientId)))
          found.push_back({{"name", c->name},
                           {"phone", c->record.phone ? Json(*c->record.phone) : Json(nullptr)},
                           {"day", s->sessionDate},
                           {"time", s->sessionTime ? Json(*s->sessionTime) : Json(nullptr)}});
      return found;
    });
    // Covers both a missing session and a session whose client is gone.
    if (rows.empty()) throw ApiError("not_found", "no such appointment");
    const std::string digits = outreach::phoneDigits(cell(rows[0], "phone"));
    // An appointment without a usable phone number is refused with the message in the UI language.
    if (digits.empty()) throw ApiError("bad_request", i18n::text(language, "apptNoPhone"));
    // A blank sign-off after trimming falls back to the stock sign-off for the language.
    std::string sign = store::trimmed(textArg(args, "astrologerName"));
    if (sign.empty()) sign = i18n::englishOrTurkish("whatsappSignOff", language);
    // The time's first five characters keep hours and minutes ("14:30:00" → "14:30"); a missing
    // time gives empty text.
    const std::string message = i18n::substitute(i18n::text(language, "apptReminderMsg"),
                                                 {{"name", cell(rows[0], "name")},
                                                  {"date", dayText(cell(rows[0], "day"), language, "EEEEdMMMM")},
                                                  {"time", cell(rows[0], "time").substr(0, 5)},
                                                  {"sign", sign}});
    // The message is URI-encoded so that spaces and punctuation survive in the query string.
    return Json{
        {"url", std::string(outreach::WHATSAPP_CHAT_URL) + digits + "?text=" + outreach::encodeUriComponent(message)}};
  });

  // {clientId, language, astrologerName} → {url}: the birthday's WhatsApp invitation.
  table.add("birthdayWhatsApp", [state](const Json& args) {
    const std::string language = messageLanguage(args);
    const std::string id = requireId(args, "clientId");
    state->syncPractice();
    // An unknown client throws inside the read. An empty optional from whatsAppLink is reported
    // after it as the no-phone error.
    const auto link = state->practice->read([&](const workspace::PracticeData& p) -> std::optional<std::string> {
      const workspace::ClientEntry* c = p.client(id);
      if (!c) throw ApiError("not_found", "Client not found");
      return outreach::whatsAppLink(cell(c->row, "phone"), c->name, i18n::text(language, "solarReturnBtn"),
                                    store::trimmed(textArg(args, "astrologerName")), language);
    });
    if (!link) throw ApiError("bad_request", i18n::text(language, "apptNoPhone"));
    return Json{{"url", *link}};
  });

  // Made once when the commands are registered, so its lists carry over between calls.
  const auto cache = std::make_shared<UpcomingCache>();
  table.add("upcoming", [state, cache](const Json& args) {
    // A large practice has hundreds of birthdays in a month: the page asks for as many rows
    // as its lists show, and for more as they are scrolled.
    const auto limitArg = [&](const char* name) {
      const auto it = args.find(name);
      // With no limit given, 30 rows are returned.
      if (it == args.end() || it->is_null()) return std::size_t{30};
      // Only whole numbers of at least 1 are taken; 0, negatives and fractions are refused.
      if (!it->is_number_integer() || it->get<long long>() < 1)
        throw ApiError("bad_request", std::string("argument '") + name + "' must be a whole number from 1");
      return static_cast<std::size_t>(it->get<long long>());
    };
    const std::size_t appointmentLimit = limitArg("appointmentLimit"), birthdayLimit = limitArg("birthdayLimit");
    // Returns the list itself when it fits, otherwise a copy of its first `limit` entries.
    const auto firstOf = [](const Json& list, std::size_t limit) {
      return list.size() <= limit
                 ? list
                 : Json(Json::array_t(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(limit)));
    };
    state->syncPractice();
    // Read after the sync, so the cache key's day matches the data it is built from.
    const std::int64_t now = base::nowMs();
    return state->practice->read([&](const workspace::PracticeData& p) {
      const auto lists = upcomingLists(p, now, *cache);
      // The counts give the full lengths, so the page can tell that more rows wait beyond the
      // limits.
      return Json{{"appointments", firstOf(lists->appointments, appointmentLimit)},
                  {"appointmentCount", lists->appointments.size()},
                  {"birthdays", birthdayRows(p, *lists, birthdayLimit)},
                  {"birthdayCount", lists->birthdays.size()}};
    });
  });

  // {language, targetAmount (the field's text), targetCurrency} → the series, its chart,
  // the year's figure per currency and the practice health.
  table.add("revenueAnalytics", [state](const Json& args) {
    const std::string language = messageLanguage(args);
    // Text that is not a base-ten integer, empty text included, sets no target, and the target is
    // 0.
    const long long target = workspace::parseBaseTenInteger(textArg(args, "targetAmount")).value_or(0);
    const std::string currency = textArg(args, "targetCurrency", "$");
    const std::string locale = store::systemNumberLocale();
    // The year comes from the machine's local clock, like the calendar's today.
    const int year = localNow().tm_year + 1900;
    state->syncPractice();
    const std::int64_t now = base::nowMs();
    return state->practice->read([&](const workspace::PracticeData& p) {
      const workspace::RevenueSeries series = workspace::monthlyRevenueSeries(p, year, language);
      Json totals = Json::array();
      // The index k matches series.currencies to each month's amounts[k] and to its colour. The
      // year's figure is the sum of that column over all months.
      for (std::size_t k = 0; k < series.currencies.size(); ++k) {
        double sum = 0;
        for (const auto& m : series.data) sum += m.amounts[k];
        totals.push_back({{"currency", series.currencies[k]},
                          {"colour", workspace::currencyColour(k)},
                          {"text", series.currencies[k] + store::formatGrouped(sum, locale)}});
      }
      Json series_ = workspace::toJson(series);
      // Adds a formatted text beside each month's amount per currency, in the system's number
      // style.
      for (auto& month : series_["data"])
        for (auto& entry : month["byCurrency"])
          entry["text"] =
              entry["currency"].get<std::string>() + store::formatGrouped(entry["amount"].get<double>(), locale);
      return Json{{"year", year},
                  {"series", series_},
                  {"chartSvg", workspace::revenueChartSvg(series, locale)},
                  {"totals", totals},
                  {"health", workspace::toJson(workspace::practiceHealth(p, target, currency, now), locale)}};
    });
  });

  // {kind: session|package, id, language, taxConfig (the settings as they stand), businessName}
  table.add("issueReceipt", [state](const Json& args) {
    const std::string language = messageLanguage(args);
    const std::string kind = requireString(args, "kind"), id = requireId(args, "id");
    state->syncPractice();
    workspace::ReceiptInput in =
        state->practice->read([&](const workspace::PracticeData& p) { return receiptInputFor(p, kind, id, language); });
    const auto config = args.find("taxConfig");
    // Tax settings are taken only when given as an object; otherwise the default left by
    // receiptInputFor stays.
    if (config != args.end() && config->is_object()) in.taxConfig = *config;
    const std::string name = store::trimmed(textArg(args, "businessName"));
    // A blank business name after trimming leaves the default in place.
    if (!name.empty()) in.businessName = name;
    // The address is read from the tax settings and used only when it is a non-blank string.
    const std::string address = store::trimmed(in.taxConfig.is_object() && in.taxConfig.contains("businessAddress") &&
                                                       in.taxConfig["businessAddress"].is_string()
                                                   ? in.taxConfig["businessAddress"].get<std::string>()
                                                   : std::string());
    if (!address.empty()) in.businessAddress = address;
    // The tax number is trimmed where it lies, so the receipt prints it without surrounding
    // spaces.
    if (in.taxConfig.is_object() && in.taxConfig.contains("taxNumber") && in.taxConfig["taxNumber"].is_string())
      in.taxConfig["taxNumber"] = store::trimmed(in.taxConfig["taxNumber"].get<std::string>());
    try {
      const workspace::Receipt receipt = workspace::buildReceipt(in);
      // The PDF is kept in the core, and the page saves it by the returned fileId.
      return Json{{"fileId", prepareFile(receipt.pdf, receipt.fileName, "application/pdf")},
                  {"fileName", receipt.fileName}};
    } catch (const workspace::Refusal& refusal) {
      throw ApiError("bad_request", refusal.message(language));
    } catch (const std::runtime_error& e) {
      throw ApiError("failed", e.what());
    }
  });
}

}  // namespace orbisk::api
