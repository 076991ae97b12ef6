// Restore: the file is parsed once, every row is checked and put into the form the
// database parses before anything is touched; then the wipe and the rows (sent with
// COPY, the server's fastest way in) run as one transaction.
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <future>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "base/civil_date.h"
#include "base/text_limits.h"
#include "chart/birth_dates.h"
#include "chart/timezone.h"
#include "store/backup.h"
#include "store/backup_values.h"
#include "store/database.h"
#include "store/diagnostic_log.h"
#include "i18n/strings.h"

namespace orbisk::store {

namespace {

std::string refusalText(std::string_view code, const std::string& key, const BackupRefusal::Values& values,
                        const std::string& whereKey, const BackupRefusal::Values& whereValues) {
  const std::string why = i18n::substitute(i18n::text(code, key), values);
  return whereKey.empty() ? why : i18n::substitute(i18n::text(code, whereKey), whereValues) + ": " + why;
}

}  // namespace

BackupRefusal::BackupRefusal(std::string key, Values values, std::string whereKey, Values whereValues,
                             bool formatInvalid)
    : StoreError(refusalText("en", key, values, whereKey, whereValues)),
      key(std::move(key)),
      whereKey(std::move(whereKey)),
      values(std::move(values)),
      whereValues(std::move(whereValues)),
      formatInvalid(formatInvalid) {}

std::string BackupRefusal::message(std::string_view code) const {
  return refusalText(code, key, values, whereKey, whereValues);
}

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Bytes of COPY data handed to the server at a time.
constexpr std::size_t COPY_PIECE = 1u << 20;
// Session lists from this length on are checked on two threads.
constexpr std::size_t HALVES_FROM_ROWS = 8192;

// A table's members as the restore reads them, in the order it checks them; the COPY
// names its columns in this order too.
const std::vector<std::string_view> CLIENT_MEMBERS{
    "id",       "name",    "birth_date", "birth_time", "birth_place", "email",    "phone",     "referral_source",
    "timezone", "country", "tags",       "status",     "created_at",  "latitude", "longitude", "birth_utc_offset"};
const std::vector<std::string_view> PACKAGE_MEMBERS{"id",    "client_id", "name",         "total_sessions",
                                                    "price", "currency",  "purchased_at", "created_at"};
const std::vector<std::string_view> SESSION_MEMBERS{
    "id",       "client_id",    "session_date", "topic", "notes",    "next_session_focus", "summary",   "suggestions",
    "comments", "session_time", "appt_status",  "fee",   "currency", "package_id",         "created_at"};

std::string columnList(const std::vector<std::string_view>& members) {
  std::string out;
  for (std::string_view m : members) {
    if (!out.empty()) out += ", ";
    out += m;
  }
  return out;
}

// A 128-bit id read from its text, so that ids compare as the database compares them.
struct Id {
  std::uint64_t hi = 0, lo = 0;
  bool operator==(const Id&) const = default;
};
struct IdHash {
  std::size_t operator()(const Id& id) const { return id.hi ^ (id.lo * 0x9E3779B97F4A7C15ull); }
};
using IdSet = std::unordered_set<Id, IdHash>;

Id idOf(std::string_view uuid) {
  Id id;
  int digits = 0;
  for (char c : uuid) {
    if (c == '-') continue;
    const int v = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    std::uint64_t& half = digits < 16 ? id.hi : id.lo;
    half = half << 4 | static_cast<std::uint64_t>(v);
    ++digits;
  }
  return id;
}

// One COPY text line: values separated by tabs, \N for NULL, backslash escapes.
class CopyLine {
 public:
  explicit CopyLine(std::string& out) : out_(out) {}
  void null() {
    separate();
    out_ += "\\N";
  }
  void text(std::string_view v) {
    separate();
    std::size_t plain = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
      const char c = v[i];
      const char* escaped = c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : nullptr;
      if (!escaped) continue;
      out_.append(v.data() + plain, i - plain);
      out_ += escaped;
      plain = i + 1;
    }
    out_.append(v.data() + plain, v.size() - plain);
  }
  void end() { out_ += '\n'; }

 private:
  void separate() {
    if (any_) out_ += '\t';
    any_ = true;
  }
  std::string& out_;
  bool any_ = false;
};

