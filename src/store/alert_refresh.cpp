#include "store/alert_refresh.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <iterator>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>

#include "chart/chart_error.h"
#include "chart/timezone.h"
#include "chart/transit_scan.h"
#include "store/diagnostic_log.h"
#include "store/pg_link.h"
#include "store/store_error.h"

namespace orbisk::store {

namespace {

constexpr const char* ACTIVE_CLIENTS_SQL = "SELECT * FROM clients WHERE status = 'active'";
constexpr const char* ACTIVE_CLIENTS_OF_SQL = "SELECT * FROM clients WHERE status = 'active' AND id = ANY($1::uuid[])";

constexpr const char* INSERT_ALERT_SQL =
    "INSERT INTO transit_alerts (client_id, transit_name, target_date)\n"
    "VALUES ($1, $2, $3)\n"
    "ON CONFLICT (client_id, transit_name, target_date) DO NOTHING";

constexpr const char* DELETE_YAS_SQL = "DELETE FROM transit_alerts WHERE transit_name LIKE '%Yaş%' RETURNING id";

// A contacted alert whose client has a session created after the contact was booked.
constexpr const char* PROMOTE_BOOKED_SQL =
    "UPDATE transit_alerts a SET status = 'booked', dismissed = TRUE WHERE a.status = 'contacted' AND "
    "a.contacted_at IS NOT NULL AND EXISTS (SELECT 1 FROM sessions s WHERE s.client_id = a.client_id AND "
    "s.created_at > a.contacted_at) RETURNING a.id";

// Clients per unit of scanning work handed to a scanning thread.
constexpr std::size_t CHUNK = 128;

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

std::string textOr(const Json& row, const char* column) {
  const auto it = row.find(column);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The scan runs beside the inserts: scanning threads hand over the rows of each chunk of
// clients, the writers take them chunk by chunk, in chunk order. Every run writes its rows
// in the same order (birth order, then id) and a commit group never spans two chunks, so
// a transaction only ever waits for a row later than every row it holds: two runs
// writing into one database at once wait for each other but never deadlock.
class RowChannel {
 public:
  explicit RowChannel(int producers) : producers_(producers) {}
  void push(std::size_t chunk, std::vector<Json> rows) {
    std::lock_guard lock(mutex_);
    pending_.emplace(chunk, std::move(rows));
    ready_.notify_all();
  }
  // One producer finished (with its failure, if any).
  void producerDone(std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    if (failure && !failure_) failure_ = failure;
    --producers_;
    ready_.notify_all();
  }
  // The next chunk's rows; false once every producer is done and nothing is left.
  bool pop(std::vector<Json>& out) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return pending_.count(next_) || producers_ == 0; });
    auto it = pending_.find(next_);
    if (it == pending_.end()) it = pending_.begin();  // producers stopped early: whatever is left
    if (it == pending_.end()) return false;
    out = std::move(it->second);
    next_ = it->first + 1;
    pending_.erase(it);
    return true;
  }
  std::exception_ptr failure() {
    std::lock_guard lock(mutex_);
    return failure_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::map<std::size_t, std::vector<Json>> pending_;
  std::size_t next_ = 0;
  int producers_;
  std::exception_ptr failure_;
};

// A client whose chart cannot be computed (a birth date from before the forms checked it,
// or written by hand) is left out of the scan, so every other client still gets its
// alerts. The log names the client by id only.
void logSkipped(const Json& client, const std::string& why) {
  logDiagnostic("Transit scan skipped a client:", textOr(client, "id") + ": " + why);
}

// Scans `clients` at `nowMs` on up to `maxThreads` threads (two at most) and inserts what
// it finds, scanning beside the inserts.
void scanAndInsert(const AlertConnection& conn, const Json& allClients, std::int64_t nowMs, AlertRefreshStats& s,
                   unsigned maxThreads = 2) {
  Json clients = Json::array();
  std::vector<chart::Instant> births;
  births.reserve(allClients.size());
  for (const Json& client : allClients) {
    // A client without a zone is scanned with the local time read as UTC.
    const auto birth =
        chart::localToUtc(textOr(client, "birth_date"), textOr(client, "birth_time"), textOr(client, "timezone"));
    if (!birth) {
      logSkipped(client, "the birth date cannot be read");
      ++s.skipped;
      continue;
    }
    clients.push_back(client);
    births.push_back(*birth);
  }
  if (clients.empty()) return;
  // Natal positions in birth order: the ephemeris files are then read in one sweep
  // instead of a jump per client. Clients born at the same instant go by id, so every
  // run writes its rows in one and the same order (see RowChannel).
  std::vector<std::size_t> order(clients.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (births[a] != births[b]) return births[a] < births[b];
    return textOr(clients[a], "id") < textOr(clients[b], "id");
  });

  const auto scanStart = Clock::now();
  // One table for the whole refresh, shared by every client.
  const chart::TransitTable table = chart::buildTransitTable(nowMs - chart::SCAN_LOOKBACK_MS, chart::SCAN_DAYS);

