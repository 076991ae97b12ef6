#include "outreach/alert_refresh.h"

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

#include "chart/birth_time.h"
#include "chart/chart_error.h"
#include "chart/timezone.h"
#include "chart/transit_scan.h"
#include "store/diagnostic_log.h"

namespace orbisk::outreach {

namespace {

using store::AlertRepository;
using store::AlertRow;
using store::NewAlert;
using store::ScanClient;

// Clients per unit of scanning work handed to a scanning thread.
constexpr std::size_t CHUNK = 128;

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The scan runs beside the inserts: scanning threads hand over the rows of each chunk of
// clients, the writers take them chunk by chunk, in chunk order. Every run writes its rows
// in the same order (birth order, then id) and a commit group never spans two chunks, so
// a transaction only ever waits for a row later than every row it holds: two runs
// writing into one database at once wait for each other but never deadlock.
class RowChannel {
 public:
  explicit RowChannel(int producers) : producers_(producers) {}
  void push(std::size_t chunk, std::vector<NewAlert> rows) {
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
  bool pop(std::vector<NewAlert>& out) {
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
  std::map<std::size_t, std::vector<NewAlert>> pending_;
  std::size_t next_ = 0;
  int producers_;
  std::exception_ptr failure_;
};

// A client whose chart cannot be computed (a birth date from before the forms checked it,
// or written by hand) is left out of the scan, so every other client still gets its
// alerts. The log names the client by id only.
void logSkipped(const ScanClient& client, const std::string& why) {
  store::logDiagnostic("Transit scan skipped a client:", client.id + ": " + why);
}

// Where the scan's rows go, a batch at a time (see AlertRepository::insertAll).
using RowSink = std::function<void(const std::function<bool(std::vector<NewAlert>&)>& next)>;

// Scans `clients` at `nowMs` on up to `maxThreads` threads (two at most) and hands what it
// finds to `insert`, scanning beside the inserts.
void scanAndInsert(const RowSink& insert, const std::vector<ScanClient>& allClients, std::int64_t nowMs,
                   AlertRefreshStats& s, unsigned maxThreads = 2) {
  std::vector<const ScanClient*> clients;
  std::vector<chart::Instant> births;
  clients.reserve(allClients.size());
  births.reserve(allClients.size());
  for (const ScanClient& client : allClients) {
    // A client without a zone is scanned with the local time read as UTC.
    const auto birth = chart::birthUtc({client.birthDate, client.birthTime, client.timezone, client.utcOffsetSeconds});
    if (!birth) {
      logSkipped(client, "the birth date cannot be read");
      ++s.skipped;
      continue;
    }
    clients.push_back(&client);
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
    return clients[a]->id < clients[b]->id;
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
          std::vector<NewAlert> rows;
          for (std::size_t i = first; i < std::min(order.size(), first + CHUNK); ++i) {
            const std::size_t c = order[i];
            try {
              for (const chart::FoundTransit& t : chart::findClientAspects(chart::natalLongitudes(births[c]), table))
                rows.push_back({clients[c]->id, t.transit_name, t.target_date});
            } catch (const chart::ChartError& e) {
              logSkipped(*clients[c], e.what());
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
      std::vector<NewAlert> drain;
      while (channel.pop(drain)) {
      }
      for (auto& t : threads) t.join();
    }
  } join{scanners, stop, channel};

  insert([&](std::vector<NewAlert>& batch) { return channel.pop(batch); });
  if (const auto failure = channel.failure()) std::rethrow_exception(failure);
  s.clients = clients.size() - skipped;
  s.skipped += skipped;
  s.found = found;
  s.scanMs = static_cast<double>(scanEndNs.load()) / 1e6;
}

RowSink insertInto(AlertRepository& alerts) {
  return [&alerts](const std::function<bool(std::vector<NewAlert>&)>& next) { alerts.insertAll(next); };
}

}  // namespace

std::vector<AlertRow> refreshTransitAlerts(AlertRepository& alerts, std::int64_t nowMs, AlertRefreshStats* stats) {
  AlertRefreshStats local;
  AlertRefreshStats& s = stats ? *stats : local;
  s = {};
  const auto start = Clock::now();
  scanAndInsert(insertInto(alerts), alerts.activeClients(), nowMs, s);
  alerts.removeAgeAlerts();
  alerts.promoteBooked();
  std::vector<AlertRow> list = alerts.visibleList();
  s.totalMs = msBetween(start, Clock::now());
  return list;
}

std::vector<NewAlert> scanTransitRows(const std::vector<ScanClient>& clients, std::int64_t nowMs, unsigned threads,
                                      const std::atomic<bool>* cancelled) {
  AlertRefreshStats unused;
  std::vector<NewAlert> rows;
  const RowSink collect = [&](const std::function<bool(std::vector<NewAlert>&)>& next) {
    for (std::vector<NewAlert> batch; !(cancelled && *cancelled) && next(batch); batch.clear())
      rows.insert(rows.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
  };
  scanAndInsert(collect, clients, nowMs, unused, threads);
  return rows;
}

store::AlertScan restoreScan(std::int64_t nowMs) {
  return [nowMs](const std::vector<ScanClient>& clients, const std::atomic<bool>& cancelled) {
    // One thread: the checks go on beside it, and the copy after them leaves a core free.
    return scanTransitRows(clients, nowMs, 1, &cancelled);
  };
}

std::vector<AlertRow> refreshClientAlerts(AlertRepository& alerts, const std::vector<std::string>& clientIds,
                                          std::int64_t nowMs, std::vector<AlertRow> previous,
                                          AlertRefreshStats* stats) {
  AlertRefreshStats local;
  AlertRefreshStats& s = stats ? *stats : local;
  s = {};
  const auto start = Clock::now();
  scanAndInsert(insertInto(alerts), alerts.activeClients(clientIds), nowMs, s);
  // Both statements may touch other clients' rows: those leave the list too.
  std::set<std::string> gone;
  for (auto& id : alerts.removeAgeAlerts()) gone.insert(std::move(id));
  for (auto& id : alerts.promoteBooked()) gone.insert(std::move(id));
  const std::set<std::string> changedClients(clientIds.begin(), clientIds.end());
  std::erase_if(previous,
                [&](const AlertRow& row) { return gone.count(row.id) || changedClients.count(row.clientId); });
  for (AlertRow& row : alerts.visibleList(clientIds)) previous.push_back(std::move(row));
  store::sortAlertList(previous);
  s.totalMs = msBetween(start, Clock::now());
  return previous;
}

}  // namespace orbisk::outreach