// Reads one row object of the file into a COPY line, naming the row in every refusal.
class RowReader {
 public:
  RowReader(element row, const char* table, std::size_t index, const std::vector<std::string_view>& members,
            CopyLine& line)
      : members_(members), line_(line), table_(table), index_(index) {
    simdjson::dom::object object;
    if (row.get_object().get(object)) refuse("backupWhyNotObject");
    // A member named twice counts with its last value, as a JSON document reader keeps it.
    for (const auto field : object) {
      std::string_view id;
      if (field.key == "id") id_ = field.value.get_string().get(id) ? std::string_view() : id;
      for (std::size_t m = 0; m < members.size(); ++m)
        if (members[m] == field.key) {
          values_[m] = field.value;
          break;
        }
    }
  }

  [[noreturn]] void refuse(const char* key, BackupRefusal::Values values = {}) const {
    BackupRefusal::Values where{{"table", table_}, {"n", std::to_string(index_ + 1)}};
    if (!id_.empty()) where["id"] = std::string(id_);
    throw BackupRefusal(key, std::move(values), id_.empty() ? "backupWhere" : "backupWhereId", std::move(where));
  }
  [[noreturn]] void refuse(const char* key, const char* field, std::string_view value = {}) const {
    refuse(key, {{"name", field}, {"value", std::string(value)}});
  }

  // The member's value; none when it is missing or null.
  std::optional<element> member(std::string_view name) const {
    for (std::size_t m = 0; m < members_.size(); ++m)
      if (members_[m] == name) return values_[m] && !values_[m]->is_null() ? values_[m] : std::nullopt;
    return std::nullopt;
  }

  std::optional<std::string_view> text(const char* name, bool required = false) const {
    const auto v = member(name);
    if (!v) {
      if (required) refuse("backupWhyMissing", name);
      return std::nullopt;
    }
    std::string_view s;
    if (v->get_string().get(s)) refuse("backupWhyNotText", name);
    if (s.find('\0') != std::string_view::npos) refuse("backupWhyNul", name);
    return s;
  }

  void put(const std::optional<std::string_view>& value) {
    if (value)
      line_.text(*value);
    else
      line_.null();
  }

  void putText(const char* name, bool required = false) { put(text(name, required)); }

  std::optional<Id> putUuid(const char* name, bool required) {
    const auto v = text(name, required);
    if (v && !isUuidText(*v)) refuse("backupWhyNotId", name);
    put(v);
    return v ? std::optional<Id>(idOf(*v)) : std::nullopt;
  }

  std::optional<std::string> date(const char* name, bool required) const {
    const auto v = text(name, required);
    if (!v) return std::nullopt;
    auto d = parseBackupDate(*v);
    if (!d) refuse("backupWhyNotDate", name, shortened(*v));
    return d;
  }

  void putDate(const char* name, bool required) {
    const auto d = date(name, required);
    put(d ? std::optional<std::string_view>(*d) : std::nullopt);
  }

  void putTimestamp(const char* name) {
    const auto v = text(name);
    if (!v) return line_.null();
    const auto t = parseBackupTimestamp(*v);
    if (!t) refuse("backupWhyNotDateTime", name, shortened(*v));
    line_.text(*t);
  }

  // A name as the forms take it: required, not blank, at most `most` characters.
  void putName(std::size_t most) {
    const std::string_view name = *text("name", true);
    if (name.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos) refuse("backupWhyEmpty", "name");
    if (base::characterCount(name) > most) refuse("backupWhyTooLong", {{"name", "name"}, {"n", std::to_string(most)}});
    line_.text(name);
  }

  // A whole number of the INTEGER columns; `fallback` when missing or null, at least
  // `least` when given.
  void putInteger(const char* name, std::optional<std::int64_t> fallback, std::optional<std::int64_t> least = {}) {
    const auto v = member(name);
    std::int64_t n = 0;
    if (!v) {
      if (!fallback) refuse("backupWhyMissing", name);
      n = *fallback;
    } else {
      double d = 0;
      if (v->get_double().get(d) || std::floor(d) != d) refuse("backupWhyNotWhole", name);
      if (d < std::numeric_limits<std::int32_t>::min() || d > std::numeric_limits<std::int32_t>::max())
        refuse("backupWhyOutOfRange", name);
      n = static_cast<std::int64_t>(d);
    }
    if (least && n < *least) refuse("backupWhyAtLeast", {{"name", name}, {"n", std::to_string(*least)}});
    line_.text(std::to_string(n));
  }

