/*
 * Serves the explorer's paged client and session tables and its referrals report from an
 * ExplorerIndex built out of the in-memory practice. registerExplorerCommands gives both commands
 * one cache through the ExplorerIndexSource it returns. Each call syncs the practice, reuses the
 * cached index while the message language and the clients, sessions and packages versions match,
 * and rebuilds it otherwise. The index is handed out as a shared pointer to const, so a request
 * keeps reading its own index even after another request replaces the cached one. Cells leave here
 * as finished texts, with dates, fees and coordinates already formatted.
 */
#include "api/explorer_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <mutex>

#include "i18n/strings.h"
#include "outreach/outreach_texts.h"
#include "store/revenue_text.h"
#include "workspace/referrals.h"

namespace orbisk::api {

namespace {

constexpr const char* DASH = "—";

// One per registration; the mutex covers all three key fields and the index together, so an index
// is never paired with another language's or versions' key.
struct IndexCache {
  std::mutex mutex;
  workspace::TableVersions versions;
  std::string language;
  std::shared_ptr<const workspace::ExplorerIndex> index;
};

// Only clients, sessions and packages are compared, the three tables the index is built from.
bool sameVersions(const workspace::TableVersions& a, const workspace::TableVersions& b) {
  return a.clients == b.clients && a.sessions == b.sessions && a.packages == b.packages;
}

std::string orDash(const std::string& text) { return text.empty() ? DASH : text; }

// Only the first ten characters reach the formatter; an empty date shows the dash without calling
// it.
std::string day(const std::string& date, const outreach::DayFormatter& format) {
  return date.empty() ? DASH : format(date.substr(0, 10));
}

// One client's cells in the explorer's fixed column order, with the session count, ltvText and
// last day taken from the index's metrics for that client.
Json clientRow(const workspace::ExplorerIndex& index, std::size_t i, const std::string& numberLocale,
               const outreach::DayFormatter& days) {
  using workspace::columnText;
  const Json& c = index.clients()[i];
  const workspace::ClientMetrics& m = index.metrics(i);
  const std::string& language = index.language();
  std::string coords = DASH;
  const auto lat = c.find("latitude"), lon = c.find("longitude");
  // Coordinates print only when both are present as numbers, to two decimals: 51.5074 and -0.1278
  // become "51.51, -0.13"; otherwise the dash.
  if (lat != c.end() && lat->is_number() && lon != c.end() && lon->is_number()) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f, %.2f", lat->get<double>(), lon->get<double>());
    coords = text;
  }
  // Any status other than exactly "active" is shown with the passive word.
  const bool active = columnText(c, "status") == "active";
  return {{"id", columnText(c, "id")},
          {"active", active},
          {"cells",
           {columnText(c, "name"), i18n::text(language, active ? "active" : "passive"),
            day(columnText(c, "birth_date"), days), columnText(c, "birth_time").substr(0, 5),
            columnText(c, "birth_place"), coords, orDash(columnText(c, "timezone")), orDash(columnText(c, "email")),
            orDash(columnText(c, "phone")), orDash(columnText(c, "referral_source")), std::to_string(m.count),
            orDash(workspace::ltvText(m, numberLocale)), day(m.last, days)}}};
}

Json sessionRow(const workspace::ExplorerIndex& index, std::size_t i, const outreach::DayFormatter& days) {
  const workspace::ExplorerSession& s = index.sessions()[i];
  char feeText[48];
  // %.15g drops trailing zeros, so a fee of 80 shows as "$80" and 12.5 as "$12.5"; a zero fee
  // shows the dash.
  std::snprintf(feeText, sizeof feeText, "%.15g", s.fee);
  return {{"id", s.id},
          {"clientId", s.clientId},
          {"cells",
           {day(s.date, days), orDash(s.clientName), orDash(s.topic), s.fee != 0 ? s.currency + feeText : DASH,
            orDash(s.focus), orDash(s.notes)}}};
}

// Every session with its client's name, newest first (one day's as entered), with the
// columns the explorer shows, searches and sums, from the practice in memory.
std::vector<workspace::ExplorerSession> explorerSessions(const workspace::PracticeData& practice) {
  std::vector<const store::Session*> order;
  order.reserve(practice.sessionRecords.size());
  for (const auto& [id, s] : practice.sessionRecords) order.push_back(&s);
  // Equal dates fall back to creation time ascending and then to id, so ties keep a fixed order; a
  // missing createdAt counts as empty and sorts first.
  std::sort(order.begin(), order.end(), [](const store::Session* a, const store::Session* b) {
    if (a->sessionDate != b->sessionDate) return a->sessionDate > b->sessionDate;
    const std::string &x = a->createdAt.value_or(""), &y = b->createdAt.value_or("");
    return x != y ? x < y : a->id < b->id;
  });
  std::vector<workspace::ExplorerSession> rows;
  rows.reserve(order.size());
  for (const store::Session* session : order) {
    const std::string clientId = store::rowIdText(session->clientId);
    const workspace::ClientEntry* client = practice.client(clientId);
    if (!client) continue;  // a session whose client is gone is not listed
    workspace::ExplorerSession& s = rows.emplace_back();
    s.id = store::rowIdText(session->id);
    s.clientId = clientId;
    s.clientName = client->name;
    // Kept to ten characters, as the day formatter is also given.
    s.date = session->sessionDate.substr(0, 10);
    s.topic = session->topic.value_or("");
    s.notes = session->notes.value_or("");
    s.focus = session->nextSessionFocus.value_or("");
    s.fee = static_cast<double>(session->fee.value_or(0));
    // A missing or empty currency falls back to "$".
    s.currency = session->currency.value_or("").empty() ? "$" : *session->currency;
    // Revenue comes from the session's earns(), kept apart from the fee shown in the cells.
    s.revenue = static_cast<double>(session->earns());
  }
  return rows;
}

// syncPractice runs before the lock, so the versions compared include every write finished before
// this request. The lock then spans both the check and the rebuild, so concurrent requests after
// one change build the index once.
std::shared_ptr<const workspace::ExplorerIndex> currentIndex(Services::State& state, IndexCache& cache,
                                                             const std::string& language) {
  state.syncPractice();
  std::lock_guard lock(cache.mutex);
  const workspace::TableVersions now = state.practice->versions();
  if (cache.index && cache.language == language && sameVersions(cache.versions, now)) return cache.index;
  Json clients = Json::array();
  std::vector<workspace::ExplorerSession> sessions;
  Json packages = Json::array();
  state.practice->read([&](const workspace::PracticeData& practice) {
    for (const workspace::ClientEntry& c : practice.clients) clients.push_back(c.row);
    sessions = explorerSessions(practice);
    std::vector<const store::Package*> sold;
    for (const auto& [id, p] : practice.packageRecords) sold.push_back(&p);
    // Packages enter in creation order and then by id, with missing times first.
    std::sort(sold.begin(), sold.end(), [](const store::Package* a, const store::Package* b) {
      const std::string &x = a->createdAt.value_or(""), &y = b->createdAt.value_or("");
      return x != y ? x < y : a->id < b->id;
    });
    for (const store::Package* p : sold) packages.push_back(p->toJson());
    return 0;
  });
  cache.index =
      std::make_shared<const workspace::ExplorerIndex>(std::move(clients), std::move(sessions), packages, language);
  cache.language = language;
  cache.versions = now;
  return cache.index;
}

}  // namespace