  const int threads =
      clients.size() <= CHUNK
          ? 1
          : static_cast<int>(std::max(1u, std::min({std::thread::hardware_concurrency(), maxThreads, 2u})));
  RowChannel channel(threads);
  std::atomic<std::size_t> nextChunk{0}, found{0}, skipped{0};
  std::atomic<bool> stop{false};
  std::atomic<std::int64_t> scanEndNs{0};
  std::vector<std::thread> scanners;
  for (int k = 0; k < threads; ++k) {
    scanners.emplace_back([&] {
      std::exception_ptr failure;
      try {
        for (std::size_t chunk; !stop && (chunk = nextChunk++) * CHUNK < order.size();) {
          const std::size_t first = chunk * CHUNK;
          std::vector<Json> rows;
          for (std::size_t i = first; i < std::min(order.size(), first + CHUNK); ++i) {
            const std::size_t c = order[i];
            try {
              for (const chart::FoundTransit& t : chart::findClientAspects(chart::natalLongitudes(births[c]), table))
                rows.push_back(Json::array({clients[c]["id"], t.transit_name, t.target_date}));
            } catch (const chart::ChartError& e) {
              logSkipped(clients[c], e.what());
              ++skipped;
            }
          }
          found += rows.size();
          channel.push(chunk, std::move(rows));
        }
      } catch (...) {
        failure = std::current_exception();
      }
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - scanStart).count();
      for (auto seen = scanEndNs.load(); seen < ns && !scanEndNs.compare_exchange_weak(seen, ns);) {
      }
      channel.producerDone(failure);
    });
  }
  // The scanners stop and are joined however the inserts end.
  struct Join {
    std::vector<std::thread>& threads;
    std::atomic<bool>& stop;
    RowChannel& channel;
    ~Join() {
      stop = true;
      std::vector<Json> drain;
      while (channel.pop(drain)) {
      }
      for (auto& t : threads) t.join();
    }
  } join{scanners, stop, channel};

  conn.queryEach(INSERT_ALERT_SQL, [&](std::vector<Json>& batch) { return channel.pop(batch); });
  if (const auto failure = channel.failure()) std::rethrow_exception(failure);
  s.clients = clients.size() - skipped;
  s.skipped += skipped;
  s.found = found;
  s.scanMs = static_cast<double>(scanEndNs.load()) / 1e6;
}

std::vector<AlertRow> readAlertList(const AlertConnection& conn, bool forClients, const Json& params) {
  std::vector<AlertRow> rows;
  conn.forEachRow(alertListSql(forClients), params, [&](const RowView& row) { rows.push_back(alertRowOf(row)); });
  return rows;
}

std::set<std::string> idsOf(const Json& rows) {
  std::set<std::string> ids;
  for (const Json& row : rows) ids.insert(textOr(row, "id"));
  return ids;
}

}  // namespace

std::vector<AlertRow> refreshTransitAlerts(const AlertConnection& conn, std::int64_t nowMs, AlertRefreshStats* stats) {
  AlertRefreshStats local;
  AlertRefreshStats& s = stats ? *stats : local;
  s = {};
  const auto start = Clock::now();
  scanAndInsert(conn, conn.query(ACTIVE_CLIENTS_SQL, Json::array()), nowMs, s);
  conn.query(DELETE_YAS_SQL, Json::array());
  conn.query(PROMOTE_BOOKED_SQL, Json::array());
  std::vector<AlertRow> list = readAlertList(conn, false, Json::array());
  s.totalMs = msBetween(start, Clock::now());
  return list;
}

std::vector<Json> scanTransitRows(const Json& clients, std::int64_t nowMs, unsigned threads,
                                  const std::atomic<bool>* cancelled) {
  AlertRefreshStats unused;
  std::vector<Json> rows;
  AlertConnection collect;
  collect.queryEach = [&](const std::string&, const std::function<bool(std::vector<Json>&)>& next) {
    for (std::vector<Json> batch; !(cancelled && *cancelled) && next(batch); batch.clear())
      rows.insert(rows.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
  };
  scanAndInsert(collect, clients, nowMs, unused, threads);
  return rows;
}

std::vector<AlertRow> refreshClientAlerts(const AlertConnection& conn, const std::vector<std::string>& clientIds,
                                          std::int64_t nowMs, std::vector<AlertRow> previous,
                                          AlertRefreshStats* stats) {
  AlertRefreshStats local;
  AlertRefreshStats& s = stats ? *stats : local;
  s = {};
  const auto start = Clock::now();
  std::string idArray = "{";
  for (const auto& id : clientIds) idArray += (idArray.size() > 1 ? "," : "") + id;
  const Json ids = Json::array({idArray + "}"});
  scanAndInsert(conn, conn.query(ACTIVE_CLIENTS_OF_SQL, ids), nowMs, s);
  // Both statements may touch other clients' rows: those leave the list too.
  std::set<std::string> gone = idsOf(conn.query(DELETE_YAS_SQL, Json::array()));
  gone.merge(idsOf(conn.query(PROMOTE_BOOKED_SQL, Json::array())));
  const std::set<std::string> changedClients(clientIds.begin(), clientIds.end());
  std::erase_if(previous,
                [&](const AlertRow& row) { return gone.count(row.id) || changedClients.count(row.clientId); });
  for (AlertRow& row : readAlertList(conn, true, ids)) previous.push_back(std::move(row));
  sortAlertList(previous);
  s.totalMs = msBetween(start, Clock::now());
  return previous;
}

}  // namespace orbisk::store