  // A whole number within +-limit, or NULL when missing or null (files written before
  // the column existed have no such member).
  void putOptionalWhole(const char* name, double limit) {
    const auto v = member(name);
    if (!v) return line_.null();
    double d = 0;
    if (v->get_double().get(d) || std::floor(d) != d) refuse("backupWhyNotWhole", name);
    if (!(d >= -limit && d <= limit))
      refuse("backupWhyBetween", {{"name", name},
                                  {"first", std::to_string(static_cast<long>(-limit))},
                                  {"last", std::to_string(static_cast<long>(limit))}});
    line_.text(std::to_string(static_cast<long long>(d)));
  }

  void putDegrees(const char* name, double limit) {
    const auto v = member(name);
    if (!v) return line_.null();
    double d = 0;
    if (v->get_double().get(d)) refuse("backupWhyNotNumber", name);
    if (!(d >= -limit && d <= limit))
      refuse("backupWhyBetween", {{"name", name},
                                  {"first", std::to_string(static_cast<int>(-limit))},
                                  {"last", std::to_string(static_cast<int>(limit))}});
    // The shortest text that reads back as the same number.
    std::int64_t whole = 0;
    line_.text(v->get_int64().get(whole) ? Json(d).dump() : std::to_string(whole));
  }

  // "$" when missing or empty; at most 10 characters, as the column holds.
  void putCurrency() {
    const auto v = text("currency");
    if (!v || v->empty()) return line_.text("$");
    std::size_t chars = 0;
    for (unsigned char c : *v) chars += (c & 0xC0) != 0x80;
    if (chars > 10) refuse("backupWhyCurrencyLong");
    line_.text(*v);
  }

  void end() { line_.end(); }