ExplorerIndexSource registerExplorerCommands(CommandTable& table, Services& services) {
  std::shared_ptr<Services::State> state = services.state;
  auto cache = std::make_shared<IndexCache>();
  // State and cache are held by shared pointer, so every copy of the source keeps them alive.
  ExplorerIndexSource explorerIndex = [state, cache](const std::string& language) {
    return currentIndex(*state, *cache, language);
  };

  // The rows [first, first + count) of a tab as filtered and sorted, with the counts the
  // tabs' badges and the scroll height need. Cells are finished texts.
  table.add("explorerRows", [explorerIndex](const Json& args) {
    workspace::ExplorerQuery query;
    query.kind = requireString(args, "kind");
    query.searchText = args.value("searchText", "");
    // The sessions tab sorts by date by default, any other kind by name.
    query.sortKey = args.value("sortKey", query.kind == "sessions" ? "date" : "name");
    query.descending = args.value("descending", false);
    // A negative first becomes 0, and fractions are cut off. count defaults to 100 and is clamped
    // to 0–1000, so first 50 with count 5000 asks for rows 50 to 1049.
    const auto first = static_cast<std::size_t>(std::max(0.0, args.value("first", 0.0)));
    const auto count = static_cast<std::size_t>(std::clamp(args.value("count", 100.0), 0.0, 1000.0));
    const auto index = explorerIndex(messageLanguage(args));
    std::vector<std::size_t> rows;
    try {
      rows = index->rows(query);
    } catch (const std::invalid_argument& e) {
      throw ApiError("bad_request", e.what());
    }
    const std::string numberLocale = store::systemNumberLocale();
    const outreach::DayFormatter days("yMMMd", index->language());
    Json out = Json::array();
    // The page ends at whichever comes first, the matched count or first + count; a first past the
    // matches gives an empty page. Any kind other than "clients" renders session rows.
    for (std::size_t i = first; i < rows.size() && i < first + count; ++i)
      out.push_back(query.kind == "clients" ? clientRow(*index, rows[i], numberLocale, days)
                                            : sessionRow(*index, rows[i], days));
    // clients and sessions are the whole index sizes whatever the search, while matched is the
    // filtered count the page scrolls over.
    return Json{{"clients", index->clients().size()},
                {"sessions", index->sessions().size()},
                {"matched", rows.size()},
                {"first", first},
                {"rows", std::move(out)}};
  });

  // The referrals report with its finished texts: the badges, the thank-you message of
  // each referrer and each source's share of the clients with a source.
  table.add("referralReport", [explorerIndex](const Json& args) {
    const std::string language = messageLanguage(args);
    const auto index = explorerIndex(language);
    const workspace::ReferralReport report = workspace::referralReport(index->clients(), language);
    std::string astrologer = args.value("astrologerName", "");
    // Trims spaces, tabs and line breaks from both ends. An all-blank name is erased whole,
    // because find_first_not_of gives npos, and then falls back to the language's
    // signatureFallback.
    astrologer.erase(0, astrologer.find_first_not_of(" \t\r\n"));
    astrologer.erase(astrologer.find_last_not_of(" \t\r\n") + 1);
    if (astrologer.empty()) astrologer = i18n::languageOrEnglish(language).signatureFallback;
    auto join = [](const std::vector<std::string>& names) {
      std::string out;
      // Names joined with ", ", for example "Ann, Bo, Cy".
      for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
      return out;
    };
    Json referrers = Json::array();
    for (const auto& r : report.referrers) {
      // The referred count n fills both the badge and the thank-you text.
      const std::string n = std::to_string(r.referred.size());
      referrers.push_back({{"id", r.id},
                           {"name", r.name},
                           {"badge", i18n::substitute(i18n::text(language, "referralsBrought"), {{"n", n}})},
                           {"referred", join(r.referred)},
                           {"thankYou", i18n::substitute(i18n::text(language, "referralThankYou"),
                                                         {{"name", r.name}, {"n", n}, {"astrologer", astrologer}})}});
    }
    Json sources = Json::array();
    for (const auto& s : report.sources) {
      // A source's share of the clients with any source, rounded to nearest: 3 of 8 is 37.5 and
      // becomes 38.
      const long long percent =
          std::llround(100.0 * static_cast<double>(s.names.size()) / static_cast<double>(report.withSource));
      sources.push_back(
          {{"label", s.label}, {"count", s.names.size()}, {"percent", percent}, {"names", join(s.names)}});
    }
    return Json{{"withSource", report.withSource},
                {"credited", report.credited},
                {"referrers", std::move(referrers)},
                {"sources", std::move(sources)}};
  });
  // Returned so that callers read the same cached index these two commands use.
  return explorerIndex;
}

}  // namespace orbisk::api