  // A value quoted in a refusal, cut to a readable length.
  static std::string shortened(std::string_view v) {
    constexpr std::size_t SHOWN = 40;
    if (v.size() <= SHOWN) return std::string(v);
    std::size_t cut = SHOWN;
    while (cut > 0 && (static_cast<unsigned char>(v[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    return std::string(v.substr(0, cut)) + "…";
  }

 private:
  const std::vector<std::string_view>& members_;
  std::array<std::optional<element>, 16> values_;  // by position in members_
  CopyLine& line_;
  const char* table_;
  std::size_t index_;
  std::string_view id_;  // the row's id as written, when it is text: refusals name it
};

void keepUnique(IdSet& seen, const std::optional<Id>& id, const RowReader& r) {
  if (!seen.insert(*id).second) r.refuse("backupWhyIdTwice");
}

void requireClient(const IdSet& clientIds, const std::optional<Id>& id, const RowReader& r) {
  if (!clientIds.count(*id)) r.refuse("backupWhyNoClient");
}

// Each check writes the row's COPY line, columns in the order of its member list. An
// active client also goes into `active` as the outreach scan reads it.
std::optional<Id> checkClient(RowReader& r, std::vector<ScanClient>& active) {
  const auto id = r.putUuid("id", true);
  r.putName(base::MAX_CLIENT_NAME_CHARACTERS);
  const auto birth = r.date("birth_date", true);
  if (!chart::isChartableBirthDate(*birth))
    r.refuse("backupWhyBetween",
             {{"name", "birth_date"}, {"first", chart::firstBirthDate()}, {"last", chart::lastBirthDate()}});
  r.put(*birth);
  const auto time = r.text("birth_time", true);
  const auto clock = parseBackupTime(*time);
  if (!clock) r.refuse("backupWhyNotClock", "birth_time", RowReader::shortened(*time));
  r.put(*clock);
  const auto place = r.text("birth_place", true);
  if (place->empty()) r.refuse("backupWhyEmpty", "birth_place");
  r.put(place);
  for (const char* name : {"email", "phone", "referral_source"}) r.putText(name);
  // A zone the system does not know would be read as UTC by every chart.
  const auto zone = r.text("timezone");
  if (zone && !zone->empty() && !chart::isKnownTimeZone(*zone))
    r.refuse("backupWhyZone", "timezone", RowReader::shortened(*zone));
  r.put(zone);
  for (const char* name : {"country", "tags"}) r.putText(name);
  const auto status = r.text("status");
  if (status && *status != "active" && *status != "passive")
    r.refuse("backupWhyStatus", "status", RowReader::shortened(*status));
  r.put(status);
  if (status == "active") {
    std::optional<int> offset;
    std::int64_t seconds = 0;
    if (const auto v = r.member("birth_utc_offset"); v && !v->get_int64().get(seconds))
      offset = static_cast<int>(seconds);
    active.push_back(
        {std::string(*r.text("id", true)), *birth, *clock, zone ? std::string(*zone) : std::string(), offset});
  }
  r.putTimestamp("created_at");
  r.putDegrees("latitude", 90);
  r.putDegrees("longitude", 180);
  r.putOptionalWhole("birth_utc_offset", chart::MAX_UTC_OFFSET_SECONDS);
  r.end();
  return id;
}

std::optional<Id> checkPackage(RowReader& r, const IdSet& clientIds) {
  const auto id = r.putUuid("id", true);
  requireClient(clientIds, r.putUuid("client_id", true), r);
  r.putName(base::MAX_NAME_CHARACTERS);
  r.putInteger("total_sessions", std::nullopt, 1);
  r.putInteger("price", 0, 0);
  r.putCurrency();
  r.putDate("purchased_at", true);
  r.putTimestamp("created_at");
  r.end();
  return id;
}

std::optional<Id> checkSession(RowReader& r, const IdSet& clientIds) {
  const auto id = r.putUuid("id", true);
  requireClient(clientIds, r.putUuid("client_id", true), r);
  r.putDate("session_date", true);
  for (const char* name : {"topic", "notes", "next_session_focus"}) r.putText(name);
  for (const char* name : {"summary", "suggestions", "comments"}) {
    const auto answer = r.text(name);
    if (answer && answer->size() > base::MAX_MODEL_ANSWER_BYTES)
      r.refuse("backupWhyLongAnswer", {{"name", name}, {"n", std::to_string(base::MAX_MODEL_ANSWER_BYTES / 1024)}});
    r.put(answer);
  }
  const auto time = r.text("session_time");
  if (time && !base::isHourMinute(*time))
    r.refuse("backupWhyNotHourMinute", "session_time", RowReader::shortened(*time));
  r.put(time);
  const auto state = r.text("appt_status");
  if (state && *state != "scheduled" && *state != "confirmed" && *state != "no_show")
    r.refuse("backupWhyApptStatus", "appt_status", RowReader::shortened(*state));
  r.put(state);
  r.putInteger("fee", 120, 0);  // the session form refuses a fee below zero
  r.putCurrency();
  r.putUuid("package_id", false);  // no foreign key: may name no package
  r.putTimestamp("created_at");
  r.end();
  return id;
}

// The Part's test of the two required members: missing, null, false, 0 and "" fail.
bool falsy(const std::optional<element>& v) {
  if (!v || v->is_null()) return true;
  bool b = false;
  double d = 0;
  std::string_view s;
  if (!v->get_bool().get(b)) return !b;
  if (!v->get_double().get(d)) return d == 0;
  if (!v->get_string().get(s)) return s.empty();
  return false;
}

// The checked rows of each table as COPY text.
struct CopyData {
  std::string clients, packages, sessions;
  std::vector<ScanClient> activeClients;  // for the outreach scan
};

// Hands `data` to `next`'s caller a piece at a time.
std::function<bool(std::string&)> piecesOf(const std::string& data) {
  return [&data, at = std::size_t{0}](std::string& out) mutable {
    const std::size_t n = std::min(COPY_PIECE, data.size() - at);
    out.append(data, at, n);
    at += n;
    return at < data.size();
  };
}

// The parsed file: its three lists of rows (an empty list for no packages).
class ParsedBackup {
 public:
  explicit ParsedBackup(const std::string& text) {
    if (text.size() > MAX_BACKUP_BYTES)
      throw BackupRefusal("backupWhyTooLarge", {{"n", std::to_string(MAX_BACKUP_BYTES / (1024 * 1024))}});
    element doc;
    if (const auto error = parser_.parse(text).get(doc))
      throw BackupRefusal("backupWhyNotJson", {{"reason", simdjson::error_message(error)}});
    simdjson::dom::object object;
    std::optional<element> clients, sessions, packages;
    if (!doc.get_object().get(object)) {
      for (const auto field : object) {  // the last of a member named twice counts
        if (field.key == "clients")
          clients = field.value;
        else if (field.key == "sessions")
          sessions = field.value;
        else if (field.key == "packages")
          packages = field.value;
      }
    }
    if (!doc.is_object() || falsy(clients) || falsy(sessions))
      throw BackupRefusal("backupWhyNoLists", {}, "", {}, true);
    if (clients->get_array().get(clients_)) throw BackupRefusal("backupWhyNotList", {{"name", "clients"}});
    if (sessions->get_array().get(sessions_)) throw BackupRefusal("backupWhyNotList", {{"name", "sessions"}});
    if (packages && !packages->is_null()) {
      packages_.emplace();
      if (packages->get_array().get(*packages_)) throw BackupRefusal("backupWhyNotList", {{"name", "packages"}});
    }
  }

  // Checks every row, clients first, then packages, then sessions, and holds each table's
  // rows as COPY data in `keep`; `clientsChecked` is called as soon as the clients are.
  RestoreCounts check(CopyData& keep, const std::function<void()>& clientsChecked) const {
    IdSet clientIds, packageIds, sessionIds;
    checkRows("clients", CLIENT_MEMBERS, clients_.begin(), 0, clients_.size(), keep.clients,
              [&](RowReader& r) { keepUnique(clientIds, checkClient(r, keep.activeClients), r); });
    clientsChecked();
    if (packages_)
      checkRows("packages", PACKAGE_MEMBERS, packages_->begin(), 0, packages_->size(), keep.packages,
                [&](RowReader& r) { keepUnique(packageIds, checkPackage(r, clientIds), r); });
    if (!checkSessionsInHalves(clientIds, keep.sessions))
      checkRows("sessions", SESSION_MEMBERS, sessions_.begin(), 0, sessions_.size(), keep.sessions,
                [&](RowReader& r) { keepUnique(sessionIds, checkSession(r, clientIds), r); });
    return RestoreCounts{clients_.size(), sessions_.size(), packages_ ? packages_->size() : 0};
  }

 private:
  // The rows [first, last) of a list, `it` at the first, each checked by `checkRow` into
  // its COPY line in `out`.
  template <class CheckRow>
  static void checkRows(const char* table, const std::vector<std::string_view>& members,
                        simdjson::dom::array::iterator it, std::size_t first, std::size_t last, std::string& out,
                        CheckRow&& checkRow) {
    for (std::size_t index = first; index < last; ++index, ++it) {
      CopyLine line(out);
      RowReader r(*it, table, index, members, line);
      checkRow(r);
    }
  }

  // The sessions, most of a large file, checked in two halves at once into `out`. False
  // when the list is small or a half has a refused row or an id of the other half: then
  // nothing is kept, and the check in order names the first refused row as always.
  bool checkSessionsInHalves(const IdSet& clientIds, std::string& out) const {
    const std::size_t n = sessions_.size();
    if (n < HALVES_FROM_ROWS) return false;
    struct Half {
      std::string copy;
      IdSet ids;
      bool refused = false;
    } halves[2];
    auto secondStart = sessions_.begin();
    for (std::size_t i = 0; i < n / 2; ++i) ++secondStart;
    const auto check = [&](Half& half, simdjson::dom::array::iterator it, std::size_t first, std::size_t last) {
      try {
        half.ids.reserve(last - first);
        checkRows("sessions", SESSION_MEMBERS, it, first, last, half.copy,
                  [&](RowReader& r) { keepUnique(half.ids, checkSession(r, clientIds), r); });
      } catch (...) {
        half.refused = true;
      }
    };
    std::thread second(check, std::ref(halves[1]), secondStart, n / 2, n);
    check(halves[0], sessions_.begin(), 0, n / 2);
    second.join();
    if (halves[0].refused || halves[1].refused) return false;
    for (const Id& id : halves[1].ids)
      if (halves[0].ids.count(id)) return false;
    out = std::move(halves[0].copy);
    out += halves[1].copy;
    return true;
  }

  simdjson::dom::parser parser_;
  simdjson::dom::array clients_, sessions_;
  std::optional<simdjson::dom::array> packages_;  // none when the file has no packages
};

}  // namespace

// The checked rows, and the outreach scan of the active clients when one was asked for.
struct CheckedBackup::Rows : CopyData {
  mutable std::future<std::vector<NewAlert>> scan;  // taken by the restore
  std::atomic<bool> cancelled{false};
  // A file refused after its clients, or never restored, stops its scan.
  ~Rows() { cancelled = true; }
};

CheckedBackup::CheckedBackup() : rows_(std::make_unique<Rows>()) {}
CheckedBackup::CheckedBackup(CheckedBackup&&) noexcept = default;
CheckedBackup::~CheckedBackup() = default;

CheckedBackup checkBackup(const std::string& text, AlertScan scan) {
  CheckedBackup checked;
  CheckedBackup::Rows& rows = *checked.rows_;
  const auto startScan = [&] {
    if (scan)
      rows.scan = std::async(std::launch::async,
                             [&rows, scan = std::move(scan)] { return scan(rows.activeClients, rows.cancelled); });
  };
  checked.counts_ = ParsedBackup(text).check(rows, startScan);
  return checked;
}

void wipePractice(Database& db) {
  db.query("LOCK TABLE transit_alerts, packages, sessions, clients IN ACCESS EXCLUSIVE MODE");
  db.query("TRUNCATE transit_alerts, packages, sessions, clients");
}

namespace {

// The scan's rows as COPY data for transit_alerts (client_id, transit_name, target_date),
// each once: the refresh's insert skips a row already there, a COPY would fail on it.
std::string alertCopyData(const std::vector<NewAlert>& rows) {
  std::string out;
  std::set<std::tuple<std::string_view, std::string_view, std::string_view>> seen;
  for (const NewAlert& row : rows) {
    if (!seen.emplace(row.clientId, row.transitName, row.targetDate).second) continue;
    CopyLine line(out);
    line.text(row.clientId);
    line.text(row.transitName);
    line.text(row.targetDate);
    line.end();
  }
  return out;
}

}  // namespace

RestoreCounts restoreBackup(Database& db, const CheckedBackup& checked) {
  const CheckedBackup::Rows& data = *checked.rows_;
  RestoreCounts counts = checked.counts();
  std::future<std::vector<NewAlert>>& scan = data.scan;
  db.transaction([&] {
    wipePractice(db);
    // The links between rows are checked above, and the wipe has sent its whole-table
    // change notices: the per-row triggers (foreign-key checks, a notice per row) would
    // only double that work, most of the server's time. Only a superuser (as on the
    // private server) may switch them off; elsewhere they run.
    const bool withoutTriggers = db.query("SELECT current_setting('is_superuser') = 'on' AS yes")[0]["yes"] == true;
    if (withoutTriggers) db.query("SET LOCAL session_replication_role = replica");
    // Indexes are built once after the copy instead of row by row during it (most of the
    // copy's time at 100,000 sessions): those of no constraint, and the keys no foreign
    // key leans on, all as the catalog defines them. This needs the tables' owner, as the
    // triggers do.
    const Json secondary =
        withoutTriggers
            ? db.query(
                  "SELECT 'DROP INDEX ' || i.indexrelid::regclass::text AS drop, pg_get_indexdef(i.indexrelid) AS remake "
                  "FROM pg_index i WHERE i.indrelid IN ('clients'::regclass, 'packages'::regclass, 'sessions'::regclass, "
                  "'transit_alerts'::regclass) AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conindid = i.indexrelid) "
                  "UNION ALL SELECT format('ALTER TABLE %s DROP CONSTRAINT %I', c.conrelid::regclass, c.conname), "
                  "format('ALTER TABLE %s ADD CONSTRAINT %I %s', c.conrelid::regclass, c.conname, pg_get_constraintdef(c.oid)) "
                  "FROM pg_constraint c WHERE c.contype IN ('p', 'u') AND c.conrelid IN ('clients'::regclass, "
                  "'packages'::regclass, 'sessions'::regclass, 'transit_alerts'::regclass) AND NOT EXISTS (SELECT 1 FROM "
                  "pg_constraint f WHERE f.contype = 'f' AND f.conindid = c.conindid)")
            : Json::array();
    for (const Json& index : secondary) db.query(index["drop"].get<std::string>());
    const struct {
      const char* name;
      const std::vector<std::string_view>& members;
      const std::string& rows;
    } tables[] = {{"clients", CLIENT_MEMBERS, data.clients},
                  {"packages", PACKAGE_MEMBERS, data.packages},
                  {"sessions", SESSION_MEMBERS, data.sessions}};
    for (const auto& t : tables)
      if (!t.rows.empty())
        db.copyIn(std::string("COPY ") + t.name + " (" + columnList(t.members) + ") FROM STDIN", piecesOf(t.rows));
    if (scan.valid()) {
      std::string alerts;
      try {
        alerts = alertCopyData(scan.get());
        counts.alertsWritten = true;
      } catch (const std::exception& e) {
        logDiagnostic("Transit scan of the restored clients failed:", e.what());
      }
      if (!alerts.empty())
        db.copyIn("COPY transit_alerts (client_id, transit_name, target_date) FROM STDIN", piecesOf(alerts));
    }
    for (const Json& index : secondary) db.query(index["remake"].get<std::string>());
    if (withoutTriggers) db.query("SET LOCAL session_replication_role = origin");
  });
  return counts;
}

}  // namespace orbisk::store
